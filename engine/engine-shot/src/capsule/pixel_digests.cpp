/*
 * Feeds each span to the raster hasher and the running fingerprint in one pass.
 */
#include "capsule/pixel_digests.h"

#include "capsule/fingerprint_beside.h"
#include "security/sha256_beside.h"

namespace shot {

template <class Beside>
void RasterDigester::update_beside(std::span<const uint8_t> pixels, Beside& beside) {
  hasher_.update_beside(security::ByteView(pixels.data(), pixels.size()), beside);
}

void PixelDigests::update(std::span<const uint8_t> pixels) {
  FingerprintBeside beside(fingerprint);
  raster.update_beside(pixels, beside);
  // value() also feeds a run still being counted, leaving nothing pending between updates.
  fingerprint = beside.value();
}

}  // namespace shot
