// GIF's variable-length LZW (GIF89a Appendix F). The code table keeps each
// entry as a prefix code plus one byte, so a string is written back to front
// straight into the output.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "media/gif.h"

namespace media {
namespace {

constexpr unsigned kMaxCodes = 4096;  // 12-bit codes
constexpr unsigned kNoCode = 0xFFFF;

struct LzwTable {
  std::array<uint16_t, kMaxCodes> prefix;
  std::array<uint16_t, kMaxCodes> length;
  std::array<uint8_t, kMaxCodes> suffix;
  std::array<uint8_t, kMaxCodes> first;
  unsigned size = 0;
};

// 2^m single-byte roots (code mod 256), then the empty clear and end codes.
void gif_lzw_reset(LzwTable& table, unsigned roots) {
  for (unsigned c = 0; c < roots; ++c) {
    table.prefix[c] = kNoCode;
    table.length[c] = 1;
    table.suffix[c] = table.first[c] = static_cast<uint8_t>(c);
  }
  table.length[roots] = table.length[roots + 1] = 0;
  table.size = roots + 2;
}

// Writes the string of `code` at out[0 .. length).
inline void write_string(const LzwTable& t, unsigned code, uint8_t* out) {
  for (unsigned i = t.length[code]; i-- > 0;) {
    out[i] = t.suffix[code];
    code = t.prefix[code];
  }
}

}  // namespace

base::Result<std::vector<uint8_t>> gif_lzw_decode(std::span<const uint8_t> data, unsigned min_code_size,
                                                  size_t expected) {
  // Larger sizes cannot be served by 12-bit codes.
  if (min_code_size > 11) return base::fail("invalid LZW minimum code size");
  const unsigned roots = 1u << min_code_size, clear = roots, end = roots + 1;
  auto table = std::make_unique<LzwTable>();
  gif_lzw_reset(*table, roots);
  LzwTable& t = *table;

  // Room for the next string (at most 4096 bytes) is kept at the end. The
  // buffer grows with the output, so a small input that declares a large
  // image does not allocate it all up front.
  const size_t capacity = expected + kMaxCodes + 1;
  std::vector<uint8_t> out(std::min(capacity, std::max<size_t>(size_t{1} << 16, data.size() * 8)));
  size_t pos = 0;
  unsigned width = min_code_size + 1, prev = kNoCode;
  uint64_t bits = 0;
  unsigned count = 0;
  size_t in = 0;
  for (;;) {
    while (count < width && in < data.size()) {
      bits |= uint64_t{data[in++]} << count;
      count += 8;
    }
    if (count < width) break;  // the data ends: return what was decoded
    const unsigned code = static_cast<unsigned>(bits & ((1u << width) - 1));
    bits >>= width;
    count -= width;

    if (code == clear) {
      gif_lzw_reset(t, roots);
      width = min_code_size + 1;
      prev = kNoCode;
      continue;
    }
    if (code == end) break;
    if (out.size() - pos < kMaxCodes + 1) out.resize(std::min(capacity, out.size() * 2));
    uint8_t first;
    if (code < t.size) {
      write_string(t, code, &out[pos]);
      pos += t.length[code];
      first = t.first[code];
    } else {
      // Not yet in the table: the previous string plus its own first byte.
      if (prev == kNoCode) return base::fail("invalid LZW code");
      write_string(t, prev, &out[pos]);
      pos += t.length[prev];
      out[pos++] = first = t.first[prev];
    }
    if (prev != kNoCode && t.size < kMaxCodes) {
      const unsigned e = t.size++;
      t.prefix[e] = static_cast<uint16_t>(prev);
      t.suffix[e] = first;
      t.first[e] = t.first[prev];
      t.length[e] = static_cast<uint16_t>(t.length[prev] + 1);
      if (t.size == (1u << width) && width < 12) ++width;
    }
    prev = code < t.size ? code : t.size - 1;
    if (pos >= expected) break;
  }
  out.resize(pos);
  return out;
}

}  // namespace media
