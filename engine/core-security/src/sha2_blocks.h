#pragma once
// The SHA-2 compression over whole blocks and the final padding (FIPS 180-4
// §5.1.1, §5.1.2), shared by the one-shot digests and the streaming hasher.
#include <array>
#include <cstddef>
#include <cstdint>

namespace security {

// 64-byte blocks; the CPU's SHA extensions where it has them.
void sha256_blocks(uint32_t state[8], const uint8_t* data, size_t blocks);
// 128-byte blocks.
void sha512_blocks(std::array<uint64_t, 8>& state, const uint8_t* data, size_t blocks);

extern const uint32_t kSha256Initial[8];
extern const std::array<uint64_t, 8> kSha384Initial;
extern const std::array<uint64_t, 8> kSha512Initial;

// Compresses the last `rest` (< 64) bytes of a message of `length` bytes
// with its padding: 0x80, zeros to 56 mod 64, the bit length big-endian.
// SHA-1 pads the same way over its five-word state.
template <typename Blocks>
void sha256_pad(uint32_t state[], const uint8_t* rest, size_t rest_size, uint64_t length, Blocks blocks) {
  uint8_t tail[128] = {};
  for (size_t i = 0; i < rest_size; ++i) tail[i] = rest[i];
  tail[rest_size] = 0x80;
  const size_t tail_size = rest_size < 56 ? 64 : 128;
  const uint64_t bits = length * 8;
  for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  blocks(state, tail, tail_size / 64);
}

// The same for SHA-384/512: zeros to 112 mod 128 and a 128-bit bit length.
void sha512_pad(std::array<uint64_t, 8>& state, const uint8_t* rest, size_t rest_size, uint64_t length);

}  // namespace security
