/*
 * Computes the 16-byte MD5 digest of a byte span and formats it as lowercase hex. Whole 64-byte
 * blocks are read straight from the caller's memory, each one updating four 32-bit state words.
 * The leftover bytes, the padding and the length then go through the same block step from a local
 * buffer.
 */
#include "base/md5.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace base {
namespace {

// RFC 1321 §3.4: T[i] is the integer part of 4294967296 × |sin(i)|, i in radians.
const std::array<uint32_t, 64>& sine_table() {
  // Filled on the first call; the language makes this initialization thread-safe. The sine takes i
  // + 1 because the RFC counts its table from 1.
  static const std::array<uint32_t, 64> table = [] {
    std::array<uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i) t[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return t;
  }();
  return table;
}

// Per-round rotation amounts, four per round (RFC 1321 §3.4).
constexpr uint8_t kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void process_block(std::array<uint32_t, 4>& state, const uint8_t* block) {
  const auto& t = sine_table();
  uint32_t x[16];
  // Shifts build little-endian words whatever the host's byte order: bytes 01 02 03 04 give
  // 0x04030201.
  for (int i = 0; i < 16; ++i)
    x[i] = block[4 * i] | uint32_t{block[4 * i + 1]} << 8 | uint32_t{block[4 * i + 2]} << 16 |
           uint32_t{block[4 * i + 3]} << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int k;
    switch (round) {
      case 0: f = (b & c) | (~b & d), k = i; break;
      case 1: f = (b & d) | (c & ~d), k = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d, k = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d), k = (7 * i) % 16; break;
    }
    // Computed before the registers move along, since it needs the old a and b.
    uint32_t next = b + std::rotl(a + f + t[i] + x[k], kShifts[round][i % 4]);
    a = d, d = c, c = b, b = next;
  }
  state[0] += a, state[1] += b, state[2] += c, state[3] += d;
}

}  // namespace

std::array<uint8_t, 16> md5(std::span<const uint8_t> bytes) {
  std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  size_t whole = bytes.size() / 64 * 64;
  for (size_t i = 0; i < whole; i += 64) process_block(state, bytes.data() + i);
  // Padding: a 1 bit, zeros to 56 mod 64, then the bit length (little-endian).
  uint8_t tail[128] = {};
  size_t rest = bytes.size() - whole;
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (rest != 0) std::memcpy(tail, bytes.data() + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the 8 length bytes need 9 bytes: a rest of 55 just fills one block, while 56
  // needs a second.
  size_t tail_size = rest < 56 ? 64 : 128;
  uint64_t bit_length = static_cast<uint64_t>(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tail_size - 8 + i] = static_cast<uint8_t>(bit_length >> (8 * i));
  for (size_t i = 0; i < tail_size; i += 64) process_block(state, tail + i);
  std::array<uint8_t, 16> out;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
  return out;
}

std::string md5_hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : md5(bytes)) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string md5_hex(std::string_view bytes) {
  return md5_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace base
