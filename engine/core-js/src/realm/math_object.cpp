// The Math namespace: its constants and its methods, looked up by name.
#include <sys/random.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/float16.h"
#include "js/interp_ops.h"
#include "js/realm.h"
#include "realm/global_natives.h"
#include "realm/math_functions.h"

namespace js {

// The number functions behind the natives, shared with the native JIT's
// helpers so that every tier computes the same bits.

// ECMA-262 §21.3.2.28: halves round up, and -0.5 to -0 gives -0.
double js_round(double d) {
  if (d != d || std::isinf(d)) return d;
  // d - floor(d) is exact, where d + 0.5 may round up (0.49999999999999994).
  double r = std::floor(d);
  if (d - r >= 0.5) r += 1;
  return r == 0 && std::signbit(d) ? -0.0 : r;
}
// The C library's cube root is not always the nearest double (27 gives
// 3.0000000000000004); one Newton step on y^3 = x settles it.
double js_cbrt(double x) {
  double y = std::cbrt(x);
  if (y == 0 || !std::isfinite(y)) return y;
  double refined = y - (y * y * y - x) / (3 * y * y);
  return std::isfinite(refined) ? refined : y;  // y cubed may overflow near the largest double
}
double js_sign(double d) { return d != d ? d : d > 0 ? 1 : d < 0 ? -1 : d; }
double js_fround(double d) { return static_cast<double>(static_cast<float>(d)); }

// ToUint32 of a number (ECMA-262 §7.1.7).
uint32_t math_to_uint32(double d) {
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

double js_max_step(double r, double d) { return d > r || (d == 0 && r == 0 && !std::signbit(d)) ? d : r; }
double js_min_step(double r, double d) { return d < r || (d == 0 && r == 0 && std::signbit(d)) ? d : r; }

double js_hypot_of(const double* values, size_t n) {
  double sum = 0, largest = 0;
  bool nan = false, inf = false;
  for (size_t i = 0; i < n; ++i) {
    double d = values[i];
    if (std::isinf(d)) inf = true;
    if (d != d) nan = true;
    largest = std::fmax(largest, std::fabs(d));
  }
  if (inf) return INFINITY;
  if (nan) return NAN;
  if (largest == 0) return 0;
  // Scaled by the largest term, so no square overflows.
  for (size_t i = 0; i < n; ++i) sum += (values[i] / largest) * (values[i] / largest);
  return largest * std::sqrt(sum);
}

double js_imul(double x, double y) {
  uint32_t a = math_to_uint32(x), b = math_to_uint32(y);
  return static_cast<double>(static_cast<int32_t>(a * b));
}
double js_clz32(double x) { return std::countl_zero(math_to_uint32(x)); }

namespace {

// ToNumber of argument i (an object's valueOf runs); a number is read as it is.
#define MATH_ARG(var, i) \
  double var = 0;        \
  if (auto thrown_ = number_of_arg(arg_at(args, argc, i), var)) return std::move(*thrown_)

template <double (*F)(double)>
Completion math_unary(const Value&, const Value* args, size_t argc) {
  MATH_ARG(x, 0);
  return Completion::normal(Value::number(F(x)));
}
template <double (*F)(double, double)>
Completion math_binary(const Value&, const Value* args, size_t argc) {
  MATH_ARG(x, 0);
  MATH_ARG(y, 1);
  return Completion::normal(Value::number(F(x, y)));
}

Completion math_max(const Value&, const Value* args, size_t argc) {
  double r = -INFINITY;
  bool nan = false;
  for (size_t i = 0; i < argc; ++i) {
    MATH_ARG(d, i);
    if (d != d) nan = true;
    else r = js_max_step(r, d);
  }
  return Completion::normal(Value::number(nan ? NAN : r));
}
Completion math_min(const Value&, const Value* args, size_t argc) {
  double r = INFINITY;
  bool nan = false;
  for (size_t i = 0; i < argc; ++i) {
    MATH_ARG(d, i);
    if (d != d) nan = true;
    else r = js_min_step(r, d);
  }
  return Completion::normal(Value::number(nan ? NAN : r));
}
Completion math_hypot(const Value&, const Value* args, size_t argc) {
  std::vector<double> values;
  values.reserve(argc);
  for (size_t i = 0; i < argc; ++i) {
    MATH_ARG(d, i);
    values.push_back(d);
  }
  return Completion::normal(Value::number(js_hypot_of(values.data(), values.size())));
}
// The replay switch: 0 while off; each switch-on takes a new odd value so
// that every thread notices it and restarts from the fixed seed.
std::atomic<uint64_t> g_random_epoch{0};

struct RandomState {
  uint64_t s0 = 0, s1 = 0;
  uint64_t epoch = ~uint64_t{0};
};

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void seed_random(RandomState& st, uint64_t epoch) {
  uint64_t seed = 0x2545F4914F6CDD1Dull;  // the replay seed
  if (epoch == 0) {
    uint64_t drawn = 0;
    if (getrandom(&drawn, sizeof drawn, 0) == static_cast<ssize_t>(sizeof drawn)) seed = drawn;
    else seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  st.s0 = splitmix64(seed);
  st.s1 = splitmix64(seed);
  if ((st.s0 | st.s1) == 0) st.s1 = 1;
  st.epoch = epoch;
}

// xorshift128+ (Vigna): the top 53 bits of the sum, scaled into [0, 1).
Completion math_random(const Value&, const Value*, size_t) {
  thread_local RandomState st;
  const uint64_t epoch = g_random_epoch.load(std::memory_order_relaxed);
  if (st.epoch != epoch) seed_random(st, epoch);
  uint64_t x = st.s0;
  const uint64_t y = st.s1;
  st.s0 = y;
  x ^= x << 23;
  st.s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
  return Completion::normal(Value::number(static_cast<double>((st.s1 + y) >> 11) / 9007199254740992.0));
}
Completion math_imul(const Value&, const Value* args, size_t argc) {
  MATH_ARG(x, 0);
  MATH_ARG(y, 1);
  return Completion::normal(Value::number(js_imul(x, y)));
}
Completion math_clz32(const Value&, const Value* args, size_t argc) {
  MATH_ARG(x, 0);
  return Completion::normal(Value::number(js_clz32(x)));
}

struct MathMethod {
  std::string_view name;
  NativeFn fn;
  uint8_t length;  // the count of its declared parameters
};

// In the order the Math object lists them.
constexpr MathMethod kMathMethods[] = {
    {"abs", math_unary<std::fabs>, 1},    {"floor", math_unary<std::floor>, 1}, {"ceil", math_unary<std::ceil>, 1},
    {"round", math_unary<js_round>, 1},   {"trunc", math_unary<std::trunc>, 1}, {"sign", math_unary<js_sign>, 1},
    {"sqrt", math_unary<std::sqrt>, 1},   {"cbrt", math_unary<js_cbrt>, 1},   {"pow", math_binary<number_exponentiate>, 2},
    {"max", math_max, 2},                 {"min", math_min, 2},                 {"log", math_unary<std::log>, 1},
    {"log2", math_unary<std::log2>, 1},   {"log10", math_unary<std::log10>, 1}, {"exp", math_unary<std::exp>, 1},
    {"hypot", math_hypot, 2},             {"sin", math_unary<std::sin>, 1},     {"cos", math_unary<std::cos>, 1},
    {"tan", math_unary<std::tan>, 1},     {"atan2", math_binary<std::atan2>, 2}, {"random", math_random, 0},
    {"imul", math_imul, 2},               {"clz32", math_clz32, 1},             {"fround", math_unary<js_fround>, 1},
    {"asin", math_unary<std::asin>, 1},   {"acos", math_unary<std::acos>, 1},   {"atan", math_unary<std::atan>, 1},
    {"sinh", math_unary<std::sinh>, 1},   {"cosh", math_unary<std::cosh>, 1},   {"tanh", math_unary<std::tanh>, 1},
    {"log1p", math_unary<std::log1p>, 1}, {"expm1", math_unary<std::expm1>, 1},
    // ECMA-262 §21.3.2.3, §21.3.2.5, §21.3.2.7.
    {"asinh", math_unary<std::asinh>, 1}, {"acosh", math_unary<std::acosh>, 1}, {"atanh", math_unary<std::atanh>, 1},
    // ECMA-262 §21.3.2.17: the nearest binary16 value.
    {"f16round", math_unary<float16_round>, 1},
    {"sumPrecise", math_sum_precise, 1},
};

#undef MATH_ARG

}  // namespace

void set_math_random_replay(bool fixed_seed) {
  static std::atomic<uint64_t> switches{0};
  g_random_epoch.store(fixed_seed ? 2 * switches.fetch_add(1) + 1 : 0, std::memory_order_relaxed);
}

NativeFn math_function_by_name(std::string_view name) {
  for (const MathMethod& m : kMathMethods)
    if (m.name == name) return m.fn;
  return nullptr;
}

Value make_math_object(const GlobalBindings&) {
  std::vector<std::pair<std::string, Value>> pairs;
  pairs.reserve(8 + std::size(kMathMethods));
  // The language's eight constants, the nearest doubles to their values.
  static constexpr std::pair<const char*, double> kConstants[] = {
      {"PI", 3.141592653589793},    {"E", 2.718281828459045},      {"LN2", 0.6931471805599453},
      {"LN10", 2.302585092994046},  {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518},
      {"SQRT2", 1.4142135623730951}, {"SQRT1_2", 0.7071067811865476}};
  for (const auto& [name, value] : kConstants) pairs.emplace_back(name, Value::number(value));
  for (const MathMethod& m : kMathMethods) pairs.emplace_back(std::string(m.name), named_native(m.fn, m.name, m.length));
  // Math's members are not enumerable (ECMA-262 §21.3).
  const size_t members = pairs.size();
  for (size_t i = 0; i < members; ++i) pairs.emplace_back("__nonenum_" + pairs[i].first, Value::boolean(true));
  // Its constants are neither writable nor configurable (ECMA-262 §21.3.1).
  for (const auto& [name, _] : kConstants) {
    pairs.emplace_back("__nonwritable_" + std::string(name), Value::boolean(true));
    pairs.emplace_back("__noconf_" + std::string(name) + "__", Value::boolean(true));
  }
  // Its tag is read-only, not enumerable and configurable (ECMA-262 §21.3.1.9).
  pairs.emplace_back("@@toStringTag", Value::from_str("Math"));
  pairs.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  pairs.emplace_back("__nonwritable_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(pairs));
}

}  // namespace js
