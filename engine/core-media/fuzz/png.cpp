/*
 * Decodes arbitrary bytes as a PNG and, on success, checks that the pixels fill width x height x 4
 * bytes.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/invariant.h"
#include "media/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = media::decode_png(std::span<const uint8_t>(data, size));
  if (image) base::check(image->rgba.size() == uint64_t{image->width} * image->height * 4, "png: rgba size");
  return 0;
}
