// Reads a display list in its text form and rasterises it into a small canvas
// and into a band: huge, NaN and infinite geometry must return promptly.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "paint/display_list_text.h"
#include "paint/rasterize.h"

namespace {
// Text items are drawn with DejaVu Sans when the machine has it.
const std::vector<paint::FontFace>& fuzz_faces() {
  static const std::vector<paint::FontFace> faces = [] {
    std::vector<paint::FontFace> v;
    if (auto f = paint::FontFace::from_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) v.push_back(std::move(*f));
    return v;
  }();
  return faces;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto list = paint::parse_display_list(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) return 0;
  paint::rasterize(*list, 64, 64, fuzz_faces());
  paint::rasterize_band(*list, 64, 32.5f, 64, fuzz_faces());
  paint::rasterize_subset(*list, -7.25f, 3, 64, 64, fuzz_faces());
  return 0;
}
