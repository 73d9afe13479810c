// ImageData objects (HTML §4.12.5.1.16): width, height, the colour space and
// a Uint8ClampedArray of four bytes per pixel, rows top down, all zero. The
// byte count is checked before anything is allocated: it never wraps.
#include <vector>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"

namespace js {

Completion make_image_data(uint64_t width, uint64_t height) {
  // width × height × 4 ≤ the bound, without forming a product that wraps.
  const uint64_t max_pixels = kMaxImageDataBytes / 4;
  if (width != 0 && height > max_pixels / width) return throw_error("RangeError: image data too large");
  const uint64_t bytes = width * height * 4;
  const uint64_t buffer = new_array_buffer(std::vector<uint8_t>(static_cast<size_t>(bytes)));
  return Completion::normal(Value::object_from_pairs(
      {{"width", Value::number(static_cast<double>(width))},
       {"height", Value::number(static_cast<double>(height))},
       {"colorSpace", Value::from_str("srgb")},
       {"data", make_typed_array(TypedArrayKind::Uint8Clamped, buffer, 0, bytes)}}));
}

}  // namespace js
