/*
 * Picks the decoder by the leading bytes of the data; formats without a decoder here, Svg and
 * Unknown, fail with an error that carries the format's name.
 */
#include <string>

#include "media/gif.h"
#include "media/image_decode.h"
#include "media/png.h"

namespace media {

base::Result<DecodedImage> decode_image(std::span<const uint8_t> bytes) {
  switch (const ImageFormat format = sniff_image_format(bytes)) {
    case ImageFormat::Png: return decode_png(bytes);
    case ImageFormat::Jpeg: return decode_jpeg(bytes);
    case ImageFormat::Gif: return decode_gif(bytes);
    case ImageFormat::Webp: return decode_webp(bytes);
    default: return base::fail("decode: unsupported format " + std::string(image_format_name(format)));
  }
}

}  // namespace media
