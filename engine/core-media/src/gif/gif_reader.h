#pragma once
// The GIF block structure (GIF89a §17-§23) shared by the still and the
// animation decoders: header, colour tables, sub-blocks and image data.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "media/gif.h"

namespace media::gif_detail {

struct GifHeader {
  uint32_t width = 0, height = 0;  // logical screen
  std::vector<uint8_t> global_table;  // RGB triples, empty without one
  size_t blocks = 0;                  // offset of the first block
};

// "not a GIF", or the logical screen and global colour table.
base::Result<GifHeader> read_gif_header(std::span<const uint8_t> data);

// Steps over the sub-blocks starting at `pos` ("truncated sub-blocks").
base::Result<size_t> skip_sub_blocks(std::span<const uint8_t> data, size_t pos);

// One image: descriptor, colour table, decoded and de-interlaced indices.
struct GifImage {
  uint32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> table;    // the local table, else a copy of the global one
  std::vector<uint8_t> indices;  // display order; may be shorter than width × height
  size_t next = 0;               // offset after the image data
};

// Reads the image whose descriptor starts at `pos` (the 0x2C byte). The
// colour table is checked before the image data is read; without one the
// call fails with `no_table_text`. `check_rect` may refuse the rectangle
// (animation canvas bounds) before the data is decoded.
base::Result<GifImage> read_gif_image(std::span<const uint8_t> data, size_t pos,
                                      const std::vector<uint8_t>& global_table, std::string_view no_table_text,
                                      base::Result<void> (*check_rect)(const GifImage&, const void*),
                                      const void* context);

// decode_gif_frames with another cap on the bytes of all frames.
base::Result<GifAnimation> decode_gif_frames_within(std::span<const uint8_t> data, uint64_t max_bytes);

inline uint32_t read_le16(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8; }

}  // namespace media::gif_detail
