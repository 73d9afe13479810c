// SHA-1, FIPS 180-4 §6.1: whole blocks straight from the message, the tail
// padded locally with the same padding as SHA-256 (§5.1.1).
#include <bit>
#include <cstring>

#include "security/hmac.h"
#include "sha2_blocks.h"

namespace security {

namespace {

constexpr uint32_t kSha1Initial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

// memcpy reads from any alignment, and the byte swap turns the message's big-endian words into the
// host's little-endian order.
uint32_t sha1_word_at(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return std::byteswap(v);
}

// The four 20-step groups of §6.1.2: Ch, Parity, Maj, Parity.
void sha1_blocks(uint32_t state[], const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) w[t] = sha1_word_at(data + 4 * t);
    for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    auto step = [&](uint32_t f, uint32_t k, uint32_t word) {
      // Computed before the registers move, because it needs the old a and e. The moves then run
      // from e back to a, so each register takes its neighbour's value before that is overwritten.
      const uint32_t next = std::rotl(a, 5) + f + e + k + word;
      e = d, d = c, c = std::rotl(b, 30), b = a, a = next;
    };
#pragma GCC unroll 20
    // The first argument is evaluated before the step's body runs, so it sees b, c and d as the
    // previous step left them.
    for (int t = 0; t < 20; ++t) step((b & c) | (~b & d), 0x5a827999, w[t]);
#pragma GCC unroll 20
    for (int t = 20; t < 40; ++t) step(b ^ c ^ d, 0x6ed9eba1, w[t]);
#pragma GCC unroll 20
    for (int t = 40; t < 60; ++t) step((b & c) | (b & d) | (c & d), 0x8f1bbcdc, w[t]);
#pragma GCC unroll 20
    for (int t = 60; t < 80; ++t) step(b ^ c ^ d, 0xca62c1d6, w[t]);
    state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
  }
}

}  // namespace

Bytes sha1(ByteView message) {
  uint32_t state[5];
  std::memcpy(state, kSha1Initial, sizeof state);
  const size_t whole = message.size() / 64;
  sha1_blocks(state, message.data(), whole);
  // sha256_pad only hands the state on to the callback, so five words suffice. A 100-byte message
  // has one whole block and a rest of 36 bytes, which fits one padded block.
  sha256_pad(state, message.data() + whole * 64, message.size() - whole * 64, message.size(), sha1_blocks);
  Bytes out(20);
  for (int i = 0; i < 5; ++i) {
    const uint32_t be = std::byteswap(state[i]);
    std::memcpy(out.data() + 4 * i, &be, 4);
  }
  return out;
}

}  // namespace security
