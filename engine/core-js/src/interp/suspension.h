#pragma once
// The await step the dispatch loop calls out of line, over the parts of the
// running loop's state it reads and changes.
#include <cstdint>
#include <vector>

#include "js/vm.h"
#include "operand_stack.h"

namespace js {

struct RunView {
  std::vector<CallFrame>& frames;
  OperandStack& stack;
  ControlStacks& ctl;
  Rc<Env>& env;
  Value& completion;
  uint64_t& pc;
  // The run's emptied entry vector, whose room a suspension may take.
  std::vector<Value>& kept_words;
};

struct AwaitOutcome {
  enum Kind {
    Push,      // push `value` and go on with the next instruction
    Continue,  // the frame left; the caller goes on at the pc set
    End,       // the run ends with `value`
    Throw,     // throw `value` here
  } kind;
  Value value;
};

// Await: a value that is not a promise passes through; an async function
// frame suspends until the promise settles; anywhere else the await waits in
// place, draining jobs and timers.
AwaitOutcome await_step(Vm& vm, RunView run, Value awaited);

}  // namespace js
