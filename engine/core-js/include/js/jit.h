#pragma once
// The loop JIT as the rest of the engine sees it: the engine switches with the
// JIT gate, and the door the interpreter offers its backward jumps to.
#include <cstdint>
#include <string>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;
struct Env;
struct CodeVec;
struct FnDef;

// ---- switches ----
// Each is read from the environment once, on first use, and kept for the
// process (a value that is not valid UTF-8 counts as absent).
// OMBRIX_NO_JIT present (any text, the empty one too): no JIT tier runs.
bool jit_allowed_for_process();
// OMBRIX_NO_NATIVE_JIT exactly "1": the machine-code tiers are off.
bool native_jit_allowed();
// OMBRIX_NO_IC present: the interpreter's member caches are off.
bool member_cache_switch_on();
// OMBRIX_NO_SCOPE_IC present: Load and Store resolve every name in full.
bool scope_cache_switch_on();
// OMBRIX_NO_RESUMABLE_AWAIT exactly "1": an await waits in place.
bool resumable_await_switch_on();
// OMBRIX_API_TRACE present and not exactly "0".
bool api_trace_on();
// OMBRIX_SKIP_SCRIPT: the comma-separated entries, trimmed, empty ones dropped.
const std::vector<std::string>& skipped_script_entries();
// OMBRIX_JIT_EAGER present: loops tier up at their first arrival, so whole
// suites run through the JIT.
bool jit_eager();
// OMBRIX_JIT_DEBUG, read afresh at each use: 0 when unset or not one of the
// texts "1" to "4", else that level.
int jit_debug_level();
// The comma list rule of OMBRIX_SKIP_SCRIPT, on any text.
std::vector<std::string> split_switch_list(std::string_view text);

// The gate every tier asks first: the process allows the JIT and this
// thread's JIT-off flag is clear.
bool jit_enabled();
// The per-thread JIT-off flag an embedder may raise (clear when a thread starts).
void set_thread_jit_off(bool off);

// ---- tier-up ----
// What the interpreter does after offering a backward jump: jump as usual
// (nothing ran), continue at the loop header with `value` as its completion
// value, or throw `value` at the jump.
struct LoopOffer {
  enum Status : uint8_t { NothingRun = 0, AtHeader = 1, Threw = 2 } status = NothingRun;
  Value value;
};
// The arrival counter value of a loop that is never offered again.
inline constexpr int32_t kLoopRejected = -1;
// Whether the jump at `jump` is still worth offering (the interpreter reads
// the counter itself, so rejected loops cost no call).
inline bool loop_offer_wanted(const std::vector<int32_t>& counters, uint64_t jump) {
  return jump >= counters.size() || counters[jump] != kLoopRejected;
}
// A backward jump at `jump` of `code` to `header`, with the operand stack
// empty above the frame's base. The completion value comes in with ownership
// and goes back in the result when a tier ran. The Vm's step count must be
// up to date; the tiers count on it.
LoopOffer jit_on_backward_jump(Vm& vm, CodeVec& code, uint64_t header, uint64_t jump, Env& env, Value completion);

// What the loop tiers did on this thread (for tests and benchmarks): loops
// translated and refused, tier runs, runs that handed their loop back, and
// iterations completed in a tier; of the machine-code tier: loops compiled,
// arrivals it ran, arrivals its entry checks sent to the baseline tier, and
// runs that left through a guard (the loop's code is dropped then).
struct LoopJitStats {
  uint64_t translated = 0, refused = 0, runs = 0, handed_back = 0, iterations = 0;
  uint64_t native_compiled = 0, native_runs = 0, entry_check_failures = 0, guard_exits = 0;
};
LoopJitStats& loop_jit_stats();

// ---- hot functions ----
// The hot-function tier's answer to an offered call: handled, with the call's
// result, or not handled (the caller then performs the call itself, from the
// start, as if the tier had not been asked).
struct FunctionOffer {
  bool handled = false;
  Value value;
};
// A call of a bytecode function that is neither async, a generator nor an
// arrow, offered before the caller builds its frame: `code` holds the body at
// the definition's entry, `env` is the scope the Function value captured.
// Not offered while the debugger hook is armed. The tier runs no script and
// changes nothing but the Vm's step count, on which it counts its work against
// the step limit, whether it handles the call or not.
FunctionOffer jit_call_native_entry(Vm& vm, const CodeVec& code, FnDef& def, const Env* env, const Value* args,
                                    size_t argc);
// Calls from native code that holds its arguments as numbers (the
// WebAssembly import glue). `jit_number_entry` gives the machine code of
// `def` once its body is hot, reads no free name, does not call itself and
// computes with numbers only (compiling it at the first such ask), and none
// before that, when the body is refused or the machine-code tier is off for
// the process or this thread; the caller may keep it for as long as `def`
// lives. `jit_run_number_entry` runs it on `args` (its parameter count of
// them) and gives the number result; not handled when the run bailed out or
// met the step limit, and then nothing ran and the caller makes the
// ordinary call. The caller checks the debugger hook as for the offer above;
// the run counts its work on the Vm's step count.
struct NativeEntry;
struct NumberCallOffer {
  bool handled = false;
  double value = 0;
};
const NativeEntry* jit_number_entry(Vm& vm, FnDef& def);
size_t jit_number_entry_params(const NativeEntry& entry);
NumberCallOffer jit_run_number_entry(Vm& vm, const NativeEntry& entry, const double* args);
// MakeFunction: the closure shares its literal's JIT cells, so the literal's
// body is translated once for all its closures.
void jit_share_function_cells(FnDef& literal, FnDef& closure);

// What the hot-function tier did on this thread: bodies translated and
// rejected, hot calls handled and hot calls left to the caller, hot calls
// handled as machine code and machine-code runs that went to the
// function-body interpreter instead (arguments not all numbers, or a bail-out).
struct FunctionJitStats {
  uint64_t translated = 0, rejected = 0, handled = 0, unhandled = 0, native = 0, bailed_out = 0;
};
FunctionJitStats& function_jit_stats();

}  // namespace js
