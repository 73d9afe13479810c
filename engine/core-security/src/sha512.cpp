// SHA-384 and SHA-512 compression, FIPS 180-4 §6.4 and §6.5. Whole blocks are
// compressed straight from the message; only the tail is padded locally.
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "security/digest.h"
#include "sha2_blocks.h"
#include "sha2_rounds.h"

namespace security {

namespace {

// FIPS 180-4 §4.2.3.
alignas(16) constexpr uint64_t kSha512RoundConstants[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// memcpy allows any alignment; the swap gives the big-endian word its value on a little-endian
// host.
uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return std::byteswap(v);
}

constexpr Sha2Shifts kSha512Shifts{{1, 8, 7}, {19, 61, 6}, {28, 34, 39}, {14, 18, 41}};

// The path for CPUs without AVX2 or BMI2. It keeps only sixteen schedule words, where the vector
// paths below store all eighty sums first.
void compress_portable(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 128) {
    uint64_t block[16];
    for (int t = 0; t < 16; ++t) block[t] = load_be64(data + 8 * t);
    sha2_compress<uint64_t, 80, kSha512Shifts>(state.data(), block, kSha512RoundConstants);
  }
}

// The rounds with the message schedule taken out of them: AVX2 extends the
// schedules of two blocks at once (one per 128-bit lane, two words a step) and
// adds the round constants, then the scalar rounds run over the stored sums
// with BMI2's rotate, which leaves its source intact.
__attribute__((target("avx2,bmi2"))) inline __m256i sha512_rotr_lanes(__m256i x, int n) {
  // AVX2 has no 64-bit rotate, so two shifts are joined. n must lie between 1 and 63 for this to
  // be a rotation.
  return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}

// w[j] holds words 2j and 2j+1 of the first block in its low lane and of the
// second block in its high lane; out[j] the same words plus the constants.
__attribute__((target("avx2,bmi2"))) void schedule_pair_avx2(const uint8_t* first, const uint8_t* second,
                                                            __m256i out[40]) {
  // Reverses the bytes within each 64-bit word. The arguments run from the highest word to the
  // lowest, and the lowest index byte is 07, so byte 0 of the result comes from byte 7 of the
  // input.
  const __m256i swap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL, 0x08090a0b0c0d0e0fLL,
                                         0x0001020304050607LL);
  __m256i w[40];
#pragma GCC unroll 40
  for (int j = 0; j < 40; ++j) {
    if (j < 8) {
      // The intrinsic takes the high half first, which is why the second block is named before the
      // first.
      const __m256i raw = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(second + 16 * j),
                                              reinterpret_cast<const __m128i*>(first + 16 * j));
      w[j] = _mm256_shuffle_epi8(raw, swap);
    } else {
      // Joins the upper word of one pair to the lower word of the next, lane by lane. At j = 8,
      // for words 16 and 17, w[0] and w[1] give words 1 and 2, the ones fifteen back.
      const __m256i w15 = _mm256_alignr_epi8(w[j - 7], w[j - 8], 8);
      const __m256i w7 = _mm256_alignr_epi8(w[j - 3], w[j - 4], 8);
      // At j = 8 this is words 14 and 15, both finished. Two words a step is the limit: word 18
      // would need word 16, which this step is still making.
      const __m256i w2 = w[j - 1];
      const __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(sha512_rotr_lanes(w15, 1), sha512_rotr_lanes(w15, 8)),
                                          _mm256_srli_epi64(w15, 7));
      const __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(sha512_rotr_lanes(w2, 19), sha512_rotr_lanes(w2, 61)),
                                          _mm256_srli_epi64(w2, 6));
      w[j] = _mm256_add_epi64(_mm256_add_epi64(w[j - 8], s0), _mm256_add_epi64(w7, s1));
    }
    // Both lanes need the same two constants. The aligned load is allowed because the table is
    // aligned to 16 bytes and 2 * j entries are a multiple of 16 bytes.
    const __m256i k = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(&kSha512RoundConstants[2 * j])));
    out[j] = _mm256_add_epi64(w[j], k);
  }
}

// Eighty rounds over one block's words-plus-constants, stored in pairs
// `stride` words apart (`wk` pointing at the block's first pair).
template <int stride>
__attribute__((target("bmi2"))) void rounds_bmi2(std::array<uint64_t, 8>& state, const uint64_t* wk) {
  // With stride 4, t = 5 reads wk[9]: the third vector starts at wk[8], and its low lane holds
  // words 4 and 5 of the first block. Starting wk two words later selects the second block's lane.
  sha2_rounds<uint64_t, 80, kSha512Shifts>(state.data(), [&](int t) { return wk[stride * (t / 2) + (t & 1)]; });
}

// Where the CPU has AVX-512, four blocks' schedules at once (one per 128-bit
// lane), with its rotate. GCC 12's AVX-512 intrinsics start from a
// self-initialised "undefined" register and warn about it (GCC PR 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw,bmi2"))) void schedule_quad_avx512(const uint8_t* data, __m512i out[40]) {
  constexpr long long kHigh = 0x08090a0b0c0d0e0fLL, kLow = 0x0001020304050607LL;
  const __m512i swap = _mm512_set_epi64(kHigh, kLow, kHigh, kLow, kHigh, kLow, kHigh, kLow);
  __m512i w[40];
#pragma GCC unroll 40
  for (int j = 0; j < 40; ++j) {
    if (j < 8) {
      // Words 2j and 2j+1 of each of the four blocks.
      auto words_of = [&](int block) {
        // Blocks lie 128 bytes apart, so block 2 at j = 3 is read from byte 304. All four blocks
        // must be readable, 512 bytes in total.
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 128 * block + 16 * j));
      };
      // The cast leaves the upper half undefined; the insert fills it at once. Blocks 0 to 3 end
      // up in lanes 0 to 3, the order compress_avx512 counts on.
      const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(words_of(0)), words_of(1), 1);
      const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(words_of(2)), words_of(3), 1);
      const __m512i raw = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
      w[j] = _mm512_shuffle_epi8(raw, swap);
    } else {
      // The byte align works within each 128-bit lane, so words of different blocks never mix. The
      // offsets are those of the AVX2 schedule.
      const __m512i w15 = _mm512_alignr_epi8(w[j - 7], w[j - 8], 8);
      const __m512i w7 = _mm512_alignr_epi8(w[j - 3], w[j - 4], 8);
      const __m512i w2 = w[j - 1];
      // 0x96 is the truth table of a three-way XOR: its bits 1, 2, 4 and 7 are set, the indices
      // with an odd number of ones.
      const __m512i s0 = _mm512_ternarylogic_epi64(_mm512_ror_epi64(w15, 1), _mm512_ror_epi64(w15, 8),
                                                   _mm512_srli_epi64(w15, 7), 0x96);
      const __m512i s1 = _mm512_ternarylogic_epi64(_mm512_ror_epi64(w2, 19), _mm512_ror_epi64(w2, 61),
                                                   _mm512_srli_epi64(w2, 6), 0x96);
      w[j] = _mm512_add_epi64(_mm512_add_epi64(w[j - 8], s0), _mm512_add_epi64(w7, s1));
    }
    const __m512i pair = _mm512_zextsi128_si512(
        _mm_load_si128(reinterpret_cast<const __m128i*>(&kSha512RoundConstants[2 * j])));
    // Selector 0 copies the lowest 128-bit lane into all four, giving each block the same two
    // constants.
    const __m512i k = _mm512_shuffle_i64x2(pair, pair, 0);
    out[j] = _mm512_add_epi64(w[j], k);
  }
}
#pragma GCC diagnostic pop

// Handles groups of four and leaves up to three blocks undone; compress passes those on.
__attribute__((target("avx512f,avx512bw,bmi2"))) void compress_avx512(std::array<uint64_t, 8>& state,
                                                                     const uint8_t* data, size_t blocks) {
  __m512i wk[40];
  const uint64_t* words = reinterpret_cast<const uint64_t*>(wk);
  for (; blocks >= 4; blocks -= 4, data += 512) {
    schedule_quad_avx512(data, wk);
    // The schedules were made side by side, but the rounds must go in message order because each
    // block starts from the state the last one left. Lanes are two words wide, hence the offset 2
    // * block.
    for (int block = 0; block < 4; ++block) rounds_bmi2<8>(state, words + 2 * block);
  }
}

__attribute__((target("avx2,bmi2"))) void compress_avx2(std::array<uint64_t, 8>& state, const uint8_t* data,
                                                       size_t blocks) {
  __m256i wk[40];
  const uint64_t* words = reinterpret_cast<const uint64_t*>(wk);
  for (; blocks >= 2; blocks -= 2, data += 256) {
    schedule_pair_avx2(data, data + 128, wk);
    rounds_bmi2<4>(state, words);
    rounds_bmi2<4>(state, words + 2);
  }
  if (blocks == 1) {
    // A lone last block is given for both lanes, so nothing past the end of the data is read. Only
    // the low lane's sums are used.
    schedule_pair_avx2(data, data, wk);
    rounds_bmi2<4>(state, words);
  }
}

void compress(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks) {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  // Builds on the avx2 flag because compress_avx512 also needs BMI2, and because the blocks it
  // leaves over go to compress_avx2.
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (avx512 && blocks >= 4) {
    compress_avx512(state, data, blocks);
    // compress_avx512 took its arguments by value, so the position is advanced here. Of 11 blocks
    // it does 8; data moves on by 1024 bytes, and the remaining 3 go to compress_avx2 as a pair
    // and a single.
    data += (blocks & ~size_t{3}) * 128, blocks &= 3;
  }
  if (avx2) compress_avx2(state, data, blocks);
  else compress_portable(state, data, blocks);
}

}  // namespace

void sha512_blocks(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks) { compress(state, data, blocks); }

void sha512_pad(std::array<uint64_t, 8>& state, const uint8_t* rest, size_t rest_size, uint64_t length) {
  uint8_t tail[256] = {};
  // An empty rest may come with a null pointer, which memcpy must not be given even for zero
  // bytes. rest_size must be below 128.
  if (rest_size) std::memcpy(tail, rest, rest_size);
  tail[rest_size] = 0x80;
  // The 0x80 byte and the 16-byte length need 17 bytes. A rest of 111 fills one block exactly; 112
  // needs a second.
  const size_t tail_size = rest_size < 112 ? 128 : 256;
  // The length in bits is length times 8 in 128 bits: the three bits that the left shift pushes
  // out of low are kept in high.
  const uint64_t high = length >> 61, low = length << 3;
  for (int i = 0; i < 8; ++i) {
    tail[tail_size - 1 - i] = static_cast<uint8_t>(low >> (8 * i));
    tail[tail_size - 9 - i] = static_cast<uint8_t>(high >> (8 * i));
  }
  compress(state, tail, tail_size / 128);
}

// Only the initial state tells SHA-384 from SHA-512 here. The full eight words are returned, so
// cutting SHA-384 down to six is left to the caller.
std::array<uint64_t, 8> sha512_core(const std::array<uint64_t, 8>& initial, ByteView message) {
  std::array<uint64_t, 8> state = initial;
  const size_t whole = message.size() / 128;
  compress(state, message.data(), whole);
  sha512_pad(state, message.data() + whole * 128, message.size() - whole * 128, message.size());
  return state;
}

}  // namespace security
