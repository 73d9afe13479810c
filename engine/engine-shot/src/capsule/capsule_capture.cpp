// Capture and replay: one URL render inside a capsule scope of its own.
#include "shot/capsule_capture.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "capsule/helper_cpu.h"
#include "js/realm.h"
#include "net/capsule.h"
#include "shot/canvas_digests.h"
#include "shot/capsule.h"
#include "shot/render_shot.h"

namespace shot {

namespace {

// The widest page a replay renders: a capsule's width is input, and its
// canvas grows with it.
constexpr uint32_t kMaxReplayWidth = 16384;

uint64_t capsule_seal_time() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

// The digests take the rows as the raster draws them, and the whole canvas
// as soon as it is drawn: what is left of their work then runs while the
// render tears the page down.
RenderShotOptions drawn_rows_to(CanvasDigests& pixels) {
  RenderShotOptions options;
  options.rows_drawn = pixels.rows_drawn();
  options.canvas_drawn = [&pixels](const paint::Canvas& canvas) { pixels.canvas_done(canvas); };
  return options;
}

// What a capture works out from its recorded responses alone, the content
// digest and the capsule's bytes up to the fingerprint, on a thread of its
// own once the page is loaded, while it is laid out: by then the page's
// responses are in as a rule, and both are ready when the render ends. When
// responses came in since (a background image's), the raster's first
// announcement has the thread work it out again. A
// recording only adds entries, so what was worked out stands when the taken
// map has as many; otherwise the caller works it out again, as it does when
// the thread has not begun by then: a thread that a busy machine has not
// scheduled is not waited for, and ends on its own without work.
class EntriesBesideRaster {
 public:
  EntriesBesideRaster(net::CapsuleToken token, std::string_view url, uint32_t width)
      : state_(std::make_shared<State>(std::move(token), url, width)) {
    // Without a helper the caller works it out.
    (void)run_beside(state_->raster_cpu, [state = state_] {
      const OffCpuSeat::Sitting sitting(state->seat);
      run(*state);
    });
  }
  EntriesBesideRaster(const EntriesBesideRaster&) = delete;
  EntriesBesideRaster& operator=(const EntriesBesideRaster&) = delete;
  ~EntriesBesideRaster() { stop(); }

  // Once the page is loaded, on the thread that renders it.
  void page_loaded() {
    loaded_entries_ = recorded_entries();
    ask();
  }

  // On the raster's announcements: the first has the thread look again when
  // responses came in since the page was loaded, and each keeps it off the
  // raster's CPU.
  void rows_announced() {
    if (!raster_looked_) {
      raster_looked_ = true;
      if (recorded_entries() != loaded_entries_) return ask();
    }
    state_->seat.follow();
  }

  // Waits for the thread only while it reads the entries in place: called
  // before the recorded map can go, on every path. A thread not begun then
  // ends without work.
  void stop() {
    State& s = *state_;
    std::unique_lock hold(s.lock);
    s.ended = true;
    s.wake.notify_all();
    s.wake.wait(hold, [&] { return !s.working; });
  }

  struct Worked {
    Digest content{};
    base::Result<std::vector<uint8_t>> bytes = base::fail("capture: not encoded");
  };
  Worked of(const Capsule& capsule) {
    stop();
    std::optional<Ahead>& ahead = state_->ahead;
    if (ahead && ahead->entries == capsule.resources.size()) return Worked{ahead->content, std::move(ahead->bytes)};
    return Worked{receipt_content_digest(capsule.resources), encode_capsule_entries(capsule)};
  }

 private:
  struct Ahead {
    size_t entries = 0;
    Digest content{};
    base::Result<std::vector<uint8_t>> bytes = base::fail("capture: not encoded");
  };
  // Shared with the thread, which may outlive the object when it has not begun.
  struct State {
    State(net::CapsuleToken t, std::string_view u, uint32_t w)
        : token(std::move(t)), url(u), width(w), raster_cpu(current_cpu()), seat(raster_cpu) {}
    const net::CapsuleToken token;
    // Read only while `working`, which the caller waits out.
    const std::string_view url;
    const uint32_t width;
    const int raster_cpu;
    OffCpuSeat seat;
    std::mutex lock;
    std::condition_variable wake;
    unsigned asked = 0;
    bool ended = false;
    bool working = false;
    // Written by the thread while working, read by the caller after it.
    std::optional<Ahead> ahead;
  };

  size_t recorded_entries() const { return net::capsule_scope_record_entries(state_->token).size(); }

  void ask() {
    state_->seat.follow();
    {
      std::lock_guard hold(state_->lock);
      ++state_->asked;
    }
    state_->wake.notify_all();
  }

  // Works out what it is asked again only when entries came in since.
  static void run(State& s) {
    unsigned looked = 0;
    for (;;) {
      {
        std::unique_lock hold(s.lock);
        s.wake.wait(hold, [&] { return s.asked > looked || s.ended; });
        if (s.ended) return;
        looked = s.asked;
        s.working = true;
      }
      std::vector<const net::CapsuleMap::value_type*> entries = net::capsule_scope_record_entries(s.token);
      // Only this thread writes `ahead` before the caller has ended it.
      std::optional<Ahead> ahead;
      if (!s.ahead || s.ahead->entries != entries.size()) {
        ahead.emplace();
        ahead->entries = entries.size();
        ahead->bytes = encode_capsule_entries_of(s.url, s.width, entries);
        ahead->content = receipt_content_digest_of_entries(std::move(entries));
      }
      {
        std::lock_guard hold(s.lock);
        if (ahead) s.ahead = std::move(ahead);
        s.working = false;
      }
      s.wake.notify_all();
    }
  }

  std::shared_ptr<State> state_;
  // On the thread that renders: the entries when the page was loaded, and
  // whether the raster has announced rows.
  size_t loaded_entries_ = SIZE_MAX;
  bool raster_looked_ = false;
};

// Frees the recorded responses on a helper thread: responses that the fetch
// threads made cost the capturing thread about 0.2 ms to free a hundred.
void free_beside(net::CapsuleMap&& recorded) {
  auto held = std::make_shared<net::CapsuleMap>(std::move(recorded));
  // The job owns the only reference, so the map goes with the job; without
  // a helper it goes here.
  (void)run_beside(current_cpu(), [held = std::move(held)] {});
}

}  // namespace

base::Result<CaptureResult> capture_capsule(std::string_view url, uint32_t width, FontSet fonts,
                                            const ChainLink& chain) {
  const net::CapsuleToken token = net::capsule_scope_record_start();
  // Declared after the token, so its thread ends before the recording goes.
  EntriesBesideRaster entries(token, url, width);
  base::Result<ShotFrame> frame = base::fail("capture: not run");
  // Declared after the frame, so its helpers stop before the canvas goes.
  CanvasDigests pixels;
  {
    net::CapsuleTokenInstall installed(token);
    const js::MathRandomReplayScope fixed_random;
    RenderShotOptions options = drawn_rows_to(pixels);
    options.page_loaded = [&entries] { entries.page_loaded(); };
    options.rows_drawn = [&entries, pixel_rows = std::move(options.rows_drawn)](const paint::Canvas& canvas,
                                                                                 uint32_t rows) {
      entries.rows_announced();
      pixel_rows(canvas, rows);
    };
    frame = render_shot(url, width, std::move(fonts), std::move(options));
  }
  entries.stop();
  net::CapsuleMap recorded = net::capsule_scope_record_take(token);
  if (!frame) return base::fail(frame.error());

  // The helpers hash the last rows and check what they copied early; the
  // entries' bytes and the content digest are ready as a rule.
  Capsule capsule;
  capsule.entry_url = std::string(url);
  capsule.width = width;
  capsule.resources = std::move(recorded);
  EntriesBesideRaster::Worked worked = entries.of(capsule);
  const CanvasDigests::Values drawn = pixels.finish(frame->canvas);
  if (!worked.bytes) return base::fail(worked.bytes.error());
  const Receipt receipt = seal_receipt_of_raster(url, width, frame->canvas.height, worked.content, drawn.raster,
                                                 capsule_seal_time(), chain.seq, chain.prev);
  end_capsule_bytes(*worked.bytes, drawn.fingerprint, receipt);
  free_beside(std::move(capsule.resources));
  return CaptureResult{std::move(frame->canvas), std::move(*worked.bytes)};
}

base::Result<ReplayResult> replay_capsule(std::span<const uint8_t> capsule_bytes, FontSet fonts) {
  base::Result<Capsule> capsule = decode_capsule(capsule_bytes);
  if (!capsule) return base::fail(capsule.error());
  if (capsule->width == 0 || capsule->width > kMaxReplayWidth) return base::fail("capsule: bad width");
  const Digest content = receipt_content_digest(capsule->resources);
  const net::CapsuleToken token = net::capsule_scope_replay_start(std::move(capsule->resources));
  base::Result<ShotFrame> frame = base::fail("replay: not run");
  CanvasDigests pixels;
  {
    net::CapsuleTokenInstall installed(token);
    const js::MathRandomReplayScope fixed_random;
    frame = render_shot(capsule->entry_url, capsule->width, std::move(fonts), drawn_rows_to(pixels));
  }
  std::vector<std::string> misses = net::capsule_scope_replay_misses(token);
  net::capsule_scope_replay_stop(token);
  if (!frame) return base::fail(frame.error());

  ReplayResult result;
  const std::optional<Receipt>& stored = capsule->receipt;
  const CanvasDigests::Values drawn = pixels.finish(frame->canvas);
  // Without a stored receipt the new one is sealed all the same, and dropped.
  const Receipt again = seal_receipt_of_raster(capsule->entry_url, capsule->width, frame->canvas.height, content,
                                               drawn.raster, stored ? stored->sealed_at : 0, stored ? stored->seq : 0,
                                               stored ? stored->prev : Digest{});
  result.fingerprint_ok = drawn.fingerprint == capsule->fingerprint;
  if (stored) result.receipt_ok = again.id == stored->id;
  result.misses = std::move(misses);
  result.canvas = std::move(frame->canvas);
  return result;
}

}  // namespace shot
