#pragma once
// A set of name hashes with false positives and no false negatives: the
// keys of an element's ancestors, or of its earlier siblings.
#include <array>
#include <cstdint>

namespace css {

// 512 bits of hashes (two bits per hash).
struct AncestorFilter {
  std::array<uint64_t, 8> words{};
  void add(uint64_t h) {
    words[(h >> 6) % 8] |= uint64_t{1} << (h % 64);
    words[(h >> 38) % 8] |= uint64_t{1} << ((h >> 32) % 64);
  }
  bool contains(uint64_t h) const {
    return (words[(h >> 6) % 8] >> (h % 64) & 1) && (words[(h >> 38) % 8] >> ((h >> 32) % 64) & 1);
  }
};

}  // namespace css
