#pragma once
// What machine code of the native tiers calls and is called with: the
// runtime helper table (plain extern "C" functions, the host's SysV calling
// convention), the per-thread property context of the property helpers, the
// Math lowering table, the once-per-process switch that turns the native
// tiers off after a code-generator failure, and the per-compilation set-up of
// a generator module with every helper imported.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "jit_native/machine_code.h"

extern "C" {
// Kind 0: f64 -> i32 (the same function under both names).
int32_t ombrix_to_int32(double x);
// Kind 1: f64 -> f64; kind 2: (f64, f64) -> f64.
double ombrix_fmod(double a, double b);
double ombrix_pow(double a, double b);
double ombrix_m_round(double x);
double ombrix_m_sign(double x);
double ombrix_m_cbrt(double x);
double ombrix_m_sin(double x);
double ombrix_m_cos(double x);
double ombrix_m_tan(double x);
double ombrix_m_exp(double x);
double ombrix_m_log(double x);
double ombrix_m_log2(double x);
double ombrix_m_log10(double x);
double ombrix_m_atan2(double a, double b);
double ombrix_m_min1(double x);
double ombrix_m_max1(double x);
double ombrix_m_min2(double a, double b);
double ombrix_m_max2(double a, double b);
double ombrix_m_hypot1(double x);
double ombrix_m_hypot2(double a, double b);
double ombrix_m_imul(double a, double b);
double ombrix_m_clz32(double x);
double ombrix_m_fround(double x);
double ombrix_m_asin(double x);
double ombrix_m_acos(double x);
double ombrix_m_atan(double x);
double ombrix_m_sinh(double x);
double ombrix_m_cosh(double x);
double ombrix_m_tanh(double x);
double ombrix_m_log1p(double x);
double ombrix_m_expm1(double x);
// Kind 3: a typed-array element store (the caller checked the index).
void ombrix_ta_store(uint8_t* elements, int32_t kind, int64_t index, double value);
// Kinds 4 to 6: numeric own-property reads and writes of an Object's Value bits.
int32_t ombrix_get_prop(int64_t object, int32_t name_id, double* out);
int32_t ombrix_set_prop_ok(int64_t object, int32_t name_id);
void ombrix_set_prop(int64_t object, int32_t name_id, int64_t value_bits);
}

namespace js {

struct JitHelperEntry {
  const char* name;
  const void* function;
  uint8_t kind;
};
inline constexpr size_t kJitHelperCount = 36;
const std::array<JitHelperEntry, kJitHelperCount>& jit_helper_table();
// The call signature of helper kind 0 to 6.
machine::Signature jit_helper_signature(uint8_t kind);

// Replaces the property helpers' name table (name id i is names[i]) and
// resets their inline cache to one empty slot per name.
void jit_set_native_prop_names(const std::vector<std::string>& names);

// A compiled loop's entry: (registers, register element pointers, register
// lengths, completion value, completion state, budget) -> count or exit code.
using CompiledLoopFn = int64_t (*)(uint64_t* registers, uint8_t** elements, uint64_t* lengths, double* completion,
                                   int32_t* completion_state, int64_t budget);
struct CompiledLoopExit {
  // 0 the exit test failed, 1 budget used up at the back edge, 2 at an inner
  // backward jump, 3 a guard failed.
  uint8_t kind = 0;
  uint64_t count = 0;             // iterations (kind 0), else the budget passed in
  uint8_t completion_state = 0;   // 0 nothing, 1 a value, 2 cleared
  double completion_value = 0.0;  // for state 1
};
CompiledLoopExit jit_invoke_compiled_loop(CompiledLoopFn entry, uint64_t* registers, uint8_t** elements,
                                          uint64_t* lengths, int64_t budget);

// Turns the native tiers off for the process; the first call prints one line
// naming the step that failed.
void jit_native_report_failure(std::string_view what);
bool jit_native_disabled();

// The last steps of every native compile: the function `emit` fills is
// defined in `module` and the module mapped executable. The entry address,
// or null: an emission that refuses (`emit` answers false) is quiet, a failed
// definition or mapping is reported as above.
template <class Emit>
const void* define_and_map_function(machine::Module& module, machine::FuncRef fn, Emit&& emit) {
  bool defined = false;
  {
    std::unique_ptr<machine::FunctionBuilder> builder = module.build_function(fn);
    if (builder) {
      if (!emit(*builder)) return nullptr;
      defined = module.define_function(*builder);
    }
  }
  if (!defined) {
    jit_native_report_failure("function definition");
    return nullptr;
  }
  if (!module.finalize_definitions()) {
    jit_native_report_failure("executable mapping");
    return nullptr;
  }
  return module.function_address(fn);
}

// How Math.name with `argc` arguments runs in native code.
struct MathLowering {
  enum Kind : uint8_t { Refused, Inline, Helper1, Helper2 } kind = Refused;
  std::string_view name;  // Inline: "abs", "ceil", "floor", "sqrt" or "trunc"; else the helper's name
};
MathLowering jit_math_lowering(std::string_view name, size_t argc);

// A generator module for one compilation, every helper imported.
struct NativeModule {
  std::unique_ptr<machine::Module> module;
  std::unordered_map<std::string, machine::FuncRef> helpers;
};
// None when the native tier is not available for this request (a failure is
// reported, but for a refused setting).
std::optional<NativeModule> jit_native_setup();

}  // namespace js
