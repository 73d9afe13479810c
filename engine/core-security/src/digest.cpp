// Digest selection by algorithm (FIPS 180-4 §5.3.4, §5.3.5 initial values).
#include <algorithm>
#include <bit>
#include <cstring>

#include "security/digest.h"
#include "security/hasher.h"
#include "sha2_blocks.h"

namespace security {

// Computes SHA-2 digests either in one call or piece by piece, and converts bytes to and from hex.
// A Hasher takes any number of update calls and then one finish, carrying the chaining state, the
// total length and an incomplete block from call to call. SHA-384 and SHA-512 share the same core
// and differ in these initial values and in how many state words are output.
const std::array<uint64_t, 8> kSha384Initial = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4,
};
const std::array<uint64_t, 8> kSha512Initial = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

namespace {

// Writes the first `words` state words with the high byte first; 6 words give the 48 bytes of
// SHA-384 and 8 give the 64 of SHA-512.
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

// From here on, a block size of 64 also tells update and finish to use the 32-bit state instead of
// the 64-bit one.
Hasher::Hasher(HashAlgorithm algorithm)
    : algorithm_(algorithm), block_size_(algorithm == HashAlgorithm::Sha256 ? 64 : 128) {
  if (algorithm == HashAlgorithm::Sha256) std::memcpy(state256_.data(), kSha256Initial, sizeof kSha256Initial);
  else state512_ = algorithm == HashAlgorithm::Sha384 ? kSha384Initial : kSha512Initial;
}

// Between calls the buffer holds less than one block. With 64-byte blocks, 50 bytes buffered and
// 100 arriving, 14 complete the buffered block, 64 are compressed directly and 22 are kept.
void Hasher::update(ByteView bytes) {
  // An empty piece may carry no pointer at all, which memcpy must not see.
  if (bytes.empty()) return;
  length_ += bytes.size();
  auto compress = [this](const uint8_t* data, size_t blocks) {
    if (block_size_ == 64) sha256_blocks(state256_.data(), data, blocks);
    else sha512_blocks(state512_, data, blocks);
  };
  if (buffered_ > 0) {
    const size_t take = std::min(block_size_ - buffered_, bytes.size());
    std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
    buffered_ += take, bytes.remove_prefix(take);
    // The piece is used up here; going on would reset `buffered_` and lose the bytes gathered so
    // far.
    if (buffered_ < block_size_) return;
    compress(buffer_.data(), 1);
    buffered_ = 0;
  }
  // Whole blocks straight from the caller's bytes.
  const size_t whole = bytes.size() / block_size_;
  compress(bytes.data(), whole);
  bytes.remove_prefix(whole * block_size_);
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  buffered_ = bytes.size();
}

// Pads into the running state and resets nothing, so the object is spent afterwards: a second
// finish or a later update would not give a valid digest.
Bytes Hasher::finish() {
  if (block_size_ == 64) {
    sha256_pad(state256_.data(), buffer_.data(), buffered_, length_, sha256_blocks);
    Bytes out(32);
    for (int i = 0; i < 8; ++i) {
      const uint32_t be = std::byteswap(state256_[i]);
      std::memcpy(out.data() + 4 * i, &be, 4);
    }
    return out;
  }
  sha512_pad(state512_, buffer_.data(), buffered_, length_);
  return big_endian_words(state512_, algorithm_ == HashAlgorithm::Sha384 ? 6 : 8);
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

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Odd lengths and non-hex characters give nullopt, while empty text gives an empty result. Both
// digits are tested before they are joined, as -1 marks a bad one; "fF" gives 15 << 4 | 15 = 255.
std::optional<Bytes> hex_decode(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int high = hex_digit_value(text[2 * i]), low = hex_digit_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return out;
}

}  // namespace security
