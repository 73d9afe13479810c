#pragma once
// The argument rules every WebGL native applies before it touches the
// context table: the context id of `this`, integer and float conversions by
// fixed saturating rules, and byte sources read without copying.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "js/buffers.h"
#include "js/value.h"
#include "js/webgl.h"

namespace js {

inline const Value& webgl_arg(const Value* args, size_t argc, size_t i) {
  static const Value kUndefinedArgument;
  return i < argc ? args[i] : kUndefinedArgument;
}

// ToNumber; NaN gives 0; clamped to [lo, hi]; truncated toward zero.
inline double webgl_saturate(double d, double lo, double hi) {
  if (d != d) return 0;
  return std::trunc(d < lo ? lo : d > hi ? hi : d);
}
inline uint32_t webgl_u32(const Value& v) { return static_cast<uint32_t>(webgl_saturate(v.to_number(), 0, 4294967295.0)); }
inline int32_t webgl_i32(const Value& v) {
  return static_cast<int32_t>(webgl_saturate(v.to_number(), -2147483648.0, 2147483647.0));
}
// The size rule of the byte buffers: NaN and negatives 0, saturating at 2^64 - 1.
inline uint64_t webgl_u64(const Value& v) { return value_to_size(v); }
// Rounded to the nearest float, not clamped: past the float range is an
// infinity (the halfway point above the largest float rounds up), NaN stays NaN.
inline float webgl_f32(const Value& v) {
  const double d = v.to_number();
  constexpr double kFloatOverflow = 3.4028235677973366e38;
  if (d >= kFloatOverflow) return INFINITY;
  if (d <= -kFloatOverflow) return -INFINITY;
  if (d > 3.4028234663852886e38) return 3.4028234663852886e38f;
  if (d < -3.4028234663852886e38) return -3.4028234663852886e38f;
  return static_cast<float>(d);
}

// The context id of a receiver: ToNumber of its "__glid", then the u32 rule.
uint32_t webgl_context_id(const Value& self);

// The bytes a value has by the bytes rule (the window of a typed array, all
// of an ArrayBuffer's or a DataView's buffer), held alive, not copied.
struct WebglByteSource {
  Rc<ByteBuffer> buffer;
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  std::vector<uint8_t> copy() const { return std::vector<uint8_t>(data, data + size); }
};
std::optional<WebglByteSource> webgl_byte_source(const Value& v);

// The picture the thread's element-image lookup gives for an element, if any.
std::optional<WebglElementImage> webgl_element_image(const Value& element);

}  // namespace js
