#pragma once
// GIF decoding (GIF87a and GIF89a): the first image as a still, or every image
// composed onto the logical screen with the GIF89a disposal methods.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "media/decoded_image.h"

namespace media {

struct GifFrame {
  std::vector<uint8_t> rgba;  // the whole canvas after this image was drawn
  uint32_t delay_ms = 0;      // graphic control delay × 10; 0 without one
};

struct GifAnimation {
  std::vector<GifFrame> frames;  // in file order
  uint32_t width = 0;            // logical screen
  uint32_t height = 0;
  uint32_t loop_count = 0;  // NETSCAPE2.0 loop count; 0 = for ever (also without the extension)
};

// The pixel bytes one animation may hold: all frames, the working canvas and
// the copy kept for disposal method 3, together at most 1 GiB.
inline constexpr uint64_t kMaxGifAnimationBytes = uint64_t{1} << 30;

// The first image, at its own size (its position on the screen is ignored).
base::Result<DecodedImage> decode_gif(std::span<const uint8_t> data);
base::Result<GifAnimation> decode_gif_frames(std::span<const uint8_t> data);

// Joined data of the sub-blocks starting at `pos`, and the position after the
// zero terminator.
struct GifSubBlocks {
  std::vector<uint8_t> data;
  size_t next = 0;
};
base::Result<GifSubBlocks> gif_read_sub_blocks(std::span<const uint8_t> file, size_t pos);

// Variable-length LZW (GIF89a Appendix F): colour indices, at least
// `expected` of them unless the data ends first (not an error).
base::Result<std::vector<uint8_t>> gif_lzw_decode(std::span<const uint8_t> data, unsigned min_code_size,
                                                  size_t expected);

// Interlaced rows (GIF89a Appendix E) into display order; rows the indices do
// not hold in full stay index 0.
std::vector<uint8_t> gif_deinterlace(std::span<const uint8_t> indices, uint32_t width, uint32_t height);

}  // namespace media
