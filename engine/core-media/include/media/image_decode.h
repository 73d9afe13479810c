#pragma once
// The image decode entry: sniff the format from the first bytes and decode
// PNG, GIF (first image), JPEG (libjpeg-turbo) or WebP (libwebp) to RGBA8.
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "media/decoded_image.h"

namespace media {

enum class ImageFormat : uint8_t { Png = 0, Jpeg = 1, Gif = 2, Webp = 3, Svg = 4, Unknown = 5 };

// "Png", "Jpeg", "Gif", "Webp", "Svg" or "Unknown".
std::string_view image_format_name(ImageFormat format);

// Never fails: exact, case-sensitive signatures at offset 0.
ImageFormat sniff_image_format(std::span<const uint8_t> bytes);

// Fails with "decode: unsupported format Svg" / "... Unknown", or the
// decoder's own text.
base::Result<DecodedImage> decode_image(std::span<const uint8_t> bytes);

// libjpeg-turbo: at most 16384 × 16384 pixels and 100 progressive scans;
// grey, YCbCr, CMYK and YCCK images. Errors start with "jpeg: ".
base::Result<DecodedImage> decode_jpeg(std::span<const uint8_t> bytes);

// libwebp: lossy, lossless, alpha; the first frame of an animation. Errors
// start with "webp: ".
base::Result<DecodedImage> decode_webp(std::span<const uint8_t> bytes);

}  // namespace media
