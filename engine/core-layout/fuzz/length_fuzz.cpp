// Arbitrary text through the length, calc() and font-size evaluators.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout/length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)layout::eval_length(text, 16, 100);
  (void)layout::eval_calc(text, 10, 500);
  (void)layout::length_px(text, 16);
  (void)layout::dimension_px(text, 16);
  return 0;
}
