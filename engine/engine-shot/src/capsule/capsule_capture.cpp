// Capture and replay: one URL render inside a capsule scope of its own.
#include "shot/capsule_capture.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "js/realm.h"
#include "net/capsule.h"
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

// The pixels' fingerprint, worked out on a helper thread from construction
// while the caller goes on with the receipt: FNV-1a is one byte at a time by
// its definition, so it is the longest step of a seal and runs beside the rest.
class PixelFingerprint {
 public:
  explicit PixelFingerprint(const paint::Canvas& canvas) : canvas_(canvas) {
    try {
      worker_ = std::thread([this] { value_ = capsule_fingerprint(canvas_.pixels); });
    } catch (const std::system_error&) {
      value_ = capsule_fingerprint(canvas_.pixels);
    }
  }
  ~PixelFingerprint() {
    if (worker_.joinable()) worker_.join();
  }
  PixelFingerprint(const PixelFingerprint&) = delete;
  PixelFingerprint& operator=(const PixelFingerprint&) = delete;

  uint64_t take() {
    if (worker_.joinable()) worker_.join();
    return value_;
  }

 private:
  const paint::Canvas& canvas_;
  std::thread worker_;
  uint64_t value_ = 0;
};

}  // namespace

base::Result<CaptureResult> capture_capsule(std::string_view url, uint32_t width, FontSet fonts,
                                            const ChainLink& chain) {
  const net::CapsuleToken token = net::capsule_scope_record_start();
  base::Result<ShotFrame> frame = base::fail("capture: not run");
  {
    net::CapsuleTokenInstall installed(token);
    const js::MathRandomReplayScope fixed_random;
    frame = render_shot(url, width, std::move(fonts));
  }
  net::CapsuleMap recorded = net::capsule_scope_record_take(token);
  if (!frame) return base::fail(frame.error());

  PixelFingerprint fingerprint(frame->canvas);
  const Digest content = receipt_content_digest(recorded);
  Capsule capsule;
  capsule.receipt = seal_receipt(url, width, frame->canvas.height, content, frame->canvas.pixels, capsule_seal_time(),
                                 chain.seq, chain.prev);
  capsule.entry_url = std::string(url);
  capsule.width = width;
  capsule.resources = std::move(recorded);
  capsule.fingerprint = fingerprint.take();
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
  {
    net::CapsuleTokenInstall installed(token);
    const js::MathRandomReplayScope fixed_random;
    frame = render_shot(capsule->entry_url, capsule->width, std::move(fonts));
  }
  std::vector<std::string> misses = net::capsule_scope_replay_misses(token);
  net::capsule_scope_replay_stop(token);
  if (!frame) return base::fail(frame.error());

  ReplayResult result;
  const std::optional<Receipt>& stored = capsule->receipt;
  PixelFingerprint fingerprint(frame->canvas);
  // Without a stored receipt the new one is sealed all the same, and dropped.
  const Receipt again = seal_receipt(capsule->entry_url, capsule->width, frame->canvas.height, content,
                                     frame->canvas.pixels, stored ? stored->sealed_at : 0, stored ? stored->seq : 0,
                                     stored ? stored->prev : Digest{});
  result.fingerprint_ok = fingerprint.take() == capsule->fingerprint;
  if (stored) result.receipt_ok = again.id == stored->id;
  result.misses = std::move(misses);
  result.canvas = std::move(frame->canvas);
  return result;
}

}  // namespace shot
