// Generator objects: creation, and resumption as a new run over the saved
// frame state.
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

// A finished generator answers from "__gen_done__" from now on; its table
// entry goes to the next generator.
void finish_generator(Vm& vm, const Value& generator, size_t id) {
  set_property(generator, "__gen_done__", Value::boolean(true));
  release_generator_slot(vm, generator, id);
}

}  // namespace

Value start_generator_or_async(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc) {
  FnDef* def = callee.fn_def();
  GeneratorSlot slot;
  slot.env = make_function_env(vm, callee, self, args, argc);
  slot.function_name = def->name;
  slot.code = def->code;
  slot.resume_pc = def->entry;
  size_t id = claim_generator_slot(vm);
  vm.generators[id] = std::move(slot);
  Value generator =
      Value::object_from_pairs({{"__gen_id__", Value::number(static_cast<double>(id))},
                                {"__gen_done__", Value::boolean(false)},
                                {"next", Value::new_intrinsic(IntrinsicId::GenNext)},
                                {"return", Value::new_intrinsic(IntrinsicId::GenReturn)},
                                {"throw", Value::new_intrinsic(IntrinsicId::GenThrow)},
                                {"@@iterator", Value::new_native(return_this)},
                                {"@@toStringTag", Value::from_str("Generator")},
                                {"__proto_override__", iterator_prototype()}});
  link_generator_slot(vm, generator, id);
  return generator;
}

namespace {

// An own entry read where the generator object keeps it (its first entries),
// else by search.
std::optional<Value> generator_slot_entry(const Value& generator, size_t position, std::string_view key) {
  if (generator.is_object()) {
    const auto& entries = generator.props()->entries;
    if (position < entries.size() && entries[position].first == key) return entries[position].second;
  }
  return get_own(generator, key);
}

}  // namespace

GeneratorStep generator_step(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent) {
  auto answer_done = [&]() -> GeneratorStep {
    if (mode == ResumeMode::Throw) return {GeneratorStep::Thrown, sent};
    return {GeneratorStep::Done, mode == ResumeMode::Return ? sent : Value()};
  };
  auto thrown = [](std::string_view message) -> GeneratorStep {
    return {GeneratorStep::Thrown, error_from_message(message)};
  };
  if (generator_slot_entry(generator, 1, "__gen_done__").value_or(Value()).to_boolean()) return answer_done();
  auto id_value = generator_slot_entry(generator, 0, "__gen_id__");
  if (!id_value) return thrown("TypeError: next method called on incompatible receiver");
  double id_number = id_value->to_number();
  size_t id = id_number > 0 ? static_cast<size_t>(std::min(id_number, 1.8e19)) : 0;
  if (id >= vm.generators.size() || vm.generators[id].state == GeneratorSlot::Running)
    return thrown("TypeError: Generator is already running");
  GeneratorSlot& slot = vm.generators[id];
  if (slot.state == GeneratorSlot::Done) return answer_done();
  if (slot.state == GeneratorSlot::Fresh && mode != ResumeMode::Next) {
    finish_generator(vm, generator, id);
    return answer_done();
  }
  // Generators resuming one another nest native runs: bounded like calls.
  if (vm.nested_runs >= kMaxNativeNesting) return thrown("maximum call stack size exceeded");
  GeneratorSlot saved = std::move(slot);
  slot.state = GeneratorSlot::Running;
  std::optional<Value> throw_at_entry;
  if (saved.state == GeneratorSlot::Suspended) {
    if (mode == ResumeMode::Next) saved.stack.push_back(sent);
    if (mode == ResumeMode::Throw) throw_at_entry = sent;
    if (mode == ResumeMode::Return) saved.control.return_at_entry = sent;
  }
  std::vector<CallFrame> frames = std::move(saved.frames);
  frames.emplace_back();
  CallFrame& frame = frames.back();
  frame.function_name = std::move(saved.function_name);
  frame.caller_env = saved.env;
  frame.generator_body = 1;
  Rc<CodeVec> code = saved.code ? saved.code : vm.main_code;
  auto saved_run = std::exchange(vm.generator_run, id);
  Rc<CodeVec> saved_program = std::exchange(vm.nested_program, std::move(saved.code));
  vm.yielded.reset();
  ++vm.nested_runs;
  Completion c = vm.run(code, saved.resume_pc, std::move(frames), std::move(saved.env), std::move(saved.stack),
                        std::move(saved.completion), std::move(throw_at_entry), std::move(saved.control));
  --vm.nested_runs;
  vm.nested_program = std::move(saved_program);
  vm.generator_run = saved_run;
  if (vm.yielded) {
    GeneratorStep step{GeneratorStep::Yielded, std::move(*vm.yielded)};
    vm.yielded.reset();
    return step;
  }
  finish_generator(vm, generator, id);
  return {c.thrown ? GeneratorStep::Thrown : GeneratorStep::Done, std::move(c.value)};
}

Completion generator_resume(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent) {
  GeneratorStep step = generator_step(vm, generator, mode, sent);
  if (step.kind == GeneratorStep::Thrown) return Completion::thrown_value(std::move(step.value));
  return Completion::normal(iter_result_of(std::move(step.value), step.kind == GeneratorStep::Done));
}

}  // namespace js
