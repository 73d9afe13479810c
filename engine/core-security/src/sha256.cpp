// SHA-256, FIPS 180-4 §6.2. Whole blocks are compressed straight from the
// message; only the last one or two blocks are padded in a local buffer. CPUs
// with the SHA extensions use them (the same rounds, four at a time).
#include <cpuid.h>
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "security/digest.h"
#include "sha256_portable.h"
#include "sha2_blocks.h"
#include "sha2_rounds.h"

namespace security {

namespace {

// FIPS 180-4 §4.2.2.
alignas(16) constexpr uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};


uint32_t load_be32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return std::byteswap(v);
}

void compress_portable(uint32_t state[8], const uint8_t* data, size_t blocks) {
  constexpr Sha2Shifts kShifts{{7, 18, 3}, {17, 19, 10}, {2, 13, 22}, {6, 11, 25}};
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t block[16];
    for (int t = 0; t < 16; ++t) block[t] = load_be32(data + 4 * t);
    sha2_compress<uint32_t, 64, kShifts>(state, block, kSha256RoundConstants);
  }
}

// The SHA extensions keep the state as ABEF and CDGH and run two rounds per
// sha256rnds2; sha256msg1/msg2 extend the message schedule four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void compress_sha_ni(uint32_t state[8], const uint8_t* data,
                                                                  size_t blocks) {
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
}

bool cpu_has_sha_extensions() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx >> 29) & 1;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool sse41 = (ecx >> 19) & 1, ssse3 = (ecx >> 9) & 1;
  return sha && sse41 && ssse3;
}

using Compress = void (*)(uint32_t*, const uint8_t*, size_t);

Compress pick_compress() {
  static const Compress chosen = cpu_has_sha_extensions() ? compress_sha_ni : compress_portable;
  return chosen;
}

std::array<uint8_t, 32> sha256_using(Compress compress, ByteView message) {
  uint32_t state[8];
  std::memcpy(state, kSha256Initial, sizeof state);
  const size_t whole = message.size() / 64;
  compress(state, message.data(), whole);
  sha256_pad(state, message.data() + whole * 64, message.size() - whole * 64, message.size(), compress);
  std::array<uint8_t, 32> out;
  for (int i = 0; i < 8; ++i) {
    uint32_t be = std::byteswap(state[i]);
    std::memcpy(out.data() + 4 * i, &be, 4);
  }
  return out;
}

}  // namespace

// FIPS 180-4 §5.3.3.
const uint32_t kSha256Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

void sha256_blocks(uint32_t state[8], const uint8_t* data, size_t blocks) { pick_compress()(state, data, blocks); }

std::array<uint8_t, 32> sha256(ByteView message) { return sha256_using(pick_compress(), message); }

std::array<uint8_t, 32> sha256_portable(ByteView message) { return sha256_using(compress_portable, message); }

}  // namespace security
