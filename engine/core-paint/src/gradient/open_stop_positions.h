#pragma once
// Stop positions left out in a gradient: the first becomes 0, the last 1,
// and each run between two given positions is spread evenly (CSS Images 3
// §3.5.1 colour stop fixup, without the sorting step).
#include <cstddef>
#include <optional>
#include <vector>

namespace paint {

inline void fill_open_stop_positions(std::vector<std::optional<float>>& pos) {
  if (pos.empty()) return;
  if (!pos.front()) pos.front() = 0.0f;
  if (!pos.back()) pos.back() = 1.0f;
  for (std::size_t i = 0; i + 1 < pos.size();) {
    std::size_t k = i + 1;
    while (!pos[k]) ++k;
    const float a = *pos[i], b = *pos[k];
    for (std::size_t m = i + 1; m < k; ++m) {
      pos[m] = a + static_cast<float>(m - i) * (b - a) / static_cast<float>(k - i);
    }
    i = k;
  }
}

}  // namespace paint
