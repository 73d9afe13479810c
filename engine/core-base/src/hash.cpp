/*
 * Implements the two hash families: an unkeyed fast hash, and SipHash under a key drawn once per
 * process. Keyed results differ between processes, so they must not be stored or compared across
 * runs.
 */
#include "base/hash.h"

#include "base/siphash.h"

#include <random>

namespace base {

uint64_t fx_hash_bytes(std::string_view s, uint64_t h) {
  const char* p = s.data();
  size_t n = s.size();
  // The length goes in first: a tail word alone cannot tell "a" from "a\0".
  h = fx_add(h, n);
  // Eleven bytes go in as 8, then 2, then 1. memcpy allows unaligned input; the words take the
  // machine's byte order.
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
  // A function-local static is initialised once even when threads race, so all keyed hashes share
  // one key.
  static const SipKey key = [] {
    std::random_device rd;
    // random_device yields 32-bit values, so two make a word.
    auto word = [&] { return (static_cast<uint64_t>(rd()) << 32) ^ rd(); };
    return SipKey{word(), word()};
  }();
  return key;
}

uint64_t siphash13(const unsigned char* p, size_t n) {
  const SipKey& key = process_key();
  SipHasher13 hasher(key.k0, key.k1);
  hasher.write(p, n);
  return hasher.finish();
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
