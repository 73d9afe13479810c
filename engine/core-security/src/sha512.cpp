// SHA-384 and SHA-512 compression, FIPS 180-4 §6.4 and §6.5. Whole blocks are
// compressed straight from the message; only the tail is padded locally.
#include <bit>
#include <cstring>

#include "security/digest.h"
#include "sha2_blocks.h"
#include "sha2_rounds.h"

namespace security {

namespace {

// FIPS 180-4 §4.2.3.
constexpr uint64_t kSha512RoundConstants[80] = {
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

uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return std::byteswap(v);
}

void compress_portable(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks) {
  constexpr Sha2Shifts kShifts{{1, 8, 7}, {19, 61, 6}, {28, 34, 39}, {14, 18, 41}};
  for (; blocks > 0; --blocks, data += 128) {
    uint64_t block[16];
    for (int t = 0; t < 16; ++t) block[t] = load_be64(data + 8 * t);
    sha2_compress<uint64_t, 80, kShifts>(state.data(), block, kSha512RoundConstants);
  }
}

// The same rounds where the CPU has BMI2: its rotate leaves its source intact,
// which saves a move in every Σ and σ.
__attribute__((target("bmi2"), flatten)) void compress_bmi2(std::array<uint64_t, 8>& state, const uint8_t* data,
                                                           size_t blocks) {
  compress_portable(state, data, blocks);
}

void compress(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks) {
  static const bool bmi2 = __builtin_cpu_supports("bmi2");
  if (bmi2) compress_bmi2(state, data, blocks);
  else compress_portable(state, data, blocks);
}

}  // namespace

void sha512_blocks(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks) { compress(state, data, blocks); }

void sha512_pad(std::array<uint64_t, 8>& state, const uint8_t* rest, size_t rest_size, uint64_t length) {
  uint8_t tail[256] = {};
  if (rest_size) std::memcpy(tail, rest, rest_size);
  tail[rest_size] = 0x80;
  const size_t tail_size = rest_size < 112 ? 128 : 256;
  const uint64_t high = length >> 61, low = length << 3;
  for (int i = 0; i < 8; ++i) {
    tail[tail_size - 1 - i] = static_cast<uint8_t>(low >> (8 * i));
    tail[tail_size - 9 - i] = static_cast<uint8_t>(high >> (8 * i));
  }
  compress(state, tail, tail_size / 128);
}

std::array<uint64_t, 8> sha512_core(const std::array<uint64_t, 8>& initial, ByteView message) {
  std::array<uint64_t, 8> state = initial;
  const size_t whole = message.size() / 128;
  compress(state, message.data(), whole);
  sha512_pad(state, message.data() + whole * 128, message.size() - whole * 128, message.size());
  return state;
}

}  // namespace security
