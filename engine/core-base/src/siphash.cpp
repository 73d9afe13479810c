/*
 * Hashes a byte stream under a 128-bit key with SipHash-1-3: one round for each 8-byte word and
 * three to finish. Bytes short of a full word wait in tail_ for the next write.
 */
#include "base/siphash.h"

#include <bit>
#include <cstring>

namespace base {

namespace {

inline void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

SipHasher13::SipHasher13(uint64_t k0, uint64_t k1)
    : v0_(0x736f6d6570736575ULL ^ k0),
      v1_(0x646f72616e646f6dULL ^ k1),
      v2_(0x6c7967656e657261ULL ^ k0),
      v3_(0x7465646279746573ULL ^ k1) {}

void SipHasher13::compress(uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void SipHasher13::write(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  length_ += n;
  // Tops up the word left by the previous write before whole words are read directly.
  while (tail_len_ != 0 && n != 0) {
    tail_ |= static_cast<uint64_t>(*p++) << (8 * tail_len_);
    --n;
    if (++tail_len_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
  }
  if (tail_len_ != 0) return;  // everything went into the pending word
  while (n >= 8) {
    uint64_t m;
    // memcpy because p may be unaligned.
    std::memcpy(&m, p, 8);
    compress(m);
    p += 8;
    n -= 8;
  }
  for (size_t i = 0; i < n; ++i) tail_ |= static_cast<uint64_t>(p[i]) << (8 * i);
  tail_len_ = n;
}

// Works on copies of the state, so more can be written afterwards.
uint64_t SipHasher13::finish() const {
  uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // At most 7 bytes are pending, which leaves the top byte free for the length modulo 256: 300
  // bytes store 44.
  const uint64_t last = tail_ | (length_ << 56);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace base
