// Entries into the interpreter from native code: calls, construction, eval.
#include "builtins/dom_hooks.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/cycles.h"
#include "js/jit.h"
#include "js/object.h"
#include "js/parser.h"
#include "js/vm.h"
#include "js/weak_holds.h"
#include "interp/debugger_hook.h"

namespace js {

namespace {

struct CurrentVmScope {
  Vm* saved;
  explicit CurrentVmScope(Vm& vm) : saved(std::exchange(t_current_vm, &vm)) {}
  ~CurrentVmScope() { t_current_vm = saved; }
};

}  // namespace

constinit thread_local Vm* t_current_vm = nullptr;

Vm* exchange_current_vm(Vm* vm) { return std::exchange(t_current_vm, vm); }

Vm::Vm() {
  // The collector's buffers are made before any realm's thread tables, so
  // that they end after them when the thread ends (thread values go in
  // reverse order) and their last collection frees the cycles those held.
  (void)possible_root_count();
}

Vm::~Vm() {
  // What the realm holds goes first; the cycles among what it made (closures
  // in their own scopes, objects holding themselves) are then collected.
  {
    unlink_generator_slots(*this);
    GlobalBindings old_globals = std::move(globals);
    globals.clear();
    auto old_generators = std::move(generators);
    generators.clear();
    FifoRing<Job> old_jobs = std::move(jobs);
    jobs.clear();
    spare_promises.clear();
    TimerQueue old_timers = std::move(timer_queue);
    timer_queue = TimerQueue();
    auto old_suspended = std::move(suspended);
    suspended.clear();
    Value old_iterator_prototype = std::move(iterator_prototype);
    Value old_helper_prototype = std::move(iterator_helper_prototype);
    Value old_generator_result = std::move(generator_result);
    yielded.reset();
    // Targets WeakRefs kept through the last job and cleanups not yet run.
    drop_pending_weak_values();
  }
  collect_cycles();
  // Weakly held cells that went by their counts alone let go of their holds.
  sweep_weak_holds();
}

namespace {

thread_local std::vector<CallFrame> t_spare_frames;

}  // namespace

std::vector<CallFrame> take_spare_frames() { return std::move(t_spare_frames); }

void give_spare_frames(std::vector<CallFrame>&& frames) {
  if (frames.capacity() <= t_spare_frames.capacity()) return;
  frames.clear();
  t_spare_frames = std::move(frames);
}

Completion run_frame(Vm& vm, const Rc<CodeVec>& code, uint64_t start, std::vector<CallFrame> frames, Rc<Env> env) {
  CurrentVmScope scope(vm);
  return vm.run(code, start, std::move(frames), std::move(env), {}, Value(), std::nullopt, {});
}

Completion enter_interpreter(Vm& vm, const Rc<CodeVec>& code, uint64_t start, std::vector<CallFrame> frames,
                             Rc<Env> env) {
  bool outermost = !vm.running;
  if (outermost) {
    vm.running = true;
    vm.main_code = code;
  }
  Completion c = run_frame(vm, code, start, std::move(frames), std::move(env));
  if (outermost) vm.running = false;
  return c;
}

Completion ScriptCaller::call(const Value& callee, const Value* args, size_t argc) const {
  return call_function(vm, callee, Value(), args, argc);
}

Completion ScriptCaller::call_with_this(const Value& callee, const Value& self, const Value* args, size_t argc) const {
  return call_function(vm, callee, self, args, argc);
}

namespace {

// A bytecode function: the hot-function tier first, else a nested run of
// its body on the thread's spare frame list.
Completion call_bytecode_function(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc,
                                  const Value* new_target = nullptr, JobBatch* batch = nullptr) {
  FnDef* def = callee.fn_def();
  if (vm.native_depth >= kMaxNativeNesting) return throw_error("maximum call stack size exceeded");
  if (def->realm != vm.realm_id) [[unlikely]] {
    std::optional<RealmSwitch> entry;
    if (enter_function_realm(vm, def->realm, entry))
      return call_bytecode_function(vm, callee, self, args, argc, new_target, batch);
  }
  if (def->is_generator) return call_generator(vm, callee, self, args, argc);
  // Borrowed: the run takes its own hold when it starts, and nothing before
  // that runs script.
  const Rc<CodeVec>& code = def->code ? def->code : vm.main_code;
  if (!code) return throw_error("function called outside a run");
  // A body that reads `new.target` under `new` runs in the interpreter,
  // which binds it.
  if (!def->is_async && !def->is_arrow && !hot_tier_refused(*def) && !debugger_hook_armed() &&
      !(new_target && def->reads_new_target)) {
    FunctionOffer offer = jit_call_native_entry(vm, *code, *def, callee.fn_env(), args, argc);
    if (offer.handled) return Completion::normal(std::move(offer.value));
  }
  Rc<Env> env = make_function_env(vm, callee, self, args, argc, new_target);
  CallFrame frame;
  frame.function_name = def->name;
  // The run's only frame returns out of the run, never into a caller's
  // scope; an async frame keeps it for its suspension.
  if (def->is_async) {
    frame.caller_env = env;
    frame.async_promise = new_promise(0, Value());
    frame.async_boundary = 1;
  }
  std::vector<CallFrame> frames = take_spare_frames();
  frames.push_back(std::move(frame));
  Rc<CodeVec> saved = std::exchange(vm.nested_program, def->code);
  ++vm.native_depth;
  // Nothing runs script between here and the run's start, which takes it.
  if (batch && !def->is_async) {
    batch->code = code.get();
    vm.job_batch = batch;
  }
  Completion c = run_frame(vm, code, def->entry, std::move(frames), std::move(env));
  --vm.native_depth;
  vm.nested_program = std::move(saved);
  return c;
}

}  // namespace

Completion call_function(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc) {
  // Script callbacks are the common callee: they skip the kind switch.
  if (callee.is_function()) [[likely]]
    return call_bytecode_function(vm, callee, self, args, argc);
  switch (callee.kind()) {
    case ValueKind::Native: {
      Completion c = callee.native_fn()(self, args, argc);
      after_builtin_call(vm);
      return c;
    }
    case ValueKind::Intrinsic: {
      if (callee.intrinsic_id() == IntrinsicId::Eval) return indirect_eval(vm, args, argc);
      Completion c = call_intrinsic(vm, callee, self, args, argc);
      after_builtin_call(vm);
      return c;
    }
    case ValueKind::Object:
      if (proxy_call_kind(callee)) return proxy_call(vm, callee, self, args, argc);
      if (auto c = call_callable_object(vm, callee, args, argc)) return std::move(*c);
      break;
    default: break;
  }
  return Completion::thrown_value(error_from_string(callee.to_string() + " is not a function"));
}

Completion call_reaction_handler(Vm& vm, JobBatch& batch, const Value& argument) {
  return call_bytecode_function(vm, batch.callee, Value(), &argument, 1, nullptr, &batch);
}

Completion call_with_new_target(Vm& vm, const Value& callee, const Value& receiver, const Value* args, size_t argc,
                                const Value& new_target) {
  if (!callee.is_function()) return call_function(vm, callee, receiver, args, argc);
  return call_bytecode_function(vm, callee, receiver, args, argc, &new_target);
}

Completion construct(Vm& vm, const Value& callee, const Value* args, size_t argc, const std::string& text) {
  if (callee.is_function()) {
    Completion made = constructor_receiver(vm, callee);
    if (made.thrown) return made;
    Value receiver = std::move(made.value);
    Completion c = call_with_new_target(vm, callee, receiver, args, argc, callee);
    if (c.thrown) return c;
    return Completion::normal(c.value.is_object_type() ? c.value : receiver);
  }
  if (is_proxy(callee)) return proxy_construct(vm, callee, args, argc, callee);
  if (callee.is_object() && has_own(callee, "__bound_target__")) {
    // `new` of a bound function constructs its final target with every
    // level's bound arguments in front (ECMA-262 §10.4.1.2); the bound this
    // is not used. The chain unwinds without native recursion.
    std::vector<Value> all(args, args + argc);
    Value level = callee;
    for (;;) {
      if (auto bound = get_own(level, "__bound_args__"); bound && bound->is_array()) {
        const std::vector<Value>& front = bound->array_data()->items;
        all.insert(all.begin(), front.begin(), front.end());
      }
      Value target = get_own(level, "__bound_target__").value_or(Value());
      if (!target.is_object() || !has_own(target, "__bound_target__")) {
        return construct(vm, target, all.data(), all.size(), text);
      }
      level = std::move(target);
    }
  }
  if (callee.is_object()) {
    if (auto cls = get_own(callee, "__errctor__")) return construct_error_object(vm, cls->to_string(), args, argc);
    if (auto fn = get_own(callee, "__construct__"); fn && fn->is_heap_kind(HeapKind::Native))
      return fn->native_fn()(Value(), args, argc);
    if (auto fn = get_own(callee, "__call__"); fn && fn->is_heap_kind(HeapKind::Native))
      return fn->native_fn()(Value(), args, argc);
  }
  std::string m = (text.empty() ? callee.to_string() : text) + " is not a constructor";
  return Completion::thrown_value(error_from_string(std::move(m)));
}

namespace {

Completion run_compiled_eval(Vm& vm, Compiler& c, Rc<Env> env);

bool names_list_holds(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    size_t end = list.find('\n');
    if (list.substr(0, end) == name) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

Completion compile_and_run(Vm& vm, std::string_view text, Rc<Env> env) {
  auto program = parse_program(text);
  if (!program) return Completion::thrown_value(error_from_string("SyntaxError: " + program.error()));
  Compiler c;
  c.no_scope_cache = true;
  c.functions_as_vars = true;
  (void)c.compile_program(*program, true, true);
  return run_compiled_eval(vm, c, std::move(env));
}

Completion run_text_in_realm(Vm& vm, std::string_view text) {
  const bool outermost = !vm.running;
  Rc<CodeVec> saved;
  if (outermost) {
    vm.running = true;
    saved = std::exchange(vm.main_code, vm.compiler.code);
  }
  Completion c = compile_and_run(vm, text, Env::new_root());
  if (outermost) {
    vm.running = false;
    vm.main_code = std::move(saved);
  }
  return c;
}

Completion run_direct_eval(Vm& vm, std::string_view text, const Rc<Env>& env, uint8_t mode,
                           std::string_view param_names) {
  auto program = parse_eval_code(text, (mode & kEvalCallerStrict) != 0);
  if (!program) return Completion::thrown_value(error_from_string("SyntaxError: " + program.error()));
  bool strict = (mode & kEvalCallerStrict) != 0 || !body_is_sloppy(*program);
  // Eval code inherits the caller's strictness, and with it the early error
  // of deleting a bare name (the parse checked the text's own prologue).
  if ((mode & kEvalCallerStrict) != 0 && text.find("delete") != std::string_view::npos) {
    if (std::optional<std::string> error = strict_delete_error(*program, true))
      return Completion::thrown_value(error_from_string("SyntaxError: " + *error));
  }
  // EvalDeclarationInstantiation step 3: sloppy eval code in a parameter's
  // default may not declare a var over a name of the parameters' scope.
  if (!strict && (mode & kEvalInParams) != 0) {
    for (const std::string& name : var_declared_names(*program)) {
      if (names_list_holds(param_names, name))
        return Completion::thrown_value(
            error_from_string("SyntaxError: Identifier '" + name + "' has already been declared"));
    }
  }
  Compiler c;
  c.no_scope_cache = true;
  c.functions_as_vars = true;
  c.strict_code = strict;
  (void)c.compile_program(*program, true, true);
  // The eval code's let, const and class declarations live in a scope of
  // their own; strict eval code keeps its vars and functions there too
  // (PerformEval steps 16-18).
  return run_compiled_eval(vm, c, Env::new_child(env, strict ? 1 : 0));
}

namespace {

Completion run_compiled_eval(Vm& vm, Compiler& c, Rc<Env> env) {
  if (vm.nested_runs >= kMaxNestedRuns) return throw_error("RangeError: maximum call stack size exceeded");
  Rc<CodeVec> saved = std::exchange(vm.nested_program, c.code);
  ++vm.nested_runs;
  // Text run outside any script (a host's evaluation) is the run's main code.
  bool outermost = !vm.running;
  Rc<CodeVec> saved_main;
  if (outermost) {
    vm.running = true;
    saved_main = std::exchange(vm.main_code, c.code);
  }
  Completion r = run_frame(vm, c.code, 0, {}, std::move(env));
  if (outermost) {
    vm.running = false;
    vm.main_code = std::move(saved_main);
  }
  --vm.nested_runs;
  vm.nested_program = std::move(saved);
  return r;
}

}  // namespace

}  // namespace js
