// Generator objects: creation, and resumption as a new run over the saved
// frame state.
#include <cstring>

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
  // An async generator's methods answer promises (ECMA-262 §27.6.1); its
  // awaits settle in place, so each answer is already settled.
  if (def->is_async) {
    set_property(generator, "__gen_async__", Value::boolean(true));
    set_property(generator, "@@toStringTag", Value::from_str("AsyncGenerator"));
    set_property(generator, "@@asyncIterator", Value::new_native(return_this));
  }
  link_generator_slot(vm, generator, id);
  return generator;
}

namespace {

// An own entry read where the generator object keeps it (its first entries),
// else by search. The key is a literal, so the in-place test is two loads.
template <size_t N>
std::optional<Value> generator_slot_entry(const Value& generator, size_t position, const char (&key)[N]) {
  if (generator.is_object()) {
    const auto& entries = generator.props()->entries;
    if (position < entries.size()) {
      const std::string& k = entries[position].first;
      if (k.size() == N - 1 && std::memcmp(k.data(), key, N - 1) == 0) return entries[position].second;
    }
  }
  return get_own(generator, std::string_view(key, N - 1));
}

}  // namespace

Completion call_generator(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc) {
  Value generator = start_generator_or_async(vm, callee, self, args, argc);
  if (!callee.fn_def()->params_at_call) return Completion::normal(std::move(generator));
  GeneratorStep step = generator_step(vm, generator, ResumeMode::Next, Value());
  if (step.kind == GeneratorStep::Thrown) return Completion::thrown_value(std::move(step.value));
  return Completion::normal(std::move(generator));
}

GeneratorStep generator_step(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent) {
  auto answer_done = [&]() -> GeneratorStep {
    if (mode == ResumeMode::Throw) return {GeneratorStep::Thrown, sent};
    return {GeneratorStep::Done, mode == ResumeMode::Return ? sent : Value()};
  };
  auto thrown = [](std::string_view message) -> GeneratorStep {
    return {GeneratorStep::Thrown, error_from_message(message)};
  };
  auto done = generator_slot_entry(generator, 1, "__gen_done__");
  if (done && (done->is_bool() ? done->as_bool() : done->to_boolean())) return answer_done();
  auto id_value = generator_slot_entry(generator, 0, "__gen_id__");
  if (!id_value) return thrown("TypeError: next method called on incompatible receiver");
  double id_number = id_value->is_number() ? id_value->as_number() : id_value->to_number();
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
  // The saved state goes to the run piece by piece; the entry keeps the
  // emptied containers' room only where the run hands them back (Yield).
  const bool suspended = slot.state == GeneratorSlot::Suspended;
  slot.state = GeneratorSlot::Running;
  std::vector<Value> stack = std::move(slot.stack);
  ControlStacks control = std::move(slot.control);
  // Left empty: a Yield with no records of its own does not write it.
  slot.control.return_at_entry.reset();
  std::optional<Value> throw_at_entry;
  if (suspended) {
    if (mode == ResumeMode::Next) stack.push_back(sent);
    if (mode == ResumeMode::Throw) throw_at_entry = sent;
    if (mode == ResumeMode::Return) control.return_at_entry = sent;
  }
  std::vector<CallFrame> frames = std::move(slot.frames);
  CallFrame& frame = frames.emplace_back();
  frame.function_name = std::move(slot.function_name);
  frame.caller_env = slot.env;
  frame.generator_body = 1;
  Rc<CodeVec> saved_program = std::exchange(vm.nested_program, std::move(slot.code));
  Rc<CodeVec> code = vm.nested_program ? vm.nested_program : vm.main_code;
  Rc<Env> env = std::move(slot.env);
  Value completion = std::move(slot.completion);
  uint64_t resume_pc = slot.resume_pc;
  auto saved_run = std::exchange(vm.generator_run, id);
  vm.yielded.reset();
  ++vm.nested_runs;
  Completion c = vm.run(code, resume_pc, std::move(frames), std::move(env), std::move(stack), std::move(completion),
                        std::move(throw_at_entry), std::move(control));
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

namespace {

// Nothing but the Vm holds the object and it is still the plain pair it was
// made as: no script can tell it from a fresh one.
bool only_the_vm_holds(const Value& result) {
  if (!result.is_object()) return false;
  const HeapCell* cell = result.cell();
  const PropList& p = *result.props();
  if (cell->strong != 1 || cell->weak != 1 || p.refs != 1 || p.write_marks || p.generator_linked) return false;
  if (p.entries.size() != 2 || p.entries[0].first != "value" || p.entries[1].first != "done") return false;
  return !in_accessor_set(&p);
}

Value resumption_result(Vm& vm, Value value, bool done) {
  Value& kept = vm.generator_result;
  if (only_the_vm_holds(kept)) {
    auto& entries = kept.props()->entries;
    entries[0].second = std::move(value);
    entries[1].second = Value::boolean(done);
    return kept;
  }
  kept = iter_result_of(std::move(value), done);
  return kept;
}

}  // namespace

Completion generator_resume(Vm& vm, const Value& generator, ResumeMode mode, const Value& sent) {
  GeneratorStep step = generator_step(vm, generator, mode, sent);
  if (step.kind == GeneratorStep::Thrown) return Completion::thrown_value(std::move(step.value));
  return Completion::normal(resumption_result(vm, std::move(step.value), step.kind == GeneratorStep::Done));
}

}  // namespace js
