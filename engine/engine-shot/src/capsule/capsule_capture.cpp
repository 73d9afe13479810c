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

// The content digest of `recorded` on a thread of its own while the calling
// thread finishes the pixel digests; both on the caller when no thread starts.
std::pair<Digest, CanvasDigests::Values> content_beside_pixels(const net::CapsuleMap& recorded,
                                                               CanvasDigests& pixels, const paint::Canvas& canvas) {
  std::future<Digest> content;
  try {
    content = std::async(std::launch::async, [&recorded] { return receipt_content_digest(recorded); });
  } catch (const std::system_error&) {
    return {receipt_content_digest(recorded), pixels.finish(canvas)};
  }
  CanvasDigests::Values drawn = pixels.finish(canvas);
  return {content.get(), drawn};
}

}  // namespace

base::Result<CaptureResult> capture_capsule(std::string_view url, uint32_t width, FontSet fonts,
                                            const ChainLink& chain) {
  const net::CapsuleToken token = net::capsule_scope_record_start();
  base::Result<ShotFrame> frame = base::fail("capture: not run");
  // Declared after the frame, so its helpers stop before the canvas goes.
  CanvasDigests pixels;
  {
    net::CapsuleTokenInstall installed(token);
    const js::MathRandomReplayScope fixed_random;
    frame = render_shot(url, width, std::move(fonts), drawn_rows_to(pixels));
  }
  net::CapsuleMap recorded = net::capsule_scope_record_take(token);
  if (!frame) return base::fail(frame.error());

  // The content digest and the last rows of the pixel digests run at once.
  const auto [content, drawn] = content_beside_pixels(recorded, pixels, frame->canvas);
  Capsule capsule;
  capsule.receipt = seal_receipt_of_raster(url, width, frame->canvas.height, content, drawn.raster,
                                           capsule_seal_time(), chain.seq, chain.prev);
  capsule.entry_url = std::string(url);
  capsule.width = width;
  capsule.resources = std::move(recorded);
  capsule.fingerprint = drawn.fingerprint;
  auto bytes = encode_capsule(capsule);
  if (!bytes) return base::fail(bytes.error());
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
