#pragma once
// Capture and replay of capsules around one URL render each: capture records
// every response of its own render and seals a receipt; replay answers its
// own render's requests from a capsule and checks fingerprint and receipt.
// Both install their capsule token on the calling thread, which the render's
// fetch workers and video threads inherit; other threads are not touched.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "paint/canvas.h"
#include "shot/font_set.h"
#include "shot/receipt.h"

namespace shot {

// The place the new receipt takes in the caller's chain: seq 0 and a zero
// prev for the first, else the last receipt's seq + 1 and its id.
struct ChainLink {
  uint64_t seq = 0;
  Digest prev{};
};

struct CaptureResult {
  paint::Canvas canvas;
  std::vector<uint8_t> capsule_bytes;
};

struct ReplayResult {
  paint::Canvas canvas;
  bool fingerprint_ok = false;
  // None when the capsule has no receipt.
  std::optional<bool> receipt_ok;
  // The request keys the capsule did not hold, each once, in the order asked.
  std::vector<std::string> misses;
};

// Renders `url` at `width` (at least 1) while recording. Errors: the render's
// error text; "capsule: too large". Runs on the calling thread, which needs
// layout's stack (`layout::run_on_layout_thread`).
base::Result<CaptureResult> capture_capsule(std::string_view url, uint32_t width, FontSet fonts,
                                            const ChainLink& chain);

// Renders the capsule's entry URL at its width with every request answered
// from the capsule. Errors: the decoder's texts and the render's error text.
// Same thread needs as capture.
base::Result<ReplayResult> replay_capsule(std::span<const uint8_t> capsule_bytes, FontSet fonts);

}  // namespace shot
