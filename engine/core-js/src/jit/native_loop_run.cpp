// The machine-code tier's side of a hot loop. The decision is made once per
// loop record; a run checks at every arrival what the compiled code takes
// for granted (kinds, callee identities, typed-array windows, no aliasing of
// a written array), hands the code its tables and a step budget, and writes
// the registers back whatever the exit. Arrays a run reads or writes are
// borrowed for the call only, and no script runs while they are.
#include "jit/native_loop_run.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/debug_quote.h"
#include "base/utf8.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/jit.h"
#include "js/vm.h"
#include "jit/function_ir.h"
#include "jit/register_binding.h"

namespace js {

namespace {

constexpr uint64_t kStepsPerIteration = 8;
// The budget of a run without a step limit: the count the code keeps is an
// i64, and 8 steps an iteration must still add up.
constexpr int64_t kUnlimitedBudget = INT64_MAX / 8;

// The once-per-process note that the first hot loop became machine code.
std::atomic<bool> g_native_note_taken{false};

std::string list_text(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

void print_hints(const TranslatedLoop& loop, const std::vector<uint8_t>& hints) {
  std::vector<std::string> names, kinds;
  for (const std::string& n : loop.regs) names.push_back(base::debug_quoted(n));
  for (uint8_t h : hints) kinds.push_back(std::to_string(h));
  std::string line = "  regs " + list_text(names) + " ta_hints " + list_text(kinds) + "\n";
  std::fputs(line.c_str(), stderr);
}

void print_rejection(const TranslatedLoop& loop) {
  std::string out = "ombrix core-js: native tier REJECTED a loop (" + std::to_string(loop.ops.size()) + " ops, " +
                    std::to_string(loop.regs.size()) + " regs)\n";
  for (size_t i = 0; i < loop.ops.size(); ++i) {
    char index[24];
    std::snprintf(index, sizeof index, "%3zu", i);
    out += std::string("  [") + index + "] " + jit_op_text(loop.ops[i]) + "\n";
  }
  std::fputs(out.c_str(), stderr);
}

std::optional<Value> register_value(const std::string& name, Vm& vm, Env& env) {
  uint32_t hops = 0;
  // An uninitialized binding is the interpreter's to throw for.
  if (std::optional<Value> v = env_resolve(&env, name, hops)) return v->is_uninitialized() ? std::nullopt : v;
  auto it = vm.globals.find(BindingName(name));
  if (it == vm.globals.end() || it->second.is_uninitialized()) return std::nullopt;
  return it->second;
}

bool expected_function(const Value& v, const InlineCallee& target) {
  return v.is_function() && v.fn_def() == target.function.fn_def();
}

// What one run holds: the tables, the borrows and the string buffers.
struct RunTables {
  std::vector<uint64_t> regs, lens;
  std::vector<uint8_t*> refs;
  std::vector<std::unique_ptr<ReadBorrow>> reads;
  std::vector<std::unique_ptr<WriteBorrow>> writes;
  std::vector<std::vector<uint32_t>> texts;
  std::vector<Rc<ByteBuffer>> buffers;
};

// Borrows an element list for the run; false when it is borrowed already in
// a way this borrow conflicts with (the run then does not happen).
bool borrow_elements(RunTables& t, BorrowState& state, bool write) {
  if (write) {
    if (state.n != 0) return false;
    t.writes.push_back(std::make_unique<WriteBorrow>(state));
  } else {
    if (state.n < 0) return false;
    t.reads.push_back(std::make_unique<ReadBorrow>(state));
  }
  return true;
}

// Steps 5 to 7 of an arrival: the tables filled register by register; false
// is an entry-check failure.
bool fill_tables(const CompiledLoop& code, const NativeLoopState& state, const TranslatedLoop& loop,
                 const std::vector<Value>& values, RunTables& t) {
  const size_t n = code.kinds.size();
  t.regs.assign(n, 0);
  t.lens.assign(n, 0);
  t.refs.assign(n, nullptr);
  // The alias check first: no borrow may be taken for a run that fails it.
  std::vector<const void*> identity(n, nullptr);
  std::vector<TypedArrayBuffer> views(n);
  for (size_t r = 0; r < n; ++r) {
    const uint8_t k = code.kinds[r];
    if (is_typed_array_kind(k)) {
      views[r] = typed_array_view_buffer(values[r]);
      if (!views[r].buffer || static_cast<uint8_t>(views[r].kind) != k) return false;
      identity[r] = views[r].buffer.get();
    } else if (k == kRegArray) {
      if (!values[r].is_array()) return false;
      identity[r] = values[r].array_data();
    }
  }
  for (size_t r = 0; r < n; ++r) {
    if (!identity[r]) continue;
    for (size_t q = r + 1; q < n; ++q)
      if (identity[q] == identity[r] && (code.set_index_targets[r] || code.set_index_targets[q])) return false;
  }
  for (size_t r = 0; r < n; ++r) {
    const uint8_t k = code.kinds[r];
    const Value& v = values[r];
    const bool written = code.set_index_targets[r] != 0;
    if (k == kRegNumber) {
      if (loop.let_regs[r]) continue;  // a fresh let: declared before any read
      if (!v.is_number()) return false;
      double d = v.as_number();
      std::memcpy(&t.regs[r], &d, 8);
    } else if (k == kRegArray) {
      ArrayData& data = *v.array_data();
      // A written array must take plain element writes: a frozen or
      // read-only-marked one is the interpreter's to refuse.
      if (written && data.named.is_object() && data.named.props()->write_marks) return false;
      // Holes read through the interpreter (an accessor defined there, the prototype chain).
      if (data.holes) return false;
      if (!borrow_elements(t, data.borrow, written)) return false;
      t.refs[r] = reinterpret_cast<uint8_t*>(data.items.data());
      t.lens[r] = data.items.size();
    } else if (k == kRegFunction) {
      if (!code.callee_bound[r] || code.callee_of[r] >= state.calls.size() ||
          !expected_function(v, state.calls[code.callee_of[r]]))
        return false;
    } else if (k == kRegString) {
      if (!v.is_str()) return false;
      std::string_view text = v.str();
      std::vector<uint32_t> chars;
      chars.reserve(v.str_record()->chars + 1);
      for (size_t pos = 0; pos < text.size();) chars.push_back(base::utf8_next(text, pos));
      t.lens[r] = chars.size();
      if (chars.empty()) chars.push_back(0);
      t.texts.push_back(std::move(chars));
      t.refs[r] = reinterpret_cast<uint8_t*>(t.texts.back().data());
    } else if (k == kRegObject) {
      if (!v.is_object()) return false;
      t.refs[r] = reinterpret_cast<uint8_t*>(v.bits());
    }
  }
  // Receivers: the method each finds (its own, or its class's) must be the
  // expected function.
  for (const LoopReceiver& rc : code.receivers) {
    const Value& o = values[rc.reg];
    if (!o.is_object() || rc.call >= state.calls.size()) return false;
    std::optional<Value> method = jit_receiver_method(o, rc.name);
    if (!method || !expected_function(*method, state.calls[rc.call])) return false;
  }
  // Typed arrays: the window must lie in the buffer.
  for (size_t r = 0; r < n; ++r) {
    if (!is_typed_array_kind(code.kinds[r])) continue;
    const TypedArrayBuffer& view = views[r];
    const uint64_t size = typed_array_element_size(view.kind);
    if (view.length > UINT64_MAX / size) return false;
    const uint64_t bytes = view.length * size;
    if (view.byte_offset > UINT64_MAX - bytes || view.byte_offset + bytes > view.buffer->size()) return false;
    t.refs[r] = view.buffer->data() + view.byte_offset;
    t.lens[r] = view.length;
    t.buffers.push_back(view.buffer);
  }
  return true;
}

}  // namespace

void jit_decide_native_loop(NativeLoopState& state, const TranslatedLoop& loop, Vm& vm, Env& env) {
  state.kind = NativeLoopState::Kind::NoNativeCode;
  if (!native_jit_allowed() || jit_native_disabled()) return;
  std::vector<InlineCallee> calls;
  if (!loop.call_names.empty()) {
    std::optional<std::vector<InlineCallee>> resolved =
        jit_resolve_callees(loop.call_names, vm.main_code.get(), vm.globals, &env, loop.written_names);
    if (!resolved) return;
    calls = std::move(*resolved);
  }
  std::vector<uint8_t> hints(loop.regs.size(), kRegUnknown);
  for (size_t r = 0; r < loop.regs.size(); ++r) {
    std::optional<Value> v = register_value(loop.regs[r], vm, env);
    if (!v) continue;
    TypedArrayKind k = typed_array_view_buffer(*v).kind;
    if (k <= TypedArrayKind::Float64) hints[r] = static_cast<uint8_t>(k);
  }
  if (jit_debug_level() == 2) print_hints(loop, hints);
  std::vector<LoopCallTarget> targets;
  for (const InlineCallee& c : calls) targets.push_back({c.body.get(), c.params});
  std::optional<CompiledLoop> code =
      jit_native_compile_loop(loop.ops, loop.regs.size(), loop.math_names, targets, hints, loop.prop_names);
  if (!code) {
    if (jit_debug_level() == 2) print_rejection(loop);
    return;
  }
  if (!g_native_note_taken.exchange(true) && jit_debug_level() == 1)
    std::fputs("ombrix core-js: native tier active (first hot loop compiled to machine code)\n", stderr);
  state.code = std::move(code);
  state.calls = std::move(calls);
  state.kind = NativeLoopState::Kind::Code;
}

NativeLoopOutcome jit_run_native_loop(const NativeLoopState& state, const TranslatedLoop& loop, Vm& vm, Env& env,
                                      Value completion) {
  NativeLoopOutcome out;
  if (state.kind != NativeLoopState::Kind::Code || !state.code) return {NativeLoopOutcome::EntryFailed, std::move(completion)};
  const CompiledLoop& code = *state.code;
  // 1-3. The name table, the Math names, the registers.
  if (!loop.math_names.empty() && !jit_resolve_math(loop.math_names, vm.globals, &env))
    return {NativeLoopOutcome::EntryFailed, std::move(completion)};
  std::optional<BoundRegisters> bound = jit_bind_registers(loop, vm.globals, env);
  if (!bound || bound->values.size() != code.kinds.size()) return {NativeLoopOutcome::EntryFailed, std::move(completion)};
  if (!code.names.empty()) jit_set_native_prop_names(code.names);
  // 4-10.
  const bool limited = vm.step_limit != 0;
  NativeLoopOutcome::Status status = NativeLoopOutcome::Ran;
  bool out_of_steps = false;
  std::vector<uint64_t> regs;
  {
    RunTables tables;
    if (!fill_tables(code, state, loop, bound->values, tables))
      return {NativeLoopOutcome::EntryFailed, std::move(completion)};
    for (;;) {
      int64_t budget = kUnlimitedBudget;
      if (limited) {
        uint64_t left = vm.steps >= vm.step_limit ? 0 : vm.step_limit - vm.steps;
        budget = static_cast<int64_t>(std::min<uint64_t>(left / kStepsPerIteration, kUnlimitedBudget));
        if (budget == 0) {
          out_of_steps = true;
          break;
        }
      }
      CompiledLoopExit exit = jit_invoke_compiled_loop(code.entry, tables.regs.data(), tables.refs.data(),
                                                       tables.lens.data(), budget);
      if (exit.completion_state == 1) completion = Value::number(exit.completion_value);
      else if (exit.completion_state == 2) completion = Value();
      if (exit.kind == 0) {
        vm.steps += kStepsPerIteration * exit.count;
        out.iterations += exit.count;
        break;
      }
      if (exit.kind == 1) {
        vm.steps += kStepsPerIteration * static_cast<uint64_t>(budget);
        out.iterations += static_cast<uint64_t>(budget);
        continue;
      }
      if (exit.kind == 2) {
        if (!limited) continue;
        vm.steps = vm.step_limit;
        out_of_steps = true;
        break;
      }
      status = NativeLoopOutcome::GuardFailed;
      break;
    }
    regs = std::move(tables.regs);
  }  // the borrows and buffers end here, before any script can run
  // The write-back: Number registers from the table, the rest as bound.
  std::vector<Value> values = std::move(bound->values);
  for (size_t r = 0; r < code.kinds.size(); ++r) {
    if (code.kinds[r] != kRegNumber) continue;
    uint64_t bits = regs[r];
    double d;
    std::memcpy(&d, &bits, 8);
    values[r] = Value::number(d);  // a NaN becomes the canonical one
  }
  jit_write_back_registers(loop.regs, values, bound->bindings, vm.globals, env);
  if (out_of_steps) return {NativeLoopOutcome::Threw, error_from_message("execution step limit exceeded"), out.iterations};
  out.status = status;
  out.value = std::move(completion);
  return out;
}

}  // namespace js
