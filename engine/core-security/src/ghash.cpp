// GHASH, NIST SP 800-38D §6.3 and §6.4. The portable multiply is the bit-serial
// algorithm 1 without branches on secret bits; with carry-less multiply the
// product follows Intel's "Carry-Less Multiplication and Its Usage for
// Computing the GCM Mode" (bytes reflected, shift by one, reduce), four blocks
// per reduction against H, H^2, H^3 and H^4.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "aes_blocks.h"
#include "ghash.h"

namespace security {

namespace {

struct GhashWords {
  uint64_t hi, lo;  // bytes 0..7 and 8..15, big-endian
};

GhashWords ghash_words_of(const uint8_t* p) {
  uint64_t hi, lo;
  std::memcpy(&hi, p, 8);
  std::memcpy(&lo, p + 8, 8);
  return {std::byteswap(hi), std::byteswap(lo)};
}

void ghash_store_words(GhashWords w, uint8_t* p) {
  const uint64_t hi = std::byteswap(w.hi), lo = std::byteswap(w.lo);
  std::memcpy(p, &hi, 8);
  std::memcpy(p + 8, &lo, 8);
}

// X · Y in GF(2^128), bit 0 being the top bit of byte 0; R = 0xe1 || 0^120.
GhashWords ghash_multiply_portable(GhashWords x, GhashWords v) {
  GhashWords z{0, 0};
  for (int i = 0; i < 128; ++i) {
    const uint64_t bit = i < 64 ? (x.hi >> (63 - i)) & 1 : (x.lo >> (127 - i)) & 1;
    const uint64_t take = 0 - bit;
    z.hi ^= v.hi & take;
    z.lo ^= v.lo & take;
    const uint64_t carry = 0 - (v.lo & 1);
    v.lo = (v.lo >> 1) | (v.hi << 63);
    v.hi = (v.hi >> 1) ^ (0xe100000000000000ULL & carry);
  }
  return z;
}

// Calls `each` with every 16-byte block of the data, the last one zero-filled.
template <typename Each>
void ghash_for_each_block(const uint8_t* data, size_t size, Each each) {
  for (; size >= 16; data += 16, size -= 16) each(data);
  if (size > 0) {
    uint8_t last[16] = {};
    std::memcpy(last, data, size);
    each(last);
  }
}

struct GhashWide {
  __m128i lo, hi;
};

// The 256-bit carry-less product of two reflected blocks, not yet reduced.
__attribute__((target("pclmul,sse4.1"))) inline GhashWide ghash_clmul(__m128i a, __m128i b) {
  __m128i lo = _mm_clmulepi64_si128(a, b, 0x00);
  __m128i hi = _mm_clmulepi64_si128(a, b, 0x11);
  __m128i mid = _mm_xor_si128(_mm_clmulepi64_si128(a, b, 0x10), _mm_clmulepi64_si128(a, b, 0x01));
  lo = _mm_xor_si128(lo, _mm_slli_si128(mid, 8));
  hi = _mm_xor_si128(hi, _mm_srli_si128(mid, 8));
  return {lo, hi};
}

__attribute__((target("pclmul,sse4.1"))) inline GhashWide ghash_wide_xor(GhashWide a, GhashWide b) {
  return {_mm_xor_si128(a.lo, b.lo), _mm_xor_si128(a.hi, b.hi)};
}

// Shifts the product left by one bit (the reflection leaves it one short) and
// reduces it modulo x^128 + x^7 + x^2 + x + 1.
__attribute__((target("pclmul,sse4.1"))) inline __m128i ghash_reduce(GhashWide w) {
  __m128i lo = w.lo, hi = w.hi;
  __m128i lo_carry = _mm_srli_epi32(lo, 31), hi_carry = _mm_srli_epi32(hi, 31);
  lo = _mm_slli_epi32(lo, 1);
  hi = _mm_slli_epi32(hi, 1);
  const __m128i across = _mm_srli_si128(lo_carry, 12);
  hi_carry = _mm_slli_si128(hi_carry, 4);
  lo_carry = _mm_slli_si128(lo_carry, 4);
  lo = _mm_or_si128(lo, lo_carry);
  hi = _mm_or_si128(_mm_or_si128(hi, hi_carry), across);

  __m128i t = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi32(lo, 31), _mm_slli_epi32(lo, 30)), _mm_slli_epi32(lo, 25));
  const __m128i t_high = _mm_srli_si128(t, 4);
  lo = _mm_xor_si128(lo, _mm_slli_si128(t, 12));
  __m128i u = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(lo, 1), _mm_srli_epi32(lo, 2)), _mm_srli_epi32(lo, 7));
  u = _mm_xor_si128(u, t_high);
  lo = _mm_xor_si128(lo, u);
  return _mm_xor_si128(hi, lo);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i ghash_load_reflected(const uint8_t* p) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

}  // namespace

void ghash_update_portable(AesBlock& y, const AesBlock& h, const uint8_t* data, size_t size) {
  const GhashWords hw = ghash_words_of(h.data());
  GhashWords yw = ghash_words_of(y.data());
  ghash_for_each_block(data, size, [&](const uint8_t* block) {
    const GhashWords x = ghash_words_of(block);
    yw = ghash_multiply_portable({yw.hi ^ x.hi, yw.lo ^ x.lo}, hw);
  });
  ghash_store_words(yw, y.data());
}

__attribute__((target("pclmul,sse4.1"))) void ghash_update_hardware(AesBlock& y, const AesBlock& h,
                                                                     const uint8_t* data, size_t size) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i h1 = ghash_load_reflected(h.data());
  __m128i acc = ghash_load_reflected(y.data());
  if (size >= 64) {
    const __m128i h2 = ghash_reduce(ghash_clmul(h1, h1));
    const __m128i h3 = ghash_reduce(ghash_clmul(h2, h1));
    const __m128i h4 = ghash_reduce(ghash_clmul(h3, h1));
    for (; size >= 64; data += 64, size -= 64) {
      const __m128i x0 = _mm_xor_si128(acc, ghash_load_reflected(data));
      GhashWide sum = ghash_clmul(x0, h4);
      sum = ghash_wide_xor(sum, ghash_clmul(ghash_load_reflected(data + 16), h3));
      sum = ghash_wide_xor(sum, ghash_clmul(ghash_load_reflected(data + 32), h2));
      sum = ghash_wide_xor(sum, ghash_clmul(ghash_load_reflected(data + 48), h1));
      acc = ghash_reduce(sum);
    }
  }
  for (; size >= 16; data += 16, size -= 16)
    acc = ghash_reduce(ghash_clmul(_mm_xor_si128(acc, ghash_load_reflected(data)), h1));
  if (size > 0) {
    uint8_t last[16] = {};
    std::memcpy(last, data, size);
    acc = ghash_reduce(ghash_clmul(_mm_xor_si128(acc, ghash_load_reflected(last)), h1));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(y.data()), _mm_shuffle_epi8(acc, reverse));
}

void ghash_update(AesBlock& y, const AesBlock& h, const uint8_t* data, size_t size) {
  if (aes_hardware_present()) ghash_update_hardware(y, h, data, size);
  else ghash_update_portable(y, h, data, size);
}

}  // namespace security
