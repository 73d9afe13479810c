/*
 * Recognises image formats by their leading bytes alone, without checking that the rest is valid,
 * and supplies their names for messages.
 */
#include <cstring>

#include "media/image_decode.h"

namespace media {

std::string_view image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "Png";
    case ImageFormat::Jpeg: return "Jpeg";
    case ImageFormat::Gif: return "Gif";
    case ImageFormat::Webp: return "Webp";
    case ImageFormat::Svg: return "Svg";
    case ImageFormat::Unknown: break;
  }
  return "Unknown";
}

ImageFormat sniff_image_format(std::span<const uint8_t> b) {
  const size_t n = b.size();
  auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(b.data(), sig, len) == 0; };
  // Below four bytes only a bare three-byte JPEG signature is accepted.
  if (n < 4) return starts("\xFF\xD8\xFF", 3) && n == 3 ? ImageFormat::Jpeg : ImageFormat::Unknown;
  if (starts("\x89PNG", 4)) return ImageFormat::Png;
  if (starts("\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormat::Gif;
  // Bytes 4 to 7 hold the RIFF chunk size and are skipped; the form type at 8 needs 12 bytes in
  // total.
  if (n >= 12 && starts("RIFF", 4) && std::memcmp(b.data() + 8, "WEBP", 4) == 0) return ImageFormat::Webp;
  if (starts("<svg", 4) || starts("<?xml", 5)) return ImageFormat::Svg;
  return ImageFormat::Unknown;
}

}  // namespace media
