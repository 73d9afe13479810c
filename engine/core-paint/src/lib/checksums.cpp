#include "lib/checksums.h"

#include <array>
#include <cstring>

namespace paint {

namespace {

// Slicing-by-8 tables for the reflected polynomial 0xEDB88320: table[0] is
// the byte-at-a-time table, table[k][b] the CRC of byte b followed by k zeros.
constexpr std::array<std::array<uint32_t, 256>, 8> make_crc_tables() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][b] = c;
  }
  for (uint32_t b = 0; b < 256; ++b)
    for (int k = 1; k < 8; ++k) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  return t;
}

constexpr auto kCrcTables = make_crc_tables();

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* p, size_t n) {
  uint32_t c = ~crc;
  while (n >= 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    lo ^= c;
    c = kCrcTables[7][lo & 0xFF] ^ kCrcTables[6][(lo >> 8) & 0xFF] ^ kCrcTables[5][(lo >> 16) & 0xFF] ^
        kCrcTables[4][lo >> 24] ^ kCrcTables[3][hi & 0xFF] ^ kCrcTables[2][(hi >> 8) & 0xFF] ^
        kCrcTables[1][(hi >> 16) & 0xFF] ^ kCrcTables[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) c = kCrcTables[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t adler32_update(uint32_t adler, const uint8_t* p, size_t n) {
  constexpr uint32_t kMod = 65521;
  // 5552 is the largest run after which b cannot overflow 32 bits (RFC 1950's NMAX).
  constexpr size_t kRun = 5552;
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    size_t run = n < kRun ? n : kRun;
    n -= run;
    // Sixteen bytes at a time: b gains 16·a plus the bytes weighted 16 down to 1.
    while (run >= 16) {
      uint32_t sum = 0, weighted = 0;
      for (int i = 0; i < 16; ++i) {
        sum += p[i];
        weighted += static_cast<uint32_t>(16 - i) * p[i];
      }
      b += 16 * a + weighted;
      a += sum;
      p += 16;
      run -= 16;
    }
    while (run--) {
      a += *p++;
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

}  // namespace paint
