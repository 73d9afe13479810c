// Digest selection by algorithm (FIPS 180-4 §5.3.4, §5.3.5 initial values).
#include <bit>
#include <cstring>

#include "security/digest.h"

namespace security {

namespace {

constexpr std::array<uint64_t, 8> kSha384Initial = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4,
};
constexpr std::array<uint64_t, 8> kSha512Initial = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

Bytes big_endian_words(const std::array<uint64_t, 8>& state, size_t words) {
  Bytes out(words * 8);
  for (size_t i = 0; i < words; ++i) {
    uint64_t be = std::byteswap(state[i]);
    std::memcpy(out.data() + 8 * i, &be, 8);
  }
  return out;
}

}  // namespace

size_t digest_size(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::Sha256: return 32;
    case HashAlgorithm::Sha384: return 48;
    default: return 64;
  }
}

Bytes digest(HashAlgorithm algorithm, ByteView message) {
  switch (algorithm) {
    case HashAlgorithm::Sha256: {
      std::array<uint8_t, 32> d = sha256(message);
      return Bytes(d.begin(), d.end());
    }
    case HashAlgorithm::Sha384:
      return big_endian_words(sha512_core(kSha384Initial, message), 6);
    default:
      return big_endian_words(sha512_core(kSha512Initial, message), 8);
  }
}

std::string hex_encode(ByteView bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace security
