#pragma once
// The argument rules every WebGL native applies before it touches the
// context table: the context id of `this`, integer and float conversions by
// fixed saturating rules, and byte sources read without copying.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "js/buffers.h"
#include "js/value.h"
#include "js/webgl.h"

namespace js {

inline const Value& webgl_arg(const Value* args, size_t argc, size_t i) {
  static const Value kUndefinedArgument;
  return i < argc ? args[i] : kUndefinedArgument;
}

inline Completion webgl_undefined() { return Completion::normal(Value()); }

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

// Natives that convert arguments by the u32 rule and run one operation on
// the context of `this`: one argument (at position I), two (at I and J), or
// none with the new handle as the answer (0 without a context).
template <void (*Op)(uint32_t, uint32_t), size_t I = 0>
Completion webgl_u32_native(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  Op(id, webgl_u32(webgl_arg(args, argc, I)));
  return Completion::normal(Value());
}
template <void (*Op)(uint32_t, uint32_t, uint32_t), size_t I = 0, size_t J = 1>
Completion webgl_u32_pair_native(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t a = webgl_u32(webgl_arg(args, argc, I)), b = webgl_u32(webgl_arg(args, argc, J));
  Op(id, a, b);
  return Completion::normal(Value());
}
template <std::optional<uint32_t> (*Create)(uint32_t)>
Completion webgl_create_native(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::number(Create(webgl_context_id(self)).value_or(0)));
}

// The picture the thread's element-image lookup gives for an element, if any.
std::optional<WebglElementImage> webgl_element_image(const Value& element);

}  // namespace js
