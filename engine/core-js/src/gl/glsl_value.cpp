// GLSL values and their views: component count, widening to four lanes,
// truth and the saturating float-to-int conversion.
#include <algorithm>
#include <cmath>

#include "js/glsl.h"

namespace js {

std::vector<GlslValue>* GlslElements::clone(const std::vector<GlslValue>& list) {
  return new std::vector<GlslValue>(list);
}

void GlslElements::release(std::vector<GlslValue>* list) { delete list; }

// Leaves this holder with its own copy of the other's elements, never a shared vector. When both
// sides have a list, the vector is assigned in place, so its storage can be reused; a null source
// frees ours and leaves null.
void GlslElements::copy_from(const GlslElements& other) {
  if (!other.list_) {
    release(list_);
    list_ = nullptr;
  } else if (list_) {
    *list_ = *other.list_;
  } else {
    list_ = clone(*other.list_);
  }
}

// Creates the list even for n = 0, so an empty list is distinct from no list.
void GlslElements::assign(size_t n, const GlslValue& v) {
  if (!list_) list_ = new std::vector<GlslValue>();
  list_->assign(n, v);
}

GlslValue GlslValue::of_int(int32_t v) {
  GlslValue r;
  r.kind = GlslKind::Int;
  r.i = v;
  return r;
}

GlslValue GlslValue::of_bool(bool v) {
  GlslValue r;
  r.kind = GlslKind::Bool;
  r.b = v;
  return r;
}

GlslValue GlslValue::mat(uint8_t dim, std::span<const float> elements) {
  GlslValue r;
  r.clear_matrix(dim);
  // Elements after the sixteenth are dropped, and places the span does not reach keep what
  // clear_matrix left.
  for (size_t i = 0; i < elements.size() && i < 16; ++i) r.f[i] = elements[i];
  return r;
}

GlslValue GlslValue::zero_of(GlslType type) {
  switch (type) {
    case GlslType::Bool: return of_bool(false);
    // A sampler is held as an int, so its zero is the int 0.
    case GlslType::Int: case GlslType::Sampler2D: return of_int(0);
    case GlslType::Mat2: case GlslType::Mat3: case GlslType::Mat4: {
      GlslValue r;
      r.clear_matrix(glsl_type_components(type));
      return r;
    }
    default: break;
  }
  uint8_t n = glsl_type_components(type);
  if (n == 1) return of_float(0.0f);
  return vec({0, 0, 0, 0}, n);
}

uint32_t glsl_component_count(const GlslValue& v) {
  switch (v.kind) {
    case GlslKind::Vec: case GlslKind::Mat: return v.count;
    // The count saturates: an array of 300 elements reports 255.
    case GlslKind::Array: return static_cast<uint32_t>(std::min<size_t>(v.elems.size(), 255));
    default: return 1;
  }
}

std::array<float, 4> glsl_other_value_to_vec4(const GlslValue& v) {
  switch (v.kind) {
    case GlslKind::Float: return {v.f[0], v.f[0], v.f[0], v.f[0]};
    case GlslKind::Vec: return {v.f[0], v.f[1], v.f[2], v.f[3]};
    case GlslKind::Mat: {
      // Elements past dim x dim do not exist and read as 0.0.
      size_t n = static_cast<size_t>(v.count) * v.count;
      std::array<float, 4> r{};
      for (size_t i = 0; i < 4 && i < n; ++i) r[i] = v.f[i];
      return r;
    }
    case GlslKind::Int: {
      float x = static_cast<float>(v.i);
      return {x, x, x, x};
    }
    case GlslKind::Bool: {
      float x = v.b ? 1.0f : 0.0f;
      return {x, x, x, x};
    }
    // An array reads as its first element, however deeply nested; an empty one gives four zeros.
    case GlslKind::Array: return v.elems.empty() ? std::array<float, 4>{} : glsl_value_to_vec4(v.elems[0]);
  }
  return {};
}

bool glsl_truthy(const GlslValue& v) {
  if (v.kind == GlslKind::Int) return v.i != 0;
  if (v.kind == GlslKind::Bool) return v.b;
  // Only the first lane decides here: (0, 1, 0, 0) is false, while a NaN there is true, since NaN
  // != 0.
  return glsl_value_to_vec4(v)[0] != 0.0f;
}

int32_t glsl_float_to_int(float f) {
  // NaN must go first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(f)) return 0;
  // As a float this bound rounds up to 2147483648, so the largest value that gets to the cast is
  // 2147483520, which fits.
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

}  // namespace js
