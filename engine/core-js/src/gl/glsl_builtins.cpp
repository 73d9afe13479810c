// The 38 built-in functions, constructors and texture lookups of the GLSL
// subset (GLSL ES 1.0 §8 and §5.4), dispatched by index. Single-precision
// maths comes from the C library (sinf, expf, powf ...).
#include <algorithm>
#include <cmath>

#include "glsl_internal.h"

namespace js {

namespace {

// Evaluates built-in calls on values whose kind is known only at run time. glsl_builtin_index
// turns a name into an index, and the switch in glsl_call_builtin_args runs it; glsl_call_builtin
// and glsl_call_builtin_at are wrappers around that switch. Most functions widen their arguments
// to four float lanes, compute lane by lane and reshape the lanes like one of the arguments. The
// caller's result may be one of those arguments, so inputs are read into locals before it is
// written. The enumerators index kNames, so the two orders must change together.
enum Builtin : int32_t {
  kSin, kCos, kTan, kExp, kLog, kSqrt, kAbs, kSign, kFloor, kCeil, kFract, kRadians, kDegrees,
  kFloat, kInt, kLength, kNormalize, kDot, kCross, kReflect,
  kPow, kMin, kMax, kMod, kStep, kClamp, kMix,
  kVec2, kVec3, kVec4, kIVec2, kIVec3, kIVec4, kMat2, kMat3, kMat4, kTexture2D, kTextureCube,
  kBuiltinCount,
};

// The position of a name is its index. One name too many fails to compile, but one too few only
// leaves an empty last entry, and a swapped pair silently calls the wrong function.
constexpr std::string_view kNames[kBuiltinCount] = {
    "sin", "cos", "tan", "exp", "log", "sqrt", "abs", "sign", "floor", "ceil", "fract", "radians", "degrees",
    "float", "int", "length", "normalize", "dot", "cross", "reflect",
    "pow", "min", "max", "mod", "step", "clamp", "mix",
    "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "mat2", "mat3", "mat4", "texture2D", "textureCube",
};

constexpr float kPi = 3.1415927f;

// Degrees is the default branch, so a new unary function needs a case here as well as in
// glsl_call_builtin_args, or it would convert to degrees.
float unary_lane(int32_t fn, float v) {
  switch (fn) {
    case kSin: return sinf(v);
    case kCos: return cosf(v);
    case kTan: return tanf(v);
    case kExp: return expf(v);
    case kLog: return logf(v);
    case kSqrt: return std::sqrt(v);
    case kAbs: return std::fabs(v);
    // NaN comes back as NaN, and both zeros give +0.0.
    case kSign: return std::isnan(v) ? v : v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
    case kFloor: return floorf(v);
    case kCeil: return ceilf(v);
    // Subtracting the floor keeps the result from going negative: -0.25 - (-1) = 0.75.
    case kFract: return v - floorf(v);
    case kRadians: return (v * kPi) / 180.0f;
    default: return (v * 180.0f) / kPi;
  }
}

// Lanes reshaped like a template value, stored in `out`. The template may
// be `out` itself (x = sin(x) evaluates into x's slot): its kind and count
// are read before anything is written.
void reshape_into(GlslValue& out, const GlslValue& tpl, const std::array<float, 4>& r) {
  // The lanes return to the template's kind, so sqrt of the int 9 is the int 3, and a bool is true
  // for any lane other than zero. A matrix or array template is handed back unchanged and the
  // lanes are dropped.
  switch (tpl.kind) {
    case GlslKind::Float: glsl_store_float(out, r[0]); return;
    case GlslKind::Vec: glsl_store_vec(out, r, tpl.count); return;
    case GlslKind::Int: out = GlslValue::of_int(glsl_float_to_int(r[0])); return;
    case GlslKind::Bool: out = GlslValue::of_bool(r[0] != 0.0f); return;
    default: out = tpl; return;
  }
}

void map_unary(int32_t fn, const GlslValue& x, GlslValue& out) {
  if (x.kind == GlslKind::Mat || x.kind == GlslKind::Array) {
    out = x;
    return;
  }
  // A scalar keeps its first lane only; a vector keeps all four.
  if (x.kind != GlslKind::Vec) return reshape_into(out, x, {unary_lane(fn, glsl_value_to_vec4(x)[0]), 0, 0, 0});
  std::array<float, 4> l = glsl_value_to_vec4(x);
  for (float& v : l) v = unary_lane(fn, v);
  reshape_into(out, x, l);
}

// Lanes counted past four read the fourth's neighbours as absent.
uint32_t lanes_of(uint32_t n) { return std::min<uint32_t>(n, 4); }

float sum_of_squares(const GlslValue& x, uint32_t n) {
  std::array<float, 4> l = glsl_value_to_vec4(x);
  // Squares are never -0.0, so this start shows only when there are no components, where it
  // matches the -0.0 that length gives for an empty value.
  float s = -0.0f;
  for (uint32_t i = 0; i < lanes_of(n); ++i) s += l[i] * l[i];
  return s;
}

float dot_n(uint32_t n, const std::array<float, 4>& a, const std::array<float, 4>& b) {
  // -0.0 is the start that changes no sum: a product of -0.0 stays -0.0, where a start of +0.0
  // would turn it into +0.0.
  float s = -0.0f;
  for (uint32_t i = 0; i < lanes_of(n); ++i) s += a[i] * b[i];
  return s;
}

bool is_scalar_like(const GlslValue& v) {
  return v.kind == GlslKind::Float || v.kind == GlslKind::Int || v.kind == GlslKind::Bool ||
         glsl_component_count(v) == 1;
}

// A one-component operand on either side is spread over the lanes of the other: max of (1, 5, 2)
// and 3 gives (3, 5, 3). For step, x is the edge and y the value, so step(0.5, (0.2, 0.7)) gives
// (0, 1).
void binary_family(int32_t fn, const GlslValue& x, const GlslValue& y, GlslValue& result) {
  uint32_t cx = glsl_component_count(x), cy = glsl_component_count(y);
  uint32_t n = std::max(cx, cy);
  std::array<float, 4> lx = glsl_value_to_vec4(x), ly = glsl_value_to_vec4(y), out{};
  bool sx = is_scalar_like(x), sy = is_scalar_like(y);
  for (uint32_t i = 0; i < lanes_of(n); ++i) {
    float p = sx ? lx[0] : lx[i];
    float q = sy ? ly[0] : ly[i];
    switch (fn) {
      case kPow: out[i] = powf(p, q); break;
      // If just one operand is NaN the other is returned, here and in max: a NaN p fails the
      // comparison and yields q, while a NaN q is tested for.
      case kMin: out[i] = p < q ? p : std::isnan(q) ? p : q; break;
      case kMax: out[i] = p > q ? p : std::isnan(q) ? p : q; break;
      // Flooring makes the result take the sign of q: mod(-1, 3) is -1 - (-1) * 3 = 2. A zero q
      // gives NaN.
      case kMod: out[i] = p - floorf(p / q) * q; break;
      default: out[i] = p <= q ? 1.0f : 0.0f; break;
    }
  }
  // One component is stored as a float whatever the operands' kinds, unlike map_unary, which keeps
  // an int an int.
  if (n == 1) return glsl_store_float(result, out[0]);
  // The wider operand gives the shape, and x does on a tie.
  reshape_into(result, cy > cx ? y : x, out);
}

void vector_constructor(int32_t fn, GlslArgs args, GlslValue& result) {
  uint8_t n = static_cast<uint8_t>(fn == kVec2 || fn == kIVec2 ? 2 : fn == kVec3 || fn == kIVec3 ? 3 : 4);
  std::array<float, 4> lanes{};
  // A lone one-component argument fills every lane: vec3(2.0) is (2, 2, 2).
  if (args.size() == 1 && glsl_component_count(args[0]) == 1) {
    float v = glsl_value_to_vec4(args[0])[0];
    return glsl_store_vec(result, {v, v, v, v}, n);
  }
  // k counts the lanes filled so far across all arguments. vec4(vec2(1, 2), 3, 4) moves it to 2, 3
  // and 4; surplus components are dropped, and lanes never reached stay 0.
  uint32_t k = 0;
  for (const GlslValue& a : args) {
    if (k >= n) break;
    std::array<float, 4> l = glsl_value_to_vec4(a);
    uint32_t c = glsl_component_count(a);
    switch (a.kind) {
      case GlslKind::Float: case GlslKind::Int: case GlslKind::Bool: lanes[k++] = l[0]; break;
      case GlslKind::Array:
        // An array gives its length in components, all read from the
        // widening of its first element.
        for (uint32_t i = 0; i < c && k < n; ++i) lanes[k++] = l[std::min<uint32_t>(i, 3)];
        break;
      default:
        for (uint32_t i = 0; i < c && i < 4 && k < n; ++i) lanes[k++] = l[i];
        break;
    }
  }
  glsl_store_vec(result, lanes, n);
}

base::Result<GlslValue> matrix_constructor(int32_t fn, GlslArgs args) {
  uint8_t n = static_cast<uint8_t>(fn == kMat2 ? 2 : fn == kMat3 ? 3 : 4);
  GlslValue m;
  m.clear_matrix(n);
  if (args.size() == 1 && glsl_component_count(args[0]) == 1) {
    float v = glsl_value_to_vec4(args[0])[0];
    // Stepping by n + 1 walks the diagonal: indices 0, 4 and 8 for a mat3. The rest keeps what
    // clear_matrix left.
    for (uint32_t i = 0; i < n; ++i) m.f[i * (n + 1)] = v;
    return m;
  }
  // Apart from the single scalar, just one argument per column is accepted, so a mat3 from nine
  // floats or from another matrix is refused.
  if (args.size() != n) return base::fail("cannot construct " + std::string(kNames[fn]) + " from given args");
  for (uint32_t c = 0; c < n; ++c) {
    std::array<float, 4> l = glsl_value_to_vec4(args[c]);
    // Storage is column by column: column 1, row 2 of a mat3 is f[5].
    for (uint32_t r = 0; r < n; ++r) m.f[c * n + r] = l[r];
  }
  return m;
}

}  // namespace

// A linear search over the names, so code that calls a function repeatedly does better to keep the
// index and use glsl_call_builtin_at or glsl_call_builtin_args. The -1 for an unknown name ends in
// the error at the end of that switch if it is passed on.
int32_t glsl_builtin_index(std::string_view name) {
  for (int32_t i = 0; i < kBuiltinCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

namespace {

// Pointers to each value of a list, for the entries that take values.
std::vector<const GlslValue*> pointers_to(std::span<const GlslValue> values) {
  // The pointers refer to the caller's values, so the list must not outlive the span.
  std::vector<const GlslValue*> out;
  out.reserve(values.size());
  for (const GlslValue& v : values) out.push_back(&v);
  return out;
}

// The result of a built-in stored in the caller's value.
base::Result<void> put(GlslValue& result, GlslValue v) {
  result = std::move(v);
  return {};
}
// On an error the caller's value keeps what it held.
base::Result<void> put(GlslValue& result, base::Result<GlslValue> v) {
  if (!v) return base::fail(v.error());
  result = std::move(*v);
  return {};
}

// Missing arguments read as unit 0 and coordinate (0, 0). Without a sampler the lookup gives
// opaque white, the same colour TextureSampler gives for a unit with no usable texture.
void texture_lookup(GlslArgs args, const GlslInvocation& inv, GlslValue& result) {
  int32_t unit = args.empty() ? 0 : glsl_float_to_int(glsl_value_to_vec4(args[0])[0]);
  std::array<float, 4> st = args.size() > 1 ? glsl_value_to_vec4(args[1]) : std::array<float, 4>{};
  if (!inv.sampler) return glsl_store_vec(result, {1, 1, 1, 1}, 4);
  glsl_store_vec(result, inv.sampler->sample_texture(unit, st[0], st[1]), 4);
}

}  // namespace

GlslValue glsl_texture_lookup(std::span<const GlslValue> args, const GlslInvocation& inv) {
  const std::vector<const GlslValue*> p = pointers_to(args);
  GlslValue result;
  texture_lookup(GlslArgs(p.data(), p.size()), inv, result);
  return result;
}

// Adapts a list of values to the pointer form. The result is a local here, so it cannot overlap an
// argument.
base::Result<GlslValue> glsl_call_builtin_at(int32_t fn, std::span<const GlslValue> args, const GlslInvocation& inv) {
  const std::vector<const GlslValue*> p = pointers_to(args);
  GlslValue result;
  if (auto r = glsl_call_builtin_args(fn, GlslArgs(p.data(), p.size()), inv, result); !r) return base::fail(r.error());
  return result;
}

// Every failure returns before result is written. Arguments beyond those a function uses are
// ignored, except by the constructors, which look at the whole list.
base::Result<void> glsl_call_builtin_args(int32_t fn, GlslArgs args, const GlslInvocation& inv, GlslValue& result) {
  auto need = [&](size_t count) -> base::Result<void> {
    // The error text is just the function's name.
    if (args.size() < count) return base::fail(kNames[fn]);
    return {};
  };
  switch (fn) {
    case kSin: case kCos: case kTan: case kExp: case kLog: case kSqrt: case kAbs: case kSign: case kFloor:
    case kCeil: case kFract: case kRadians: case kDegrees:
      if (args.empty()) return base::fail("missing arg");
      map_unary(fn, args[0], result);
      return {};
    case kFloat: glsl_store_float(result, args.empty() ? 0.0f : glsl_value_to_vec4(args[0])[0]); return {};
    case kInt:
      return put(result, GlslValue::of_int(args.empty() ? 0 : glsl_float_to_int(glsl_value_to_vec4(args[0])[0])));
    case kLength: {
      if (args.empty()) return base::fail("length needs an arg");
      uint32_t n = glsl_component_count(args[0]);
      glsl_store_float(result, n == 0 ? -0.0f : std::sqrt(sum_of_squares(args[0], n)));
      return {};
    }
    case kNormalize: {
      if (args.empty()) return base::fail("normalize needs an arg");
      const GlslValue& x = args[0];
      float s = sum_of_squares(x, glsl_component_count(x));
      std::array<float, 4> l = glsl_value_to_vec4(x);
      // A zero vector skips the division and comes back as it is, as does one whose sum is NaN.
      // For (3, 4) the sum is 25 and the length 5, giving (0.6, 0.8).
      if (s > 0) {
        float len = std::sqrt(s);
        for (float& v : l) v /= len;
      }
      reshape_into(result, x, l);
      return {};
    }
    case kDot: {
      if (auto r = need(2); !r) return std::unexpected(r.error());
      uint32_t n = std::max(glsl_component_count(args[0]), glsl_component_count(args[1]));
      glsl_store_float(result, n == 0 ? -0.0f : dot_n(n, glsl_value_to_vec4(args[0]), glsl_value_to_vec4(args[1])));
      return {};
    }
    case kCross: {
      if (auto r = need(2); !r) return std::unexpected(r.error());
      std::array<float, 4> a = glsl_value_to_vec4(args[0]), b = glsl_value_to_vec4(args[1]);
      // Built completely before the store, since result may be one of the operands. (1, 0, 0) and
      // (0, 1, 0) give (0, 0, 1).
      const std::array<float, 4> c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0};
      glsl_store_vec(result, c, 3);
      return {};
    }
    case kReflect: {
      if (auto r = need(2); !r) return std::unexpected(r.error());
      uint32_t n = glsl_component_count(args[0]);
      std::array<float, 4> x = glsl_value_to_vec4(args[0]), y = glsl_value_to_vec4(args[1]), out{};
      float d = dot_n(n, x, y);
      // y is the normal and must already have unit length, as it is not normalised here. For x =
      // (1, -1) and y = (0, 1), d is -1 and the result is (1, 1).
      for (uint32_t i = 0; i < lanes_of(n); ++i) out[i] = x[i] - y[i] * (d + d);
      reshape_into(result, args[0], out);
      return {};
    }
    case kPow: case kMin: case kMax: case kMod: case kStep:
      if (auto r = need(2); !r) return std::unexpected(r.error());
      binary_family(fn, args[0], args[1], result);
      return {};
    case kClamp: {
      if (auto r = need(3); !r) return std::unexpected(r.error());
      uint32_t n = glsl_component_count(args[0]);
      std::array<float, 4> x = glsl_value_to_vec4(args[0]), lo = glsl_value_to_vec4(args[1]),
                           hi = glsl_value_to_vec4(args[2]), out{};
      // Each bound is spread on its own, so one may be a scalar while the other is a vector. A NaN
      // in x fails both comparisons below and passes through.
      bool lo1 = glsl_component_count(args[1]) == 1, hi1 = glsl_component_count(args[2]) == 1;
      for (uint32_t i = 0; i < lanes_of(n); ++i) {
        float l = lo1 ? lo[0] : lo[i], h = hi1 ? hi[0] : hi[i];
        // With min > max the upper bound wins (GLSL leaves it undefined).
        out[i] = x[i] < l ? l : x[i];
        out[i] = out[i] > h ? h : out[i];
      }
      reshape_into(result, args[0], out);
      return {};
    }
    case kMix: {
      if (auto r = need(3); !r) return std::unexpected(r.error());
      uint32_t n = std::max(glsl_component_count(args[0]), glsl_component_count(args[1]));
      std::array<float, 4> x = glsl_value_to_vec4(args[0]), y = glsl_value_to_vec4(args[1]),
                           a = glsl_value_to_vec4(args[2]), out{};
      // Only the weight is spread; x and y are read lane by lane.
      bool a1 = glsl_component_count(args[2]) == 1;
      for (uint32_t i = 0; i < lanes_of(n); ++i) {
        float t = a1 ? a[0] : a[i];
        // With finite inputs the two products give exactly x at t = 0 and y at t = 1, which x + t
        // * (y - x) can miss by rounding. Mixing (0, 10) and (10, 20) at 0.25 gives (2.5, 12.5).
        out[i] = y[i] * t + x[i] * (1 - t);
      }
      reshape_into(result, args[0], out);
      return {};
    }
    case kVec2: case kVec3: case kVec4: case kIVec2: case kIVec3: case kIVec4:
      vector_constructor(fn, args, result);
      return {};
    case kMat2: case kMat3: case kMat4: return put(result, matrix_constructor(fn, args));
    case kTexture2D: case kTextureCube: texture_lookup(args, inv, result); return {};
    default: break;
  }
  // Reached for an index outside the table, which has no name to report; glsl_call_builtin refuses
  // an unknown name earlier so that its error can quote it.
  return base::fail("unsupported GLSL function '?'");
}

base::Result<GlslValue> glsl_call_builtin(std::string_view name, std::span<const GlslValue> args,
                                          const GlslInvocation& inv) {
  int32_t fn = glsl_builtin_index(name);
  if (fn < 0) return base::fail("unsupported GLSL function '" + std::string(name) + "'");
  return glsl_call_builtin_at(fn, args, inv);
}

}  // namespace js
