// The runtime helpers native code calls, their table and signatures, the
// property helpers' per-thread context, the Math lowering table, compiled
// loop invocation and the process-wide native-disabled switch.
//
// The Math helpers call the very functions behind the Math natives
// (realm/math_functions.h), so a native tier computes the interpreter's bits:
// halves round up without the error of floor(x + 0.5), hypot scales instead
// of squaring, min and max order -0 below +0.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/numeric.h"
#include "builtins/property_attributes.h"
#include "jit_native/runtime/native_runtime.h"
#include "js/buffers.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "js/typed_array_access.h"
#include "js/value.h"
#include "realm/math_functions.h"

namespace {

// The helpers build the NaN from this fixed bit pattern, so the stored bits do not depend on the
// sign or payload of the NaN that came in.
constexpr uint64_t kHelperCanonicalNaN = 0x7ff8000000000000ull;

// The NaN every tier stores (a NaN argument only tells that one is wanted).
double canonical_nan_of(double) {
  double d;
  std::memcpy(&d, &kHelperCanonicalNaN, 8);
  return d;
}

}  // namespace

extern "C" {

// One conversion serves the signed and the unsigned reading, since both are the same 32 bits:
// 4294967295.0 becomes 0xFFFFFFFF, which is -1 as an int32_t.
int32_t ombrix_to_int32(double x) { return static_cast<int32_t>(js::math_to_uint32(x)); }
// The interpreter's % and ** on numbers.
// Whole numbers from 1 to 2^31 - 1 take the integer remainder, which is
// fmod's result there (fmod's long division costs more the larger a / b).
double ombrix_fmod(double a, double b) {
  // The lower bound of 1 keeps out a zero divisor, -0 and negative operands, whose remainder can
  // be NaN or -0, which an integer cannot express. The upper bound keeps the casts below defined.
  // A NaN fails every comparison and goes to std::fmod.
  if (a >= 1 && a <= 2147483647.0 && b >= 1 && b <= 2147483647.0) {
    auto ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
    // The casts drop fractions, so comparing back finds the operands that were not whole: 7 % 3
    // gives 1 here, while 7.5 becomes 7, differs, and std::fmod(7.5, 2) gives 1.5.
    if (ia == a && ib == b) return ia % ib;
  }
  return std::fmod(a, b);
}
double ombrix_pow(double a, double b) { return js::number_exponentiate(a, b); }
double ombrix_m_round(double x) { return js::js_round(x); }
double ombrix_m_sign(double x) { return js::js_sign(x); }
double ombrix_m_cbrt(double x) { return js::js_cbrt(x); }
double ombrix_m_sin(double x) { return std::sin(x); }
double ombrix_m_cos(double x) { return std::cos(x); }
double ombrix_m_tan(double x) { return std::tan(x); }
double ombrix_m_exp(double x) { return std::exp(x); }
double ombrix_m_log(double x) { return std::log(x); }
double ombrix_m_log2(double x) { return std::log2(x); }
double ombrix_m_log10(double x) { return std::log10(x); }
double ombrix_m_atan2(double a, double b) { return std::atan2(a, b); }
// The fold starts at +Infinity, the identity of min, so one argument comes back as itself. NaN is
// answered before the fold so that its bits are the canonical ones.
double ombrix_m_min1(double x) { return x != x ? canonical_nan_of(x) : js::js_min_step(INFINITY, x); }
double ombrix_m_max1(double x) { return x != x ? canonical_nan_of(x) : js::js_max_step(-INFINITY, x); }
double ombrix_m_min2(double a, double b) {
  // Either operand being NaN decides the result, whatever the other one is; the argument passed on
  // here is ignored by canonical_nan_of.
  if (a != a || b != b) return canonical_nan_of(NAN);
  return js::js_min_step(js::js_min_step(INFINITY, a), b);
}
double ombrix_m_max2(double a, double b) {
  if (a != a || b != b) return canonical_nan_of(NAN);
  return js::js_max_step(js::js_max_step(-INFINITY, a), b);
}
double ombrix_m_hypot1(double x) { return js::js_hypot_of(&x, 1); }
double ombrix_m_hypot2(double a, double b) {
  const double values[2] = {a, b};
  return js::js_hypot_of(values, 2);
}
double ombrix_m_imul(double a, double b) { return js::js_imul(a, b); }
double ombrix_m_clz32(double x) { return js::js_clz32(x); }
double ombrix_m_fround(double x) { return js::js_fround(x); }
double ombrix_m_asin(double x) { return std::asin(x); }
double ombrix_m_acos(double x) { return std::acos(x); }
double ombrix_m_atan(double x) { return std::atan(x); }
double ombrix_m_sinh(double x) { return std::sinh(x); }
double ombrix_m_cosh(double x) { return std::cosh(x); }
double ombrix_m_tanh(double x) { return std::tanh(x); }
double ombrix_m_log1p(double x) { return std::log1p(x); }
double ombrix_m_expm1(double x) { return std::expm1(x); }

void ombrix_ta_store(uint8_t* elements, int32_t kind, int64_t index, double value) {
  // The BigInt kinds store nothing; the interpreter's element store does the rest.
  if (kind < 0 || kind > static_cast<int32_t>(js::TypedArrayKind::Float64) || index < 0) return;
  js::TypedArrayView view;
  view.data = elements;
  // The real array length is not passed in, so the view is made just long enough for the index to
  // be its last element: index 7 gives length 8. This bounds nothing by itself, which is why the
  // caller's index check is a precondition.
  view.length = view.in_buffer = static_cast<uint64_t>(index) + 1;
  view.kind = static_cast<js::TypedArrayKind>(kind);
  js::typed_array_store_number(view, static_cast<uint64_t>(index), value);
}

}  // extern "C"

namespace js {

namespace {

// The property helpers' context: the running loop's names and one cached
// position per name (kPropCacheEmpty: none yet).
constexpr uint32_t kPropCacheEmpty = 0xFFFFFFFF;
// names and cache run in parallel: a name id indexes both, so they must keep the same length. A
// cached position belongs to a name, not to an object, and is only a hint; the helpers compare the
// key at that position before using it.
struct NativePropContext {
  std::vector<std::string> names;
  std::vector<uint32_t> cache;
  bool borrowed = false;
};
// Being per thread, the context needs no lock, but the names must be set on the same thread that
// then runs the loop.
thread_local NativePropContext t_prop_context;

// Held for one helper call; a second borrow is a broken invariant.
struct ContextBorrow {
  NativePropContext& c;
  ContextBorrow() : c(t_prop_context) {
    if (c.borrowed) std::abort();
    c.borrowed = true;
  }
  ~ContextBorrow() { c.borrowed = false; }
};

// A view of Value bits that native code holds: no reference is taken or
// dropped.
struct BorrowedValue {
  Value v;
  explicit BorrowedValue(int64_t bits) : v(Value::from_bits(static_cast<uint64_t>(bits))) {}
  // This body runs before v's own destructor, which then finds a plain number and has no reference
  // to release. Without it each helper call would drop a reference that belongs to the holder of
  // the bits.
  ~BorrowedValue() { v.overwrite_plain_with_number(0); }
  const Value& get() const { return v; }
};

// The object of some Value bits when they are an Object a helper may read.
PropList* plain_object_props(int64_t bits) {
  BorrowedValue v(bits);
  if (!v.get().is_object()) return nullptr;
  PropList* props = v.get().props();
  // The set is consulted only once the flag is up; an object found in it is refused, because
  // reading its entries directly would bypass its accessors.
  if (accessor_flag() && in_accessor_set(props)) return nullptr;
  return props;
}

// Goes from 0 to 1 in jit_native_report_failure and is not set back here.
std::atomic<uint8_t> g_native_disabled{0};

}  // namespace

}  // namespace js

extern "C" {

// Answers 1 with the number in *out, or 0 with *out untouched, which covers a non-object, an
// unknown id, a missing key and a value that is not a number. Only own entries are searched; the
// prototype is not followed.
int32_t ombrix_get_prop(int64_t object, int32_t name_id, double* out) {
  js::PropList* props = js::plain_object_props(object);
  if (!props) return 0;
  js::ContextBorrow borrow;
  if (name_id < 0 || static_cast<size_t>(name_id) >= borrow.c.names.size()) return 0;
  const std::string& name = borrow.c.names[name_id];
  uint32_t& slot = borrow.c.cache[name_id];
  auto answer = [&](const js::Value& v) -> int32_t {
    if (!v.is_number()) return 0;
    *out = v.as_number();
    return 1;
  };
  const auto& entries = props->entries;
  // The bounds test comes first because the position may stem from a longer object. If "x" was
  // cached at 2 and this object has it at 0, the key comparison fails and the scan below moves the
  // cache to 0.
  if (slot != js::kPropCacheEmpty && slot < entries.size() && js::same_key(entries[slot].first, name)) return answer(entries[slot].second);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!js::same_key(entries[i].first, name) || entries[i].second.is_undefined()) continue;
    // The position is remembered before the value's type is known, so a property holding a string
    // still answers 0 but is found at once next time.
    slot = static_cast<uint32_t>(i);
    return answer(entries[i].second);
  }
  return 0;
}

// Decides whether ombrix_set_prop may do the write, and changes nothing, the cache included. It
// has to be asked first: ombrix_set_prop repeats only the object and name id checks, not the ones
// on marks, prototype or reserved names.
int32_t ombrix_set_prop_ok(int64_t object, int32_t name_id) {
  js::PropList* props = js::plain_object_props(object);
  if (!props) return 0;
  js::ContextBorrow borrow;
  if (name_id < 0 || static_cast<size_t>(name_id) >= borrow.c.names.size()) return 0;
  std::string_view n = borrow.c.names[name_id];
  // Assigning to __proto__ in JavaScript normally changes the prototype rather than storing a
  // property, so it cannot be done as a plain entry write.
  if (n == "__proto__") return 0;
  // The write marks, as the interpreter's assignment reads them: nothing on
  // a frozen or sealed object (an assignment to it is left to the
  // interpreter, which knows which ones succeed) nor to a read-only name.
  if (props->write_marks) {
    js::PropertyScan scan = js::scan_property(*props, n);
    if (scan.frozen || scan.sealed || scan.nonwritable) return 0;
  }
  // A new key on an object with a prototype could meet an inherited setter:
  // that assignment is the interpreter's.
  bool own = false;
  // The cache is only read here. After a miss the scan finds the key without recording its
  // position, which is left to ombrix_set_prop.
  const uint32_t slot = borrow.c.cache[name_id];
  if (slot != js::kPropCacheEmpty && slot < props->entries.size() && js::same_key(props->entries[slot].first, n)) {
    own = true;
  } else {
    for (const auto& entry : props->entries)
      if (js::same_key(entry.first, n)) {
        own = true;
        break;
      }
  }
  if (!own) {
    // A private key is added only by its class's field definition.
    if (js::is_private_key(n)) return 0;
    // get_prototype wants a Value, so the bits are wrapped once more, again without touching the
    // reference count.
    js::BorrowedValue v(object);
    if (js::get_prototype(v.get())) return 0;
  }
  // The length tests let short names out early: "__get_" and "__set_" have 6 characters and
  // "__proxy_" has 8. So "x" answers 1 here, "__get_x" is refused by the next test, and own keys
  // with these prefixes are refused as well.
  if (n.size() < 6) return 1;
  if (n.starts_with("__get_") || n.starts_with("__set_")) return 0;
  if (n.size() < 8) return 1;
  return n.starts_with("__proxy_") ? 0 : 1;
}

// Writes an own entry, overwriting the first one with this key or appending a new one. A
// non-object or an unknown name id makes it return silently, so the caller gets no sign that
// nothing was stored.
void ombrix_set_prop(int64_t object, int32_t name_id, int64_t value_bits) {
  js::BorrowedValue v(object);
  if (!v.get().is_object()) return;
  double d;
  // The bits are those of a double, not of a Value; they are copied rather than converted, and a
  // Value is built from the result.
  std::memcpy(&d, &value_bits, 8);
  js::Value value = js::Value::number(d);  // a NaN becomes the canonical one
  js::ContextBorrow borrow;
  if (name_id < 0 || static_cast<size_t>(name_id) >= borrow.c.names.size()) return;
  const std::string& name = borrow.c.names[name_id];
  uint32_t& slot = borrow.c.cache[name_id];
  auto& entries = v.get().props()->entries;
  if (slot != js::kPropCacheEmpty && slot < entries.size() && js::same_key(entries[slot].first, name)) {
    entries[slot].second = std::move(value);
    return;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!js::same_key(entries[i].first, name)) continue;
    entries[i].second = std::move(value);
    slot = static_cast<uint32_t>(i);
    return;
  }
  // Appending may reallocate entries, but name and slot refer into the thread's context and stay
  // valid. On an object with 3 entries the new one lands at 3, and that is the position cached.
  entries.emplace_back(name, std::move(value));
  slot = static_cast<uint32_t>(entries.size() - 1);
}

}  // extern "C"

namespace js {

// The names are the keys by which native code finds its helpers, and the kind selects the
// signature of the call. kJitHelperCount must change together with the list: a list shorter than
// the count still compiles and leaves null names and functions at the end.
const std::array<JitHelperEntry, kJitHelperCount>& jit_helper_table() {
  static const std::array<JitHelperEntry, kJitHelperCount> kTable = {{
      {"ombrix_to_int32", reinterpret_cast<const void*>(&ombrix_to_int32), 0},
      {"ombrix_to_uint32", reinterpret_cast<const void*>(&ombrix_to_int32), 0},
      {"ombrix_fmod", reinterpret_cast<const void*>(&ombrix_fmod), 2},
      {"ombrix_pow", reinterpret_cast<const void*>(&ombrix_pow), 2},
      {"ombrix_m_round", reinterpret_cast<const void*>(&ombrix_m_round), 1},
      {"ombrix_m_sign", reinterpret_cast<const void*>(&ombrix_m_sign), 1},
      {"ombrix_m_cbrt", reinterpret_cast<const void*>(&ombrix_m_cbrt), 1},
      {"ombrix_m_sin", reinterpret_cast<const void*>(&ombrix_m_sin), 1},
      {"ombrix_m_cos", reinterpret_cast<const void*>(&ombrix_m_cos), 1},
      {"ombrix_m_tan", reinterpret_cast<const void*>(&ombrix_m_tan), 1},
      {"ombrix_m_exp", reinterpret_cast<const void*>(&ombrix_m_exp), 1},
      {"ombrix_m_log", reinterpret_cast<const void*>(&ombrix_m_log), 1},
      {"ombrix_m_log2", reinterpret_cast<const void*>(&ombrix_m_log2), 1},
      {"ombrix_m_log10", reinterpret_cast<const void*>(&ombrix_m_log10), 1},
      {"ombrix_m_atan2", reinterpret_cast<const void*>(&ombrix_m_atan2), 2},
      {"ombrix_m_min1", reinterpret_cast<const void*>(&ombrix_m_min1), 1},
      {"ombrix_m_max1", reinterpret_cast<const void*>(&ombrix_m_max1), 1},
      {"ombrix_m_min2", reinterpret_cast<const void*>(&ombrix_m_min2), 2},
      {"ombrix_m_max2", reinterpret_cast<const void*>(&ombrix_m_max2), 2},
      {"ombrix_m_hypot1", reinterpret_cast<const void*>(&ombrix_m_hypot1), 1},
      {"ombrix_m_hypot2", reinterpret_cast<const void*>(&ombrix_m_hypot2), 2},
      {"ombrix_m_imul", reinterpret_cast<const void*>(&ombrix_m_imul), 2},
      {"ombrix_m_clz32", reinterpret_cast<const void*>(&ombrix_m_clz32), 1},
      {"ombrix_m_fround", reinterpret_cast<const void*>(&ombrix_m_fround), 1},
      {"ombrix_m_asin", reinterpret_cast<const void*>(&ombrix_m_asin), 1},
      {"ombrix_m_acos", reinterpret_cast<const void*>(&ombrix_m_acos), 1},
      {"ombrix_m_atan", reinterpret_cast<const void*>(&ombrix_m_atan), 1},
      {"ombrix_m_sinh", reinterpret_cast<const void*>(&ombrix_m_sinh), 1},
      {"ombrix_m_cosh", reinterpret_cast<const void*>(&ombrix_m_cosh), 1},
      {"ombrix_m_tanh", reinterpret_cast<const void*>(&ombrix_m_tanh), 1},
      {"ombrix_m_log1p", reinterpret_cast<const void*>(&ombrix_m_log1p), 1},
      {"ombrix_m_expm1", reinterpret_cast<const void*>(&ombrix_m_expm1), 1},
      {"ombrix_ta_store", reinterpret_cast<const void*>(&ombrix_ta_store), 3},
      {"ombrix_get_prop", reinterpret_cast<const void*>(&ombrix_get_prop), 4},
      {"ombrix_set_prop_ok", reinterpret_cast<const void*>(&ombrix_set_prop_ok), 5},
      {"ombrix_set_prop", reinterpret_cast<const void*>(&ombrix_set_prop), 6},
  }};
  return kTable;
}

// The table holds untyped addresses, so nothing checks these against the C prototypes; each must
// be kept in step by hand. Pointers travel as I64, and a missing result stands for void.
machine::Signature jit_helper_signature(uint8_t kind) {
  using machine::Type;
  switch (kind) {
    case 0: return {{Type::F64}, Type::I32};
    case 1: return {{Type::F64}, Type::F64};
    case 2: return {{Type::F64, Type::F64}, Type::F64};
    case 3: return {{Type::I64, Type::I32, Type::I64, Type::F64}, std::nullopt};
    case 4: return {{Type::I64, Type::I32, Type::I64}, Type::I32};
    case 5: return {{Type::I64, Type::I32}, Type::I32};
    // Kind 6. It takes the same parameters as kind 4 but returns nothing.
    default: return {{Type::I64, Type::I32, Type::I64}, std::nullopt};
  }
}

// Must run before a loop that uses these ids, and not from inside a property helper, since it
// borrows the context too. Old positions are dropped because an id may now mean another name.
void jit_set_native_prop_names(const std::vector<std::string>& names) {
  ContextBorrow borrow;
  borrow.c.names = names;
  borrow.c.cache.assign(names.size(), kPropCacheEmpty);
}

CompiledLoopExit jit_invoke_compiled_loop(CompiledLoopFn entry, uint64_t* registers, uint8_t** elements,
                                          uint64_t* lengths, int64_t budget) {
  double completion = 0.0;
  int32_t state = 0;
  int64_t r = entry(registers, elements, lengths, &completion, &state, budget);
  CompiledLoopExit exit;
  // Only these three negative results are exit codes: -2 becomes kind 2 with the whole budget as
  // count. Anything else is an iteration count, so 17 gives kind 0 and count 17.
  if (r == -1 || r == -2 || r == -3) {
    exit.kind = static_cast<uint8_t>(-r);
    exit.count = static_cast<uint64_t>(budget);
  } else {
    exit.count = static_cast<uint64_t>(r);
  }
  // The value is handed on only for state 1; with any state other than 1 or 2 the exit keeps its
  // default of no completion.
  if (state == 1) {
    exit.completion_state = 1;
    exit.completion_value = completion;
  } else if (state == 2) {
    exit.completion_state = 2;
  }
  return exit;
}

void jit_native_report_failure(std::string_view what) {
  // The exchange lets exactly one caller see the old 0, so the line is printed once even when
  // several threads fail together.
  if (g_native_disabled.exchange(1) != 0) return;
  std::string line = "ombrix core-js: native JIT disabled for this process (" + std::string(what) +
                     " failed; the baseline tier takes over)\n";
  std::fputs(line.c_str(), stderr);
}

// Relaxed is enough because no other data is published through the flag; another thread may merely
// notice the change a little later.
bool jit_native_disabled() { return g_native_disabled.load(std::memory_order_relaxed) != 0; }

// Answers Refused for an unknown name and for an argument count that does not fit: "sin" with 1
// argument gives Helper1 and "ombrix_m_sin", but "sin" with 2, "pow" with 1 or anything with 0 or
// 3 is refused.
MathLowering jit_math_lowering(std::string_view name, size_t argc) {
  static constexpr std::string_view kInline[] = {"abs", "ceil", "floor", "sqrt", "trunc"};
  static constexpr std::string_view kHelper1[] = {"round", "sign", "cbrt", "sin", "cos", "tan", "exp",
                                                  "log", "log2", "log10", "asin", "acos", "atan", "sinh",
                                                  "cosh", "tanh", "log1p", "expm1", "clz32", "fround"};
  static constexpr std::pair<std::string_view, std::string_view> kHelper2[] = {
      {"pow", "ombrix_pow"}, {"atan2", "ombrix_m_atan2"}, {"imul", "ombrix_m_imul"}};
  // The returned name is a view, so the joined strings need storage that outlives the call; a
  // static map built on first use provides it. For the same reason the inline case returns the
  // table's own entry and not the caller's text.
  static const std::unordered_map<std::string_view, std::string> kNames = [] {
    std::unordered_map<std::string_view, std::string> names;
    for (std::string_view n : kHelper1) names.emplace(n, "ombrix_m_" + std::string(n));
    return names;
  }();
  if (argc == 1) {
    for (std::string_view n : kInline)
      if (n == name) return {MathLowering::Inline, n};
    if (auto it = kNames.find(name); it != kNames.end()) return {MathLowering::Helper1, it->second};
    if (name == "min") return {MathLowering::Helper1, "ombrix_m_min1"};
    if (name == "max") return {MathLowering::Helper1, "ombrix_m_max1"};
    if (name == "hypot") return {MathLowering::Helper1, "ombrix_m_hypot1"};
  } else if (argc == 2) {
    if (name == "min") return {MathLowering::Helper2, "ombrix_m_min2"};
    if (name == "max") return {MathLowering::Helper2, "ombrix_m_max2"};
    if (name == "hypot") return {MathLowering::Helper2, "ombrix_m_hypot2"};
    for (const auto& [n, helper] : kHelper2)
      if (n == name) return {MathLowering::Helper2, helper};
  }
  return {};
}

// Builds the module and the name-to-reference map that emitters look helpers up in. The references
// mean something only for this module, so the two are returned together; on a failure the
// half-filled module is destroyed with out.
std::optional<NativeModule> jit_native_setup() {
  // 1. The settings by name; a refusal ends the set-up quietly.
  machine::Settings settings;
  if (!settings.set("use_colocated_libcalls", "false") || !settings.set("is_pic", "false") ||
      !settings.set("opt_level", "speed"))
    return std::nullopt;
  // 2-5. The host target and the module.
  NativeModule out;
  out.module = machine::Module::create(settings);
  if (!out.module) {
    jit_native_report_failure("isa setup");
    return std::nullopt;
  }
  // 6-7. Every helper, in table order, as an import of its kind's signature.
  machine::Signature kinds[7];
  for (uint8_t k = 0; k < 7; ++k) kinds[k] = jit_helper_signature(k);
  for (const JitHelperEntry& h : jit_helper_table()) {
    std::optional<machine::FuncRef> ref = out.module->import_function(h.name, h.function, kinds[h.kind]);
    if (!ref) {
      jit_native_report_failure("symbol declaration");
      return std::nullopt;
    }
    // ombrix_to_int32 and ombrix_to_uint32 share one address but are imported separately, so each
    // name gets its own entry.
    out.helpers.emplace(h.name, *ref);
  }
  return out;
}

}  // namespace js
