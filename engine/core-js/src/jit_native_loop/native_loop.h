#pragma once
// Hot loops as machine code: the lowering of a translated loop into one
// function `ombrix_loop` that runs whole iterations, holds every effect of an
// iteration in machine registers and pending slots, and writes the engine's
// memory only at the iteration's back edge (the commit). An exit anywhere
// else leaves memory as the last commit left it, so the baseline tier can
// take over at the loop header.
//
// The lowering accepts a loop in four passes: the object-use marking (which
// element reads yield objects), the acceptance scan (ops, limits, order of
// exit tests and stores), the removal of let declarations without a value,
// and the register-kind inference over the operand stack. Any refusal is
// silent and leaves nothing; only a failure of the code generator itself is
// reported (and turns the native tiers off for the process).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jit/loop_ir.h"
#include "jit_native/machine_code.h"
#include "jit_native/runtime/native_runtime.h"

namespace js {

// How a loop register lives in the compiled code: 0 to 10 a typed array of
// that `TypedArrayKind` (element address and count), or one of these.
inline constexpr uint8_t kRegNumber = 11;    // one float, written back at every commit
inline constexpr uint8_t kRegArray = 12;     // a plain array: address of its Value words and count
inline constexpr uint8_t kRegFunction = 14;  // the callee of CallInline: nothing (the caller checks it)
inline constexpr uint8_t kRegString = 15;    // its characters as 32-bit values, and their count
inline constexpr uint8_t kRegObject = 16;    // the object's Value word
inline constexpr uint8_t kRegUnknown = 255;  // nothing
inline bool is_typed_array_kind(uint8_t kind) { return kind <= 10; }

// At most this many element stores and property stores per loop, and
// inference sweeps per compilation.
inline constexpr size_t kMaxLoopSetIndex = 16;
inline constexpr size_t kMaxLoopSetProp = 8;
inline constexpr int kMaxInferenceSweeps = 5;

// The method a CallInlineRecv reads from the object in `reg`: it must be the
// function of call target `call`.
struct LoopReceiver {
  std::string name;
  uint16_t reg = 0;
  uint16_t call = 0;
};

struct CompiledLoop {
  std::unique_ptr<machine::Module> module;  // owns the code
  std::vector<uint8_t> kinds;               // one RegisterKind per register
  std::vector<uint8_t> set_index_targets;   // 1: the array operand of some SetIndex
  // Per register: whether it is the callee of a CallInline, and of which call target.
  std::vector<uint8_t> callee_bound;
  std::vector<uint16_t> callee_of;
  // The property helpers' names: the loop's property names, then the
  // this-property names of its method callees.
  std::vector<std::string> names;
  std::vector<LoopReceiver> receivers;
  CompiledLoopFn entry = nullptr;
};

// The call target a CallInline or CallInlineRecv stands for, as the lowering
// sees it: the callee's translated body and its declared parameter count.
struct LoopCallTarget {
  const JitFunction* body = nullptr;
  size_t params = 0;
};

// Compiles a translated loop (`ops` ends with Back, registers 0 to
// reg_count - 1). `hints` holds a TypedArrayKind 0 to 8 for a register that
// holds such a typed array now, else 255 (a shorter list leaves the rest at
// 255). None: the loop is not for the native tier.
std::optional<CompiledLoop> jit_native_compile_loop(const std::vector<JitOp>& ops, size_t reg_count,
                                                    const std::vector<std::string>& math_names,
                                                    const std::vector<LoopCallTarget>& calls,
                                                    const std::vector<uint8_t>& hints,
                                                    const std::vector<std::string>& prop_names);

// Whether a callee body computes a number from numbers only, so that a call
// with `argc` arguments can be emitted inline.
bool jit_callee_is_numeric(const JitFunction& body, size_t params, size_t argc);

}  // namespace js
