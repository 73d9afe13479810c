#pragma once
// The HPACK tables of RFC 7541, generated at build time (gen/hpack_tables.py).
#include <cstdint>
#include <string_view>

namespace net::hpack {

struct HuffmanCode {
  uint32_t code;   // the code's bits, right-aligned
  uint8_t length;  // in bits
};
// Appendix B: one code per byte value, then EOS at index 256.
extern const HuffmanCode kHuffmanCodes[257];
inline constexpr int kEosSymbol = 256;

struct StaticEntry {
  std::string_view name;
  std::string_view value;
};
// Appendix A: index 1 is kStaticTable[0].
extern const StaticEntry kStaticTable[61];

}  // namespace net::hpack
