#pragma once
// SHA-256 (FIPS 180-4 §6.2) with the SHA extensions, with a caller's own
// byte-at-a-time work run in the same instruction stream. The extensions'
// rounds form one long dependency chain, as does a hash like FNV-1a, so a
// core runs the two side by side in little more time than the longer alone;
// one after the other they take the sum.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "security/hasher.h"

namespace security {

// FIPS 180-4 §4.2.2.
alignas(16) inline constexpr uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Whether this CPU has the SHA extensions (and the SSE levels their code uses).
bool sha256_cpu_extensions();

// Compresses `blocks` 64-byte blocks into `state` with the SHA extensions
// (only where sha256_cpu_extensions() holds). `beside.steps()` gives a small
// value, kept in registers through the rounds, that is called as
// `steps(block, i)` for i = 0 … 15 of each block, in order, between its
// rounds; `beside.take(steps)` gets it back at the end. The extensions keep
// the state as ABEF and CDGH and run two rounds per sha256rnds2;
// sha256msg1/msg2 extend the message schedule four words at a time.
template <class Beside>
[[gnu::target("sha,sse4.1,ssse3")]] inline void sha256_ni_blocks_beside(uint32_t state[8], const uint8_t* data,
                                                                        size_t blocks, Beside& beside) {
  auto steps = beside.steps();
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  tmp = _mm_shuffle_epi32(tmp, 0xB1);
  state1 = _mm_shuffle_epi32(state1, 0x1B);
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);

  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abef = state0, cdgh = state1;
    __m128i w[4];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
      if (i < 4)
        w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byte_swap);
      __m128i msg = _mm_add_epi32(w[i % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(&kSha256RoundConstants[4 * i])));
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      if (i >= 3 && i <= 14) {
        __m128i carry = _mm_alignr_epi8(w[i % 4], w[(i + 3) % 4], 4);
        w[(i + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(w[(i + 1) % 4], carry), w[i % 4]);
      }
      msg = _mm_shuffle_epi32(msg, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
      if (i >= 1 && i <= 12) w[(i + 3) % 4] = _mm_sha256msg1_epu32(w[(i + 3) % 4], w[i % 4]);
      steps(data, i);
    }
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }

  tmp = _mm_shuffle_epi32(state0, 0x1B);
  state1 = _mm_shuffle_epi32(state1, 0xB1);
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);
  state1 = _mm_alignr_epi8(state1, tmp, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
  beside.take(steps);
}

// `beside` sees every byte of `bytes` once, in order: the whole blocks
// compressed straight from `bytes` through its steps as above, every
// other byte through `beside.bytes(data, size)`. Without the extensions, or
// for SHA-384/512, the digest is fed first and `beside.bytes` gets it all.
template <class Beside>
void Hasher::update_beside(ByteView bytes, Beside& beside) {
  if (block_size_ != 64 || !sha256_cpu_extensions()) {
    update(bytes);
    beside.bytes(bytes.data(), bytes.size());
    return;
  }
  // The bytes that complete a block begun before go through the buffer.
  if (buffered_ > 0) {
    const ByteView head = bytes.substr(0, std::min(block_size_ - buffered_, bytes.size()));
    update(head);
    beside.bytes(head.data(), head.size());
    bytes.remove_prefix(head.size());
    if (buffered_ > 0) return;
  }
  const size_t whole = bytes.size() / 64;
  if (whole > 0) {
    sha256_ni_blocks_beside(state256_.data(), bytes.data(), whole, beside);
    length_ += whole * 64;
    bytes.remove_prefix(whole * 64);
  }
  update(bytes);
  beside.bytes(bytes.data(), bytes.size());
}

}  // namespace security
