// The "__debug_*" natives of a debugger-session realm. None reads `this`,
// none throws; a missing argument reads as undefined.
#include <cmath>
#include <iterator>

#include "js/builtins.h"
#include "js/debugger_engine.h"
#include "js/vm.h"
#include "debugger_natives.h"

namespace js {

namespace {

const Value& arg_or_undefined(const Value* args, size_t argc, size_t i) {
  // Static so that the returned reference stays valid after the call.
  static const Value undefined;
  return i < argc ? args[i] : undefined;
}

// A line is taken only from a number: clamped to 0..4294967295 and cut
// toward zero, NaN giving 0; anything else (a numeric string too) gives 0.
uint32_t line_argument(const Value* args, size_t argc) {
  const Value& v = arg_or_undefined(args, argc, 0);
  if (!v.is_number()) return 0;
  double d = v.as_number();
  // Written as a negated comparison so that NaN, which compares false with everything, leaves here
  // along with zero and the negatives.
  if (!(d > 0)) return 0;
  // The upper clamp has to precede the cast, since converting a double outside the target's range
  // is undefined. 5e9 gives 4294967295, 12.9 gives 12 and 0.5 gives 0.
  if (d >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(std::trunc(d));
}

Completion done() { return Completion::normal(Value()); }

Completion debug_enable(const Value&, const Value*, size_t) {
  DebuggerThreadState& s = debugger_thread_state();
  // Declared ahead of the borrow because locals are destroyed in reverse order; below it, the old
  // value would be released while the record is still borrowed for writing.
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.record_borrow);
  s.debug_record.armed = true;
  old = std::exchange(s.debug_record.paused_object, std::nullopt);
  s.debug_record.hits = 0;
  return done();
}

// Clears only the armed flag: the paused object and the hit count stay readable until debug_enable
// resets them, or debug_resume drops the object.
Completion debug_disable(const Value&, const Value*, size_t) {
  DebuggerThreadState& s = debugger_thread_state();
  WriteBorrow writing(s.record_borrow);
  s.debug_record.armed = false;
  return done();
}

Completion debug_paused(const Value&, const Value*, size_t) {
  DebuggerThreadState& s = debugger_thread_state();
  ReadBorrow reading(s.record_borrow);
  // The value is copied into the completion before the borrow ends, so the caller holds its own
  // reference. No paused object reads as null, not undefined.
  return Completion::normal(s.debug_record.paused_object ? *s.debug_record.paused_object : Value::null());
}

Completion debug_hits(const Value&, const Value*, size_t) {
  return Completion::normal(Value::number(debug_record_value()));
}

Completion debug_resume(const Value&, const Value*, size_t) {
  DebuggerThreadState& s = debugger_thread_state();
  std::optional<Value> old;  // released once the borrow has ended
  WriteBorrow writing(s.record_borrow);
  old = std::exchange(s.debug_record.paused_object, std::nullopt);
  return done();
}

Completion debug_pause_exceptions(const Value&, const Value* args, size_t argc) {
  set_pause_on_exceptions(arg_or_undefined(args, argc, 0).to_string());
  return done();
}

Completion debug_eval_frame(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  // With no running Vm the answer is an ordinary string, so a caller has to compare the text to
  // tell this case from a result.
  if (!vm) return Completion::normal(Value::from_str("<not paused>"));
  FrameEvalResult r = debugger_eval_in_frame(*vm, arg_or_undefined(args, argc, 0).to_string());
  return Completion::normal(Value::from_string(std::move(r.text)));
}

Completion debug_set_breakpoint(const Value&, const Value* args, size_t argc) {
  debugger_add_breakpoint(line_argument(args, argc));
  return done();
}

Completion debug_clear_breakpoint(const Value&, const Value* args, size_t argc) {
  debugger_remove_breakpoint(line_argument(args, argc));
  return done();
}

Completion debug_clear_breakpoints(const Value&, const Value*, size_t) {
  debugger_clear_breakpoints();
  return done();
}

Completion debug_set_interactive(const Value&, const Value* args, size_t argc) {
  // A missing argument counts as false and turns interactive mode off. Either way the call also
  // discards the recorded stops and any queued replay.
  debugger_set_enabled(arg_or_undefined(args, argc, 0).to_boolean());
  return done();
}

Completion debug_step(const Value&, const Value* args, size_t argc) {
  // Any text but "over", "into" or "out" means continue, a missing argument included.
  debugger_resume(arg_or_undefined(args, argc, 0).to_string());
  return done();
}

Completion debug_script_source(const Value&, const Value*, size_t) {
  return Completion::normal(Value::from_string(debug_text_slot()));
}

Completion debug_possible_lines(const Value&, const Value*, size_t) {
  std::vector<Value> lines;
  for (uint32_t line : line_list_snapshot()) lines.push_back(Value::number(line));
  return Completion::normal(Value::new_array(std::move(lines)));
}

// [state, result] of an engine promise (its record is no property a script
// could read), null for any other value.
Completion debug_promise_state(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_or_undefined(args, argc, 0);
  // Tested first, so that the state and result are asked only of a real promise.
  if (!is_promise(v)) return Completion::normal(Value::null());
  return Completion::normal(Value::new_array({Value::number(promise_state(v)), promise_result(v)}));
}

// Paired by index with kDebugNativeNames, so both lists must keep the same order. The assertion
// below compares only their lengths: two swapped entries would still compile and bind each
// function under the other's name.
constexpr NativeFn kDebugNatives[] = {
    debug_enable,         debug_disable,          debug_paused,          debug_hits,
    debug_resume,         debug_pause_exceptions, debug_frame_scope,     debug_eval_frame,
    debug_set_breakpoint, debug_clear_breakpoint, debug_clear_breakpoints, debug_set_interactive,
    debug_step,           debug_script_source,    debug_possible_lines,  debug_promise_state};
static_assert(std::size(kDebugNatives) == std::size(kDebugNativeNames));

}  // namespace

// Outside the unnamed namespace because the header shares it. Without a saved scope each call
// makes a fresh empty object, so properties set on one result do not show up in the next.
Completion debug_frame_scope(const Value&, const Value*, size_t) {
  const std::optional<Value>& scope = debugger_thread_state().frame_scope;
  return Completion::normal(scope ? *scope : Value::new_object());
}

// The engine is installed before its natives become reachable. Existing globals with the same
// names are overwritten, so installing again replaces the bindings.
void install_debugger_natives(GlobalBindings& globals) {
  install_debugger_engine();
  for (size_t i = 0; i < std::size(kDebugNatives); ++i)
    globals.insert_or_assign(BindingKey(kDebugNativeNames[i]), Value::new_native(kDebugNatives[i]));
}

void install_debugger_natives(Vm& vm) { install_debugger_natives(vm.globals); }

}  // namespace js
