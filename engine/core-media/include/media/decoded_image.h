#pragma once
// A decoded still image, as every image decoder returns it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace media {

struct DecodedImage {
  std::vector<uint8_t> rgba;  // width × height × 4 bytes, straight alpha, rows top to bottom
  uint32_t width = 0;
  uint32_t height = 0;
};

// The largest image any decoder will allocate (1 GiB of RGBA): a small file
// may declare any size, and such an allocation must fail cleanly.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

// Fails with "image too large: WxH" when width × height exceeds kMaxImagePixels.
base::Result<void> check_image_size(uint64_t width, uint64_t height);

}  // namespace media
