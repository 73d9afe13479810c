#pragma once
// SipHash-1-3 (Aumasson and Bernstein) over a stream of bytes: one compression
// round per 8-byte word and three finalisation rounds, with a caller's key.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

class SipHasher13 {
 public:
  SipHasher13(uint64_t k0, uint64_t k1);
  void write(const void* data, size_t size);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  // The hash of everything written so far; the hasher is left unchanged.
  uint64_t finish() const;

 private:
  void compress(uint64_t m);
  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;  // the pending bytes, little-endian
  size_t tail_len_ = 0;
  uint64_t length_ = 0;
};

}  // namespace base
