#pragma once
// Whole hot functions as machine code: the entry type pass that proves a
// translated body computes with numbers and booleans only and calls itself,
// the lowering of such a body into one function `ombrix_entry`, and the
// operator lowerings it shares with the loop tier.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jit/loop_ir.h"
#include "jit_native/machine_code.h"

namespace js {

// The compiled function: (argument vector, free vector, depth, budget, status
// word) -> result. The budget is two words shared by all nested calls: the
// self calls left, then the step allowance, which every op run takes one
// from (the function-body interpreter's count), so a run meets the Vm's step
// limit where that interpreter would; it is read below zero when the run
// went past it. The status word reads 0 after a bail-out, when the result
// means nothing.
using NativeEntryFn = double (*)(const double* args, const double* free_values, int64_t depth, int64_t* budget,
                                 int32_t* status);

// One compiled function; its module owns the code's pages, so the code lives
// exactly as long as this record.
struct NativeEntry {
  std::unique_ptr<machine::Module> module;
  NativeEntryFn code = nullptr;
  size_t params = 0;
  size_t free_count = 0;
};

// Self calls nest at most this deep (depths 0 to 200); a run makes at most
// kNativeSelfCallBudget of them.
inline constexpr int64_t kNativeMaxDepth = 200;
inline constexpr int64_t kNativeSelfCallBudget = 50'000'000;
// The step allowance of a run without a step limit.
inline constexpr int64_t kNativeUnlimitedSteps = INT64_MAX / 4;

// The entry type pass alone: whether `ops` is a body the native tier
// compiles (numbers and booleans, fixed stack shapes at joins, one number at
// the end, at least one self call).
bool jit_entry_type_pass(const JitOp* ops, size_t count, size_t params, const std::vector<std::string>& free_names,
                         std::string_view own_name);

// Whether the pass asks for a self call: the hot-function tier compiles
// only recursive bodies (a plain one gains little over its interpreter once
// the call is paid for); a body native code calls with numbers already in
// hand gains from any.
enum class EntryCalls : uint8_t { SelfCallNeeded, AnyBody };

// Compiles a translated body; none when the type pass refuses it or the
// generator fails (a failure turns the native tiers off, with its one line).
std::optional<NativeEntry> jit_native_compile_entry(const JitOp* ops, size_t count, size_t params,
                                                    const std::vector<std::string>& free_names,
                                                    std::string_view own_name,
                                                    EntryCalls calls = EntryCalls::SelfCallNeeded);

// The helpers the operator lowerings call.
struct BinopHelpers {
  machine::FuncRef to_int32, to_uint32, fmod, pow;
};
struct LoweredBinop {
  machine::Value value;
  bool boolean = false;  // an I8 for the comparisons, else an F64
};
// A binary operator on two F64 operands (a pushed first).
LoweredBinop jit_lower_binop(machine::FunctionBuilder& b, BinOp op, machine::Value a, machine::Value c,
                             const BinopHelpers& helpers);
// ToInt32 (signed) or ToUint32 of an F64 as an I32: inline in range, else
// through the helper.
machine::Value jit_lower_to_int32(machine::FunctionBuilder& b, machine::FuncRef helper, machine::Value x,
                                  bool is_signed);

}  // namespace js
