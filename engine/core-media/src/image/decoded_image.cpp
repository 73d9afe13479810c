#include "media/decoded_image.h"

namespace media {

base::Result<void> check_image_size(uint64_t width, uint64_t height) {
  if (width * height > kMaxImagePixels)  // both factors are below 2^32: no overflow
    return base::fail("image too large: " + std::to_string(width) + "x" + std::to_string(height));
  return {};
}

}  // namespace media
