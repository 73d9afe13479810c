#pragma once
// PNG decoding (ISO/IEC 15948, the PNG standard) for 8-bit, non-interlaced
// images of every colour type; transparency from tRNS for palette images only.
#include <cstdint>
#include <span>

#include "base/result.h"
#include "media/decoded_image.h"

namespace media {

base::Result<DecodedImage> decode_png(std::span<const uint8_t> data);

}  // namespace media
