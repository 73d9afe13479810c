// Arbitrary text through the canvas colour reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout/css_color.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)layout::parse_css_color(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
