/*
 * Splits an IVF file held in memory into its header fields and a list of frame payloads, and fails
 * on the first inconsistent size.
 */
#include <cstring>

#include "media/vp8_ivf.h"

namespace media {
namespace {

// The top byte is widened first, since shifting it as an int could reach the sign bit.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

base::Result<IvfStream> parse_ivf(std::span<const std::uint8_t> file) {
  if (file.size() < 32 || std::memcmp(file.data(), "DKIF", 4) != 0) return base::fail("ivf: not an IVF file");
  const std::size_t header_size = le16(file.data() + 6);
  if (header_size < 32 || header_size > file.size()) return base::fail("ivf: bad header size");
  IvfStream out;
  out.fourcc = le32(file.data() + 8);
  out.width = le16(file.data() + 12);
  out.height = le16(file.data() + 14);
  std::size_t pos = header_size;
  while (pos < file.size()) {
    // Comparing with the bytes left, rather than adding to pos, cannot overflow; pos never passes
    // the end.
    if (file.size() - pos < 12) return base::fail("ivf: truncated frame header");
    const std::size_t size = le32(file.data() + pos);
    pos += 12;
    if (size > file.size() - pos) return base::fail("ivf: truncated frame");
    out.frames.push_back(file.subspan(pos, size));
    pos += size;
  }
  return out;
}

}  // namespace media
