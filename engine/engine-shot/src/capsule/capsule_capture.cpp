// Capture and replay: one URL render inside a capsule scope of its own.
#include "shot/capsule_capture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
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

RenderShotOptions drawn_rows_to(CanvasDigests& pixels) {
  RenderShotOptions options;
  options.rows_drawn = pixels.rows_drawn();
  return options;
}

// What a capture works out from its recorded responses alone, the content
// digest and the capsule's bytes up to the fingerprint, on a thread of its
// own from the raster's first announcement: by then the page's responses are
// in as a rule, and both are ready when the render ends. A recording only
// adds entries, so what was worked out stands when the taken map has as many;
// otherwise the caller works it out again.
class EntriesBesideRaster {
 public:
  EntriesBesideRaster(net::CapsuleToken token, std::string_view url, uint32_t width)
      : token_(std::move(token)), url_(url), width_(width), raster_cpu_(current_cpu()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // Worked out by the caller.
    }
  }
  EntriesBesideRaster(const EntriesBesideRaster&) = delete;
  EntriesBesideRaster& operator=(const EntriesBesideRaster&) = delete;
  ~EntriesBesideRaster() { stop(); }

  // On the raster's first announcement; later calls do nothing.
  void start() {
    {
      std::lock_guard hold(lock_);
      if (go_) return;
      go_ = true;
    }
    wake_.notify_one();
  }

  // Waits for the thread, which reads the entries in place: called before
  // the recorded map can go, on every path. A thread not yet started then
  // ends without work.
  void stop() {
    {
      std::lock_guard hold(lock_);
      ended_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  struct Worked {
    Digest content{};
    base::Result<std::vector<uint8_t>> bytes = base::fail("capture: not encoded");
  };
  Worked of(const Capsule& capsule) {
    stop();
    if (ahead_ && ahead_->entries == capsule.resources.size())
      return Worked{ahead_->content, std::move(ahead_->bytes)};
    return Worked{receipt_content_digest(capsule.resources), encode_capsule_entries(capsule)};
  }

 private:
  struct Ahead {
    size_t entries = 0;
    Digest content{};
    base::Result<std::vector<uint8_t>> bytes = base::fail("capture: not encoded");
  };

  void run() {
    keep_off_cpu(raster_cpu_);
    {
      std::unique_lock hold(lock_);
      wake_.wait(hold, [&] { return go_ || ended_; });
      if (!go_) return;
    }
    std::vector<const net::CapsuleMap::value_type*> entries = net::capsule_scope_record_entries(token_);
    Ahead ahead;
    ahead.entries = entries.size();
    ahead.bytes = encode_capsule_entries_of(url_, width_, entries);
    ahead.content = receipt_content_digest_of_entries(std::move(entries));
    ahead_ = std::move(ahead);
  }

  net::CapsuleToken token_;
  std::string_view url_;
  uint32_t width_;
  int raster_cpu_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool go_ = false;
  bool ended_ = false;
  // Written by the thread, read after it was joined.
  std::optional<Ahead> ahead_;
  std::thread thread_;
};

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
    options.rows_drawn = [&entries, pixel_rows = std::move(options.rows_drawn)](const paint::Canvas& canvas,
                                                                                 uint32_t rows) {
      entries.start();
      pixel_rows(canvas, rows);
    };
    frame = render_shot(url, width, std::move(fonts), std::move(options));
  }
  entries.stop();
  net::CapsuleMap recorded = net::capsule_scope_record_take(token);
  if (!frame) return base::fail(frame.error());

  // The helpers hash the last rows while the caller checks what they copied
  // early; the entries' bytes and the content digest are ready as a rule.
  pixels.canvas_done(frame->canvas);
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
