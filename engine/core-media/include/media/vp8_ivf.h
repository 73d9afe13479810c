#pragma once
// The IVF container of VP8 test streams: a 32-byte file header ("DKIF"), then
// frames each preceded by a 4-byte size and an 8-byte time stamp.
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace media {

struct IvfStream {
  std::uint32_t fourcc = 0;
  std::uint16_t width = 0, height = 0;
  std::vector<std::span<const std::uint8_t>> frames;  // views into the input
};

base::Result<IvfStream> parse_ivf(std::span<const std::uint8_t> file);

}  // namespace media
