#pragma once
// The baseline tier: runs a translated loop op by op, one committed
// iteration at a time.
#include <cstdint>

#include "jit/loop_ir.h"
#include "js/value.h"

namespace js {

struct Vm;
struct Env;

struct BaselineOutcome {
  // Exit: the loop's exit test failed; HandedBack: the interpreter takes
  // over at the header; Threw: `value` is the thrown value.
  enum Status : uint8_t { Exit = 0, HandedBack = 1, Threw = 2 } status = HandedBack;
  Value value;  // the committed completion value, or the thrown value
  uint64_t iterations = 0;  // completed (committed) in this run
};

// An iteration's writes to arrays and objects are undone unless it reaches
// its back edge; whatever the tier does not handle abandons the iteration and
// hands the loop back with the variables, the completion value and the heap
// as after the last completed iteration. The registers are written back
// before it returns, whatever the status. Steps count on the Vm's counter
// against its step limit (0: none), one per op.
BaselineOutcome jit_run_baseline(const TranslatedLoop& loop, Vm& vm, Env& env, Value completion);

}  // namespace js
