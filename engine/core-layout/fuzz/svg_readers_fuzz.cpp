// Arbitrary text through the SVG path, colour and number-list readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout/svg_color.h"
#include "layout/svg_readers.h"
#include "layout/svg_shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)layout::parse_svg_path(text);
  (void)layout::parse_svg_color(text, layout::pack_rgba(1, 2, 3, 4));
  (void)layout::number_pairs(layout::parse_number_list(text));
  return 0;
}
