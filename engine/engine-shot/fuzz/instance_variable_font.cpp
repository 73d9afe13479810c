// Instances arbitrary bytes as a variable font at wght 700: must give an
// instance or none, never read outside the bytes or run without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "paint/font_face.h"
#include "shot/varfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const shot::AxisRequest request{"wght", 700};
  auto instance = shot::instance_variable_font({data, size}, std::span(&request, 1));
  if (instance && instance->size() > size + shot::kMaxInstanceGlyfBytes + (size_t{1} << 20) * 2) std::abort();
  (void)shot::read_tracking({data, size});
  return 0;
}
