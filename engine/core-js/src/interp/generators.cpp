// Generator objects: creation, and resumption as a new run over the saved
// frame state.
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

Completion native_return_self(const Value& self, const Value*, size_t) { return Completion::normal(self); }

GeneratorSlot slot_in_state(GeneratorSlot::State state) {
  GeneratorSlot s;
  s.state = state;
  return s;
}

Value iter_result(Value v, bool done) {
  return Value::object_from_pairs({{"value", std::move(v)}, {"done", Value::boolean(done)}});
}

}  // namespace

Value start_generator(Vm& vm, const Value& callee, Rc<Env> env) {
  FnDef* def = callee.fn_def();
  GeneratorSlot slot;
  slot.env = std::move(env);
  slot.function_name = def->name;
  slot.code = def->code;
  slot.resume_pc = def->entry;
  size_t id = claim_generator_slot(vm);
  vm.generators[id] = std::move(slot);
  Value generator =
      Value::object_from_pairs({{"__gen_id__", Value::number(static_cast<double>(id))},
                                {"next", Value::new_intrinsic(IntrinsicId::GenNext)},
                                {"return", Value::new_intrinsic(IntrinsicId::GenReturn)},
                                {"throw", Value::new_intrinsic(IntrinsicId::GenThrow)},
                                {"@@iterator", Value::new_native(native_return_self)}});
  link_generator_slot(vm, generator, id);
  return generator;
}

Completion generator_resume(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent) {
  auto id_value = get_own(generator, "__gen_id__");
  if (!id_value) return throw_error("TypeError: next method called on incompatible receiver");
  auto id = static_cast<size_t>(id_value->to_number());
  if (id >= vm.generators.size()) return throw_error("TypeError: next method called on incompatible receiver");
  GeneratorSlot& slot = vm.generators[id];
  if (slot.state == GeneratorSlot::Running) return throw_error("TypeError: Generator is already running");
  if (slot.state == GeneratorSlot::Done || (slot.state == GeneratorSlot::Fresh && mode != ResumeMode::Next)) {
    slot = slot_in_state(GeneratorSlot::Done);
    if (mode == ResumeMode::Throw) return Completion::thrown_value(sent);
    return Completion::normal(iter_result(mode == ResumeMode::Return ? sent : Value(), true));
  }
  // Generators resuming one another nest native runs: bounded like calls.
  if (vm.nested_runs >= kMaxNativeNesting) return throw_error("maximum call stack size exceeded");
  GeneratorSlot saved = std::move(slot);
  slot = slot_in_state(GeneratorSlot::Running);
  std::vector<Value> stack = std::move(saved.stack);
  std::optional<Value> throw_at_entry;
  if (saved.state == GeneratorSlot::Suspended) {
    if (mode == ResumeMode::Next) stack.push_back(sent);
    if (mode == ResumeMode::Throw) throw_at_entry = sent;
    if (mode == ResumeMode::Return) saved.control.return_at_entry = sent;
  }
  CallFrame frame;
  frame.function_name = saved.function_name;
  frame.caller_env = saved.env;
  std::vector<CallFrame> frames;
  frames.push_back(std::move(frame));
  Rc<CodeVec> code = saved.code ? saved.code : vm.main_code;
  auto saved_run = std::exchange(vm.generator_run, id);
  Rc<CodeVec> saved_program = std::exchange(vm.nested_program, saved.code);
  vm.yielded.reset();
  ++vm.nested_runs;
  Completion c = vm.run(code, saved.resume_pc, std::move(frames), saved.env, std::move(stack),
                        std::move(saved.completion), std::move(throw_at_entry), std::move(saved.control));
  --vm.nested_runs;
  vm.nested_program = std::move(saved_program);
  vm.generator_run = saved_run;
  if (std::optional<Value> y = std::exchange(vm.yielded, std::nullopt)) return Completion::normal(iter_result(*y, false));
  vm.generators[id] = slot_in_state(GeneratorSlot::Done);
  if (c.thrown) return c;
  return Completion::normal(iter_result(std::move(c.value), true));
}

}  // namespace js
