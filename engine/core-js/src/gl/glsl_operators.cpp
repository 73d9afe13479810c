// The GLSL operators on evaluated values: comparisons on the leading floats,
// logical operators by truth, the two matrix products and component-wise
// arithmetic in 32-bit floats on at most four lanes.
#include <algorithm>
#include <cmath>

#include "glsl_internal.h"

namespace js {

namespace {

// Evaluates GLSL operators on values that are already computed, so neither && nor || can skip its
// right side here. glsl_binary_op looks up an operator's text and passes the code to
// glsl_apply_binop, which settles logic and comparisons itself, runs the matrix products in their
// own loops and leaves the rest to arithmetic. An unknown operator is caught at the text lookup;
// the code form has no error result. The tolerance serves == and != alone, and at 1e-9 it merges
// neighbouring floats only below about 0.0156.
constexpr float kEqualityTolerance = 1e-9f;

// Whatever isn't Add, Sub or Mul divides, so logic and comparisons must be settled before a code
// gets here.
float lane_op(GlslBinOp op, float a, float b) {
  switch (op) {
    case GlslBinOp::Add: return a + b;
    case GlslBinOp::Sub: return a - b;
    case GlslBinOp::Mul: return a * b;
    default: return a / b;
  }
}

GlslValue arithmetic(GlslBinOp op, const GlslValue& lhs, const GlslValue& rhs) {
  // The common shapes first: two floats, and vectors with vectors of their
  // count or with floats; they give what the general rule below gives.
  if (lhs.kind == GlslKind::Float && rhs.kind == GlslKind::Float)
    return GlslValue::of_float(lane_op(op, lhs.f[0], rhs.f[0]));
  // A Vec of count 1 isn't taken here, because the general rule below turns a one-lane result into
  // a Float, not a Vec.
  if (lhs.kind == GlslKind::Vec && lhs.count >= 2 && lhs.count <= 4 &&
      ((rhs.kind == GlslKind::Vec && rhs.count == lhs.count) || rhs.kind == GlslKind::Float)) {
    GlslValue r;
    r.kind = GlslKind::Vec;
    r.count = lhs.count;
    bool scalar = rhs.kind == GlslKind::Float;
    for (uint32_t i = 0; i < lhs.count; ++i) r.f[i] = lane_op(op, lhs.f[i], scalar ? rhs.f[0] : rhs.f[i]);
    return r;
  }
  if (lhs.kind == GlslKind::Float && rhs.kind == GlslKind::Vec && rhs.count >= 2 && rhs.count <= 4) {
    GlslValue r;
    r.kind = GlslKind::Vec;
    r.count = rhs.count;
    for (uint32_t i = 0; i < rhs.count; ++i) r.f[i] = lane_op(op, lhs.f[0], rhs.f[i]);
    return r;
  }
  uint32_t cl = glsl_component_count(lhs), cr = glsl_component_count(rhs);
  uint32_t n = std::max(cl, cr);
  if (n == 0) return GlslValue::vec({0, 0, 0, 0}, 0);
  std::array<float, 4> l = glsl_value_to_vec4(lhs), r = glsl_value_to_vec4(rhs);
  // Lanes past the fourth do not exist: a count over four computes four.
  uint32_t lanes = std::min<uint32_t>(n, 4);
  std::array<float, 4> out{};
  // A side whose component count is 1 is repeated in each lane, so 2 * (1, 2, 3) gives (2, 4, 6).
  for (uint32_t i = 0; i < lanes; ++i) {
    out[i] = lane_op(op, cl == 1 ? l[0] : l[i], cr == 1 ? r[0] : r[i]);
  }
  if (n == 1) {
    // An Int comes out only when both sides are Int. The operation itself ran in floats, so 7 / 2
    // reaches glsl_float_to_int as 3.5.
    if (lhs.kind == GlslKind::Int && rhs.kind == GlslKind::Int) return GlslValue::of_int(glsl_float_to_int(out[0]));
    return GlslValue::of_float(out[0]);
  }
  return GlslValue::vec(out, static_cast<uint8_t>(lanes));
}

}  // namespace

std::optional<GlslBinOp> glsl_binop_from_text(std::string_view op) {
  static constexpr std::pair<std::string_view, GlslBinOp> kOps[] = {
      {"||", GlslBinOp::Or}, {"&&", GlslBinOp::And}, {"==", GlslBinOp::Eq}, {"!=", GlslBinOp::Ne},
      {"<", GlslBinOp::Lt},  {">", GlslBinOp::Gt},   {"<=", GlslBinOp::Le}, {">=", GlslBinOp::Ge},
      {"+", GlslBinOp::Add}, {"-", GlslBinOp::Sub},  {"*", GlslBinOp::Mul}, {"/", GlslBinOp::Div},
  };
  for (const auto& [text, code] : kOps)
    if (text == op) return code;
  return std::nullopt;
}

// Multiplies column-major n by n matrices packed with stride n, not 4: column i, row j sits at i *
// n + j. Both spans need at least n * n floats. With n = 2, a = {1, 2, 3, 4} and b = {5, 6, 7, 8},
// the first element is 1 * 5 + 3 * 6 = 23 and the whole result is {23, 34, 31, 46}.
GlslValue glsl_mat_mul(uint8_t n, std::span<const float> a, std::span<const float> b) {
  GlslValue r;
  r.clear_matrix(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      float sum = 0.0f;
      for (size_t k = 0; k < n; ++k) sum += a[k * n + j] * b[i * n + k];
      r.f[i * n + j] = sum;
    }
  return r;
}

GlslValue glsl_apply_binop(GlslBinOp op, const GlslValue& lhs, const GlslValue& rhs) {
  switch (op) {
    case GlslBinOp::Or: return GlslValue::of_bool(glsl_truthy(lhs) || glsl_truthy(rhs));
    case GlslBinOp::And: return GlslValue::of_bool(glsl_truthy(lhs) && glsl_truthy(rhs));
    case GlslBinOp::Eq: case GlslBinOp::Ne: case GlslBinOp::Lt: case GlslBinOp::Gt: case GlslBinOp::Le:
    case GlslBinOp::Ge: {
      float a = glsl_value_to_vec4(lhs)[0], b = glsl_value_to_vec4(rhs)[0];
      // With a NaN on either side each comparison gives false, != included, whereas a plain C++ !=
      // would give true.
      if (std::isnan(a) || std::isnan(b)) return GlslValue::of_bool(false);
      bool r = false;
      switch (op) {
        case GlslBinOp::Eq: r = std::fabs(a - b) < kEqualityTolerance; break;
        case GlslBinOp::Ne: r = std::fabs(a - b) >= kEqualityTolerance; break;
        case GlslBinOp::Lt: r = a < b; break;
        case GlslBinOp::Gt: r = a > b; break;
        case GlslBinOp::Le: r = a <= b; break;
        default: r = a >= b; break;
      }
      return GlslValue::of_bool(r);
    }
    case GlslBinOp::Mul:
      if (lhs.kind == GlslKind::Mat && rhs.kind == GlslKind::Mat && lhs.count == rhs.count)
        return glsl_mat_mul(lhs.count, std::span<const float>(lhs.f.data(), 16), std::span<const float>(rhs.f.data(), 16));
      if (lhs.kind == GlslKind::Mat && rhs.kind == GlslKind::Vec) {
        // Rows are gathered across the columns: {1, 2, 3, 4} times (5, 6) gives 1 * 5 + 3 * 6 = 23
        // and 2 * 5 + 4 * 6 = 34. The result takes its count from the matrix, and the vector's own
        // count isn't consulted.
        size_t n = lhs.count;
        std::array<float, 4> out{};
        for (size_t j = 0; j < n && j < 4; ++j) {
          float sum = 0.0f;
          for (size_t i = 0; i < n && i < 4; ++i) sum += lhs.f[i * n + j] * rhs.f[i];
          out[j] = sum;
        }
        return GlslValue::vec(out, static_cast<uint8_t>(n));
      }
      return arithmetic(op, lhs, rhs);
    default: return arithmetic(op, lhs, rhs);
  }
}

base::Result<GlslValue> glsl_binary_op(std::string_view op, const GlslValue& lhs, const GlslValue& rhs) {
  auto code = glsl_binop_from_text(op);
  if (!code) return base::fail("unsupported operator '" + std::string(op) + "'");
  return glsl_apply_binop(*code, lhs, rhs);
}

GlslValue glsl_negate(const GlslValue& v) {
  GlslValue r = v;
  if (v.kind == GlslKind::Float) {
    r.f[0] = -v.f[0];
  } else if (v.kind == GlslKind::Vec) {
    // Flips all four lanes whatever the count; the copy in r keeps the kind and count.
    for (size_t i = 0; i < 4; ++i) r.f[i] = -v.f[i];
  } else if (v.kind == GlslKind::Int) {
    // Negating through float avoids the signed overflow that -v.i would have for the smallest int.
    // Beyond 2^24 the float may round, so 16777217 gives -16777216.
    r.i = glsl_float_to_int(-static_cast<float>(v.i));
  }
  return r;
}

}  // namespace js
