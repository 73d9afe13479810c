#pragma once
// The two digests a capture seals over its pixels, the receipt's raster
// digest and the FNV-1a fingerprint, fed the same bytes in one pass: each row
// is read once, and where the CPU has the SHA extensions the two hashes run
// side by side on one core.
#include <cstdint>
#include <span>

#include "shot/capsule.h"
#include "shot/receipt.h"

namespace shot {

struct PixelDigests {
  PixelDigests(uint32_t width, uint32_t height) : raster(width, height) {}
  RasterDigester raster;
  uint64_t fingerprint = kCapsuleFingerprintStart;

  // Feeds the next pixel bytes, in order, to both.
  void update(std::span<const uint8_t> pixels);
};

}  // namespace shot
