#pragma once
// The PNG writers (ISO/IEC 15948) of RGBA8 pixels: `encode_png` writes RGBA with filter None
// and the image data in stored (uncompressed) deflate blocks, so encoding
// costs one copy and two checksums (for pixels kept only to be read back);
// `encode_png_compressed` for the files a user keeps.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace paint {

// `pixels` holds width × 4 × height bytes, rows top down (a broken caller
// contract otherwise). A zero width or height fails with "png: empty image".
base::Result<std::vector<uint8_t>> encode_png(uint32_t width, uint32_t height, std::span<const uint8_t> pixels);
// The same pixels in the smallest colour type that holds them exactly (a
// palette of 1 to 8 bits for up to 256 colours, RGB when all are opaque,
// else RGBA), each row's filter chosen by the smallest sum of absolute
// differences (palettes unfiltered), the rows through zlib's deflate at its
// default level, at level 3 past 1 MiB of scanlines.
// Errors: "png: empty image", "png: deflate failed".
base::Result<std::vector<uint8_t>> encode_png_compressed(uint32_t width, uint32_t height,
                                                         std::span<const uint8_t> pixels);

// Appends one chunk: length, the four type letters, the data, and the CRC-32 of type and data.
void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data);

}  // namespace paint
