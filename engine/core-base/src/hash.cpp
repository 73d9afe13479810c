#include "base/hash.h"

#include <random>

namespace base {

uint64_t fx_hash_bytes(std::string_view s, uint64_t h) {
  const char* p = s.data();
  size_t n = s.size();
  // The length goes in first: a tail word alone cannot tell "a" from "a\0".
  h = fx_add(h, n);
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = fx_add(h, w);
    p += 8;
    n -= 8;
  }
  if (n >= 4) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    h = fx_add(h, w);
    p += 4;
    n -= 4;
  }
  if (n >= 2) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    h = fx_add(h, w);
    p += 2;
    n -= 2;
  }
  if (n >= 1) h = fx_add(h, static_cast<unsigned char>(*p));
  return fx_add(h, 0xff);
}

namespace {

struct SipKey {
  uint64_t k0, k1;
};

const SipKey& process_key() {
  static const SipKey key = [] {
    std::random_device rd;
    auto word = [&] { return (static_cast<uint64_t>(rd()) << 32) ^ rd(); };
    return SipKey{word(), word()};
  }();
  return key;
}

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

// SipHash-1-3 (Aumasson and Bernstein), one compression and three finalisation rounds.
uint64_t siphash13(const unsigned char* p, size_t n) {
  const SipKey& key = process_key();
  uint64_t v0 = 0x736f6d6570736575ULL ^ key.k0;
  uint64_t v1 = 0x646f72616e646f6dULL ^ key.k1;
  uint64_t v2 = 0x6c7967656e657261ULL ^ key.k0;
  uint64_t v3 = 0x7465646279746573ULL ^ key.k1;
  const uint64_t b = static_cast<uint64_t>(n) << 56;
  size_t full = n & ~size_t{7};
  for (size_t i = 0; i < full; i += 8) {
    uint64_t m;
    std::memcpy(&m, p + i, 8);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  uint64_t last = b;
  for (size_t i = 0; i < (n & 7); ++i) last |= static_cast<uint64_t>(p[full + i]) << (8 * i);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

uint64_t keyed_hash_bytes(std::string_view s) {
  return siphash13(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

uint64_t keyed_hash_u64(uint64_t value) {
  unsigned char bytes[8];
  std::memcpy(bytes, &value, 8);
  return siphash13(bytes, 8);
}

}  // namespace base
