// Capture and replay: one URL render inside a capsule scope of its own.
#include "shot/capsule_capture.h"

#include <chrono>
#include <future>
#include <system_error>
#include <utility>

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

// The content digest of what a recording holds once the raster begins, on a
// thread of its own: by then the page's responses are in as a rule, and the
// digest is ready when the render ends. A recording only adds entries, so the
// digest stands when the taken map has as many; otherwise it is worked out
// again.
class ContentBesideRaster {
 public:
  explicit ContentBesideRaster(net::CapsuleToken token) : token_(std::move(token)) {}
  ContentBesideRaster(const ContentBesideRaster&) = delete;
  ContentBesideRaster& operator=(const ContentBesideRaster&) = delete;

  // On the raster's first announcement; later calls do nothing.
  void start() {
    if (tried_) return;
    tried_ = true;
    try {
      digest_ = std::async(std::launch::async, [token = token_] {
        std::vector<const net::CapsuleMap::value_type*> entries = net::capsule_scope_record_entries(token);
        const size_t count = entries.size();
        return Counted{count, receipt_content_digest_of_entries(std::move(entries))};
      });
    } catch (const std::system_error&) {
      // Worked out by the caller.
    }
  }

  // Waits for the thread, which reads the entries in place: called before
  // the recorded map can go, on every path.
  void stop() {
    if (digest_.valid()) counted_ = digest_.get();
  }

  Digest of(const net::CapsuleMap& recorded) {
    stop();
    if (counted_ && counted_->entries == recorded.size()) return counted_->digest;
    return receipt_content_digest(recorded);
  }

 private:
  struct Counted {
    size_t entries = 0;
    Digest digest{};
  };
  net::CapsuleToken token_;
  bool tried_ = false;
  std::future<Counted> digest_;
  std::optional<Counted> counted_;
};

}  // namespace

base::Result<CaptureResult> capture_capsule(std::string_view url, uint32_t width, FontSet fonts,
                                            const ChainLink& chain) {
  const net::CapsuleToken token = net::capsule_scope_record_start();
  // Declared after the token, so its thread ends before the recording goes.
  ContentBesideRaster content_digest(token);
  base::Result<ShotFrame> frame = base::fail("capture: not run");
  // Declared after the frame, so its helpers stop before the canvas goes.
  CanvasDigests pixels;
  {
    net::CapsuleTokenInstall installed(token);
    const js::MathRandomReplayScope fixed_random;
    RenderShotOptions options = drawn_rows_to(pixels);
    options.rows_drawn = [&content_digest, pixel_rows = std::move(options.rows_drawn)](const paint::Canvas& canvas,
                                                                                        uint32_t rows) {
      content_digest.start();
      pixel_rows(canvas, rows);
    };
    frame = render_shot(url, width, std::move(fonts), std::move(options));
  }
  content_digest.stop();
  net::CapsuleMap recorded = net::capsule_scope_record_take(token);
  if (!frame) return base::fail(frame.error());

  // While the helpers hash the last rows, the content digest and the
  // entries' bytes; the fingerprint and the receipt are stored after them.
  pixels.canvas_done(frame->canvas);
  const Digest content = content_digest.of(recorded);
  Capsule capsule;
  capsule.entry_url = std::string(url);
  capsule.width = width;
  capsule.resources = std::move(recorded);
  auto bytes = encode_capsule_entries(capsule);
  const CanvasDigests::Values drawn = pixels.finish(frame->canvas);
  if (!bytes) return base::fail(bytes.error());
  const Receipt receipt = seal_receipt_of_raster(url, width, frame->canvas.height, content, drawn.raster,
                                                 capsule_seal_time(), chain.seq, chain.prev);
  end_capsule_bytes(*bytes, drawn.fingerprint, receipt);
  return CaptureResult{std::move(frame->canvas), std::move(*bytes)};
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
