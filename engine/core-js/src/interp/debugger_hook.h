#pragma once
// Where the dispatch loop meets the debugger: the pause point before an
// instruction and the `debugger` statement.
#include <cstdint>
#include <vector>

namespace js {

struct Vm;
struct Env;
struct CallFrame;

// Sampled once at a run's entry: interactive debugging or breakpoints.
bool debugger_hook_armed();
// Before the instruction at `pc`: breakpoints and stepping.
void debugger_pause_point(Vm& vm, uint64_t pc, Env& env, const std::vector<CallFrame>& frames);
void debugger_statement(Vm& vm, Env& env, const std::vector<CallFrame>& frames);

}  // namespace js
