// Arbitrary text through both transform-list readers, and stops with a line
// length from the same bytes through the repeating-stop tiling.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "layout/transform.h"
#include "paint/gradient_stops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto m = layout::transform_to_matrix3d(text, 16, 200, 100)) (void)layout::transform_about_origin(*m, 1, 2, 3);
  (void)layout::transform_to_matrix(text, 16, 200, 100);

  if (size < 4) return 0;
  float line = 0;
  std::memcpy(&line, data, 4);
  std::vector<paint::StopSpec> stops;
  // Five bytes a stop: the kind, then the value's bits; at most 64 stops.
  for (size_t at = 4; at + 5 <= size && stops.size() < 64; at += 5) {
    paint::StopSpec s;
    s.kind = static_cast<paint::StopKind>(data[at] % 3);
    std::memcpy(&s.value, data + at + 1, 4);
    s.color = {data[at], data[at + 1], data[at + 2], data[at + 3]};
    stops.push_back(s);
  }
  (void)paint::repeat_gradient_stops(stops, line);
  return 0;
}
