#pragma once
// Hot loops in the machine-code tier: the one-time decision whether a loop
// gets machine code, and the run of that code at an arrival: the checks of
// what the code takes for granted, the register tables, the step budget,
// the exits and the write-back.
#include <cstdint>
#include <optional>
#include <vector>

#include "jit/loop_ir.h"
#include "jit_native_loop/native_loop.h"
#include "js/value.h"

namespace js {

struct Vm;
struct Env;

struct NativeLoopState {
  enum class Kind : uint8_t { NotTried, NoNativeCode, Code } kind = Kind::NotTried;
  std::optional<CompiledLoop> code;
  // The resolved call targets, in call-name order: their Function values
  // are the identities the loop's callee and receiver checks expect (and
  // keep those definitions alive).
  std::vector<InlineCallee> calls;
};

// Decides the state of a loop not tried yet: machine code when the native
// tier is allowed, the call targets resolve and the lowering accepts the
// loop; no native code otherwise, for good.
void jit_decide_native_loop(NativeLoopState& state, const TranslatedLoop& loop, Vm& vm, Env& env);

struct NativeLoopOutcome {
  // Ran: the exit test failed (value: the completion value); Threw (value:
  // the error); EntryFailed: the code cannot run this time and nothing
  // changed; GuardFailed: the code ran up to its last commit (value: the
  // completion value then) and must not run again.
  enum Status : uint8_t { Ran, Threw, EntryFailed, GuardFailed } status = EntryFailed;
  Value value;
  uint64_t iterations = 0;
};

// One arrival at a loop that has machine code. Every borrow of an array's
// elements and every buffer taken for the run is let go before it returns.
NativeLoopOutcome jit_run_native_loop(const NativeLoopState& state, const TranslatedLoop& loop, Vm& vm, Env& env,
                                      Value completion);

}  // namespace js
