#pragma once
// Pixel comparison of two canvases for the GPU tests: the largest channel
// difference (with where it is) and the mean one.
#include <cstdlib>
#include <string>
#include <vector>

#include "paint/canvas.h"

namespace gpu {

struct Difference {
  int max = 0;
  double mean = 0;
  std::string where;
};

inline Difference compare(const paint::Canvas& a, const paint::Canvas& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
    d.max = 256;
    return d;
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int diff = std::abs(int{a.pixels[i]} - int{b.pixels[i]});
    sum += diff;
    if (diff > d.max) {
      d.max = diff;
      const size_t px = i / 4;
      d.where = "(" + std::to_string(px % a.width) + ", " + std::to_string(px / a.width) + ") channel " +
                std::to_string(i % 4) + ": " + std::to_string(a.pixels[i]) + " vs " + std::to_string(b.pixels[i]);
    }
  }
  d.mean = static_cast<double>(sum) / static_cast<double>(a.pixels.size());
  return d;
}

inline std::vector<uint8_t> pixel(const paint::Canvas& c, uint32_t x, uint32_t y) {
  const size_t at = c.byte_offset(x, y);
  return {c.pixels.begin() + at, c.pixels.begin() + at + 4};
}

}  // namespace gpu
