// The dispatch loop: frames, exceptions, calls and every opcode.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "base/numeric.h"
#include "base/utf8.h"
#include "builtins/dom_hooks.h"
#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/conversions.h"
#include "js/cycles.h"
#include "js/debugger.h"
#include "js/interp_ops.h"
#include "js/iteration.h"
#include "js/jit.h"
#include "js/object.h"
#include "js/source_points.h"
#include "js/typed_array_access.h"
#include "js/vm.h"
#include "arguments_object.h"
#include "debugger_hook.h"
#include "interp_steps.h"
#include "member_access.h"
#include "operand_stack.h"
#include "relational_ops.h"
#include "suspension.h"

namespace js {

namespace {

struct Run {
  Vm& vm;
  Rc<CodeVec> code;
  uint64_t pc = 0;
  std::vector<CallFrame> frames;
  Rc<Env> env;
  OperandStack stack;
  Value completion;
  ControlStacks ctl;
  // The vector the stack came in, emptied with its room kept: a Yield saves
  // into it, so a generator's resumptions do not allocate a stack each.
  std::vector<Value> kept_words;
  // Set when the run serves queued reaction jobs after its own.
  JobBatch* batch = nullptr;
  // The run that called into the code that started this one (through a
  // native, a getter, a job): an error's stack goes on through its frames.
  const Run* outer = nullptr;

  ~Run();

  [[gnu::always_inline]] Value pop() {
    if (stack.empty()) return Value();
    return stack.take_back();
  }
  [[gnu::always_inline]] const Value& top() {
    static const Value kUndefined;
    return stack.empty() ? kUndefined : stack.back();
  }
  [[gnu::always_inline]] void push(Value&& v) { stack.push_back(std::move(v)); }
  [[gnu::always_inline]] void push(const Value& v) { stack.push_back(v); }
  [[gnu::always_inline]] void cut_stack(uint64_t height) {
    while (stack.size() > height) stack.pop_back();
  }
  std::vector<StackFrameSite> stack_sites() const;
  uint64_t handlers_in_frame() const {
    uint64_t n = 0;
    for (size_t i = ctl.handlers.size(); i-- > 0 && ctl.handlers[i].frame_count == frames.size();) ++n;
    return n;
  }
  uint64_t pending_in_frame() const {
    uint64_t n = 0;
    for (size_t i = ctl.pending.size(); i-- > 0 && ctl.pending[i].frame_count == frames.size();) ++n;
    return n;
  }
  void drop_control_above(uint64_t frame_count) {
    while (!ctl.handlers.empty() && ctl.handlers.back().frame_count > frame_count) ctl.handlers.pop_back();
    while (!ctl.finallies.empty() && ctl.finallies.back().frame_count > frame_count) ctl.finallies.pop_back();
    while (!ctl.pending.empty() && ctl.pending.back().frame_count > frame_count) ctl.pending.pop_back();
  }
};

// The innermost run of this thread.
thread_local const Run* t_current_run = nullptr;

Run::~Run() {
  t_current_run = outer;
  give_spare_frames(std::move(frames));
}

// The frames an error made now records, innermost first and at most
// Error.stackTraceLimit of them: each frame's function, script and the
// place of the instruction it runs (the call it waits in, for a caller).
std::vector<StackFrameSite> Run::stack_sites() const {
  const size_t limit = stack_trace_limit(vm);
  std::vector<StackFrameSite> sites;
  auto add_site = [&](const CodeVec& code, const CallFrame* frame, std::optional<uint64_t> at) {
    const ScriptRange* script = at ? script_range_at(code, *at) : nullptr;
    if (script && script->hidden) return;
    StackFrameSite& site = sites.emplace_back();
    if (frame && frame->function_name) site.function_name = frame->function_name->text;
    if (!at) return;
    if (script) site.url = script->url;
    site.place = place_at(code, *at);
  };
  // Where the frame a call left waits: at that call.
  auto call_site = [](const CallFrame& callee) -> std::optional<uint64_t> {
    if (callee.return_index == kNoReturnIndex || callee.return_index == 0) return std::nullopt;
    return callee.return_index - 1;
  };
  for (const Run* run = this; run && sites.size() < limit; run = run->outer) {
    const CodeVec& code = *run->code;
    const std::vector<CallFrame>& frames = run->frames;
    for (size_t i = frames.size(); i-- > 0 && sites.size() < limit;)
      add_site(code, &frames[i], i + 1 == frames.size() ? std::optional<uint64_t>(run->pc) : call_site(frames[i + 1]));
    // The script's own code, when the run began there: it has no frame.
    if (sites.size() < limit && (frames.empty() || call_site(frames[0])))
      add_site(code, nullptr, frames.empty() ? std::optional<uint64_t>(run->pc) : call_site(frames[0]));
  }
  return sites;
}

}  // namespace

std::vector<StackFrameSite> current_stack_sites() {
  return t_current_run ? t_current_run->stack_sites() : std::vector<StackFrameSite>();
}

namespace {

// Where this frame's operand stack begins: its values sit above the caller's.
uint64_t frame_stack_base(const Run& r) { return r.frames.empty() ? 0 : r.frames.back().caller_stack_height; }

// The result of an instruction that may end the run.
using Exit = std::optional<Completion>;

bool refill_function_env(Env& env, const Value& callee, const Value* args, size_t argc);

// A frame as a call from the job queue makes it: no receiver to construct,
// no async promise, nothing to return into.
[[gnu::always_inline]] inline bool is_plain_job_frame(const CallFrame& f) {
  return !f.construct_receiver && !f.async_promise && !f.caller_env && f.return_index == kNoReturnIndex &&
         f.caller_stack_height == 0 && f.async_boundary == 0 && f.generator_body == 0;
}

// The run's reaction job ended with `outcome`: it is settled, and when the
// batch goes on the next job's handler starts as the run's only frame, as a
// fresh run of it would (its stacks empty, its own scope, its entry).
bool start_next_job(Run& r, bool fulfilled, Value outcome) {
  Value argument;
  if (!take_next_batched_job(r.vm, *r.batch, fulfilled, std::move(outcome), argument)) {
    r.batch = nullptr;
    return false;
  }
  // The ended job's own frame, when it is all that is left and as a call
  // from the queue made it, serves the next job as it stands.
  if (r.frames.size() != 1 || !is_plain_job_frame(r.frames[0])) {
    r.frames.clear();
    r.frames.emplace_back();
  }
  r.drop_control_above(0);
  r.cut_stack(0);
  r.completion = Value();
  const Value& callee = r.batch->callee;
  if (!refill_function_env(*r.env, callee, &argument, 1)) r.env = make_function_env(r.vm, callee, Value(), &argument, 1, nullptr);
  const Rc<StrData>& name = callee.fn_def()->name;
  if (r.frames[0].function_name.get() != name.get()) r.frames[0].function_name = name;
  r.pc = callee.fn_def()->entry;
  // Code compiled by the last job may have grown the vector.
  const size_t ops = r.code->ops.size();
  if (r.vm.ic.size() < ops) r.vm.ic.resize(ops, 0);
  if (r.vm.global_ic.size() < ops) r.vm.global_ic.resize(ops);
  return true;
}

// Where a run ends with its outcome: a run serving jobs goes on with the
// next one, or ends with nothing left to settle.
Exit end_run(Run& r, bool fulfilled, Value v) {
  if (r.batch) [[unlikely]] {
    if (start_next_job(r, fulfilled, std::move(v))) return std::nullopt;
    return Completion::normal(Value());
  }
  return fulfilled ? Completion::normal(std::move(v)) : Completion::thrown_value(std::move(v));
}

// Unwinding: the top handler catches, else the nearest async boundary turns
// the throw into a rejected promise, else the run ends thrown.
Exit throw_value(Run& r, Value v) {
  if (wants_stack_text(v)) error_stack_text(v, r.stack_sites());
  std::optional<size_t> boundary;
  for (size_t i = r.frames.size(); i-- > 0;) {
    if (r.frames[i].async_boundary) {
      boundary = i;
      break;
    }
  }
  bool catchable = !r.ctl.handlers.empty() && (!boundary || r.ctl.handlers.back().frame_count > *boundary);
  // A throw this run does not catch may be the one a page reports: where it
  // stood is kept for that report.
  if (!catchable && !boundary) [[unlikely]]
    note_uncaught_throw_site(v, *r.code, r.pc);
  // A throw that no handler of this run catches, outside any async frame, is
  // reported as uncaught.
  if (debugger_thread_state().debug_record.pause_on_exceptions != 0) [[unlikely]]
    debugger_check_exception(*r.env, r.frames, v, !catchable && !boundary);
  if (catchable) {
    TryHandler h = std::move(r.ctl.handlers.back());
    r.ctl.handlers.pop_back();
    r.cut_stack(h.stack_height);
    while (r.frames.size() > h.frame_count) r.frames.pop_back();
    r.drop_control_above(r.frames.size());
    while (r.pending_in_frame() > h.pending_in_frame) r.ctl.pending.pop_back();
    r.env = std::move(h.env);
    r.push(std::move(v));
    r.pc = h.catch_index;
    return std::nullopt;
  }
  if (boundary) {
    while (r.frames.size() > *boundary + 1) r.frames.pop_back();
    CallFrame b = std::move(r.frames.back());
    r.frames.pop_back();
    r.drop_control_above(r.frames.size());
    Value result;
    if (b.async_promise) {
      settle_promise(*b.async_promise, false, v);
      result = *b.async_promise;
    } else {
      result = new_promise(2, v);
    }
    if (b.return_index == kNoReturnIndex) return Completion::normal(std::move(result));
    r.cut_stack(b.caller_stack_height);
    r.env = std::move(b.caller_env);
    r.push(std::move(result));
    r.pc = b.return_index;
    return std::nullopt;
  }
  return end_run(r, false, std::move(v));
}


// The frame is read in place: code the promise steps run has frames of its
// own run, never this one's.
Exit return_from_frame(Run& r, Value v) {
  if (r.frames.empty()) return Completion::thrown_value(error_from_message("return outside of function"));
  CallFrame& f = r.frames.back();
  Value result;
  if (f.async_promise) [[unlikely]] {
    resolve_promise(*f.async_promise, v);
    result = *f.async_promise;
  } else if (f.construct_receiver) [[unlikely]] {
    result = v.is_object_type() ? v : *f.construct_receiver;
  } else {
    result = std::move(v);
  }
  uint64_t return_index = r.frames.back().return_index;
  if (return_index == kNoReturnIndex) {
    r.frames.pop_back();
    if (r.frames.empty()) return end_run(r, true, std::move(result));
    return Completion::normal(std::move(result));
  }
  uint64_t height = r.frames.back().caller_stack_height;
  Rc<Env> caller_env = std::move(r.frames.back().caller_env);
  r.frames.pop_back();
  r.drop_control_above(r.frames.size());
  r.cut_stack(height);
  r.env = std::move(caller_env);
  r.push(std::move(result));
  r.pc = return_index;
  return std::nullopt;
}

Exit do_return(Run& r, Value v) {
  if (!r.ctl.finallies.empty() && r.ctl.finallies.back().frame_count == r.frames.size()) {
    FinallyEntry f = std::move(r.ctl.finallies.back());
    r.ctl.finallies.pop_back();
    r.cut_stack(f.stack_height);
    r.env = f.env;
    // Handlers of the protected part no longer catch what the block throws.
    while (r.handlers_in_frame() > f.handlers_in_frame) r.ctl.handlers.pop_back();
    r.ctl.pending.push_back({r.frames.size(), CompletionKind::Return, std::move(v)});
    r.pc = f.finally_index;
    return std::nullopt;
  }
  return return_from_frame(r, std::move(v));
}

// A call's outcome: a value now, a thrown value, or a frame pushed.
struct CallOutcome {
  enum Kind { Value_, Thrown, Entered } kind;
  Value value;
};

CallOutcome outcome_of(Completion c) {
  return {c.thrown ? CallOutcome::Thrown : CallOutcome::Value_, std::move(c.value)};
}

Rc<Env> function_env(Run& r, const Value& callee, const Value& self, const std::vector<Value>& args,
                     const Value* new_target) {
  return make_function_env(r.vm, callee, self, args.data(), args.size(), new_target);
}

CallOutcome enter_function(Run& r, const Value& callee, const Value& self, std::vector<Value>& args,
                           std::optional<Value> receiver) {
  FnDef* def = callee.fn_def();
  if (def->is_generator) {
    if (!def->params_at_call)
      return {CallOutcome::Value_, start_generator_or_async(r.vm, callee, self, args.data(), args.size())};
    return outcome_of(call_generator(r.vm, callee, self, args.data(), args.size()));
  }
  if (r.frames.size() >= kMaxFrames) return outcome_of(throw_error("maximum call stack size exceeded"));
  const CodeVec* body_code = def->code ? def->code.get() : r.vm.main_code.get();
  // A function of another realm runs in a nested run inside that realm.
  const bool other_realm = def->realm != r.vm.realm_id;
  if (!receiver && body_code && !other_realm && !def->is_async && !def->is_arrow && !hot_tier_refused(*def) && !debugger_hook_armed()) {
    FunctionOffer offer = jit_call_native_entry(r.vm, *body_code, *def, callee.fn_env(), args.data(), args.size());
    if (offer.handled) return {CallOutcome::Value_, std::move(offer.value)};
  }
  Rc<Env> env = function_env(r, callee, receiver ? *receiver : self, args, receiver ? &callee : nullptr);
  CallFrame frame;
  frame.construct_receiver = std::move(receiver);
  if (def->is_async) {
    frame.async_promise = new_promise(0, Value());
    frame.async_boundary = 1;
  }
  frame.function_name = def->name;
  Rc<CodeVec> target = def->code ? def->code : r.vm.main_code;
  // A body of the main code called from other code (an inline handler's,
  // run from a task while no script runs) still runs in the main code.
  bool same_run = !target || (target == r.code && !other_realm);
  if (!same_run) {
    // A body in another code vector runs in a nested run of its own.
    if (r.vm.nested_runs >= kMaxNestedRuns) return outcome_of(throw_error("RangeError: maximum call stack size exceeded"));
    frame.caller_env = env;
    std::vector<CallFrame> frames = take_spare_frames();
    frames.push_back(std::move(frame));
    std::optional<RealmSwitch> realm;
    if (other_realm) (void)enter_function_realm(r.vm, def->realm, realm);
    Rc<CodeVec> saved = std::exchange(r.vm.nested_program, def->code);
    ++r.vm.nested_runs;
    Completion c = r.vm.run(target, def->entry, std::move(frames), Rc<Env>(env), {}, Value(), std::nullopt, {});
    --r.vm.nested_runs;
    r.vm.nested_program = std::move(saved);
    return outcome_of(std::move(c));
  }
  frame.caller_env = r.env;
  frame.return_index = r.pc + 1;
  frame.caller_stack_height = r.stack.size();
  r.frames.push_back(std::move(frame));
  r.env = std::move(env);
  r.pc = def->entry;
  return {CallOutcome::Entered, Value()};
}

// A call names the callee's text and its value; a construction names the
// text alone, or the value when there is no text.
std::string not_a_function_message(const Value& callee, const Rc<StrData>& text, bool construct) {
  if (construct) return (text && !text->text.empty() ? text->text : callee.to_string()) + " is not a constructor";
  if (text) return text->text + " is not a function (" + callee.to_string() + ")";
  return callee.to_string() + " is not a function";
}

CallOutcome call_value(Run& r, const Value& callee, const Value& self, std::vector<Value>& args,
                       const Rc<StrData>& text) {
  switch (callee.kind()) {
    case ValueKind::Function: return enter_function(r, callee, self, args, std::nullopt);
    case ValueKind::Native: {
      Completion c = callee.native_fn()(self, args.data(), args.size());
      after_builtin_call(r.vm);
      return outcome_of(std::move(c));
    }
    case ValueKind::Intrinsic: {
      if (callee.intrinsic_id() == IntrinsicId::Eval) return outcome_of(indirect_eval(r.vm, args.data(), args.size()));
      Completion c = call_intrinsic(r.vm, callee, self, args.data(), args.size());
      after_builtin_call(r.vm);
      return outcome_of(std::move(c));
    }
    case ValueKind::Object: {
      if (proxy_call_kind(callee)) return outcome_of(proxy_call(r.vm, callee, self, args.data(), args.size()));
      const StackCapture capture = [&r] { return r.stack_sites(); };
      if (auto c = call_callable_object(r.vm, callee, args.data(), args.size(), &capture)) return outcome_of(std::move(*c));
      break;
    }
    default: break;
  }
  return outcome_of(Completion::thrown_value(error_from_string(not_a_function_message(callee, text, false))));
}

CallOutcome construct_value(Run& r, const Value& callee, std::vector<Value>& args, const Rc<StrData>& text) {
  if (callee.is_function() && !callee.fn_def()->is_arrow && !callee.fn_def()->is_async &&
      !callee.fn_def()->is_generator && !callee.fn_def()->is_method) {
    Completion made = constructor_receiver(r.vm, callee);
    if (made.thrown) return outcome_of(std::move(made));
    return enter_function(r, callee, Value(), args, made.value);
  }
  if (callee.is_object() && has_own(callee, "__errctor__")) {
    // An error object made by `new` carries the stack text of this run.
    const StackCapture capture = [&r] { return r.stack_sites(); };
    if (auto c = call_callable_object(r.vm, callee, args.data(), args.size(), &capture)) return outcome_of(std::move(*c));
  }
  if (callee.is_object() && is_callable(callee))
    return outcome_of(construct(r.vm, callee, args.data(), args.size(), text ? text->text : ""));
  return outcome_of(Completion::thrown_value(error_from_string(not_a_function_message(callee, text, true))));
}

// A native or built-in callee under its arguments (and receiver) on the
// stack: it reads them where they stand, and they leave once it returns.
[[gnu::noinline]] Completion call_builtin_in_place(Run& r, bool method, size_t argc, bool native) {
  static const Value kNoReceiver;
  size_t base = r.stack.size() - argc - (method ? 2 : 1);
  const Value& callee = r.stack[r.stack.size() - argc - 1];
  const Value& self = method ? r.stack[base] : kNoReceiver;
  const Value* args = r.stack.data() + r.stack.size() - argc;
  Completion c = native ? callee.native_fn()(self, args, argc)
                 : callee.intrinsic_id() == IntrinsicId::Eval
                     ? indirect_eval(r.vm, args, argc)
                     : call_intrinsic(r.vm, callee, self, args, argc);
  r.cut_stack(base);
  after_builtin_call(r.vm);
  return c;
}

// A plain call of the bytecode function under its `argc` arguments, offered
// to the hot-function tier; when the tier answers, the callee and its
// arguments (from `base` up) give way to the result.
[[gnu::noinline]] bool offer_call_in_place(Run& r, const CodeVec& code, size_t base, size_t argc) {
  const Value& callee = r.stack[r.stack.size() - argc - 1];
  FunctionOffer offer =
      jit_call_native_entry(r.vm, code, *callee.fn_def(), callee.fn_env(), r.stack.data() + r.stack.size() - argc, argc);
  if (!offer.handled) return false;
  r.cut_stack(base);
  r.push(std::move(offer.value));
  return true;
}

// The top `argc` words in stack order, moved out (an empty stack gives
// undefined for the missing first ones, as popping it does).
std::vector<Value> pop_args(Run& r, uint64_t argc) {
  const size_t have = std::min<size_t>(argc, r.stack.size());
  const size_t base = r.stack.size() - have;
  std::vector<Value> args;
  args.reserve(argc);
  args.resize(argc - have);
  Value* top = r.stack.data() + base;
  for (size_t i = 0; i < have; ++i) args.emplace_back(std::move(top[i]));
  r.cut_stack(base);
  return args;
}

std::vector<Value> spread_args(Value v) {
  if (v.is_array()) return v.array_data()->items;
  return {};
}

// Whether a literal's keys let its object take its entries as they stand:
// every key named (no computed key, spread or accessor mark), none twice
// (a later one would replace the earlier value in place) and none in the
// engine's "__" namespace ("__proto__" sets the prototype, the accessor
// halves and marks need their bookkeeping). Worked out once per literal.
bool plain_literal_keys(const OpList& list) {
  if (list.plain_keys == 0) {
    bool plain = list.keys.size() == list.kinds.size();
    for (size_t i = 0; plain && i < list.kinds.size(); ++i) {
      if (list.kinds[i] != PropKind::Named || !list.keys[i] || (i < list.flags.size() && list.flags[i])) {
        plain = false;
        break;
      }
      std::string_view key = list.keys[i]->text;
      if (key.starts_with("__")) plain = false;
      for (size_t j = 0; plain && j < i; ++j)
        if (list.keys[j]->text == key) plain = false;
    }
    list.plain_keys = plain ? 1 : 2;
  }
  return list.plain_keys == 1;
}

Completion make_object_literal(Run& r, const OpList& list, bool with_spread) {
  size_t n = list.kinds.size();
  // The usual literal ({key: k, value: v}): its entries are made at their
  // final size straight from the stack, with no list searched or grown.
  if (!with_spread && n <= r.stack.size() && plain_literal_keys(list)) {
    const size_t base = r.stack.size() - n;
    Value* values = r.stack.data() + base;
    std::vector<std::pair<std::string, Value>> entries;
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) entries.emplace_back(list.keys[i]->text, std::move(values[i]));
    r.cut_stack(base);
    return Completion::normal(Value::object_from_plain_pairs(std::move(entries)));
  }
  std::vector<Value> values(n), keys(n);
  for (size_t i = n; i-- > 0;) {
    values[i] = r.pop();
    if (list.kinds[i] == PropKind::Computed) keys[i] = r.pop();
  }
  // Object keys name the property their string conversion gives, in order.
  for (Value& key : keys) {
    if (!key.is_object() && !key.is_array()) continue;
    Completion k = to_primitive(r.vm, key, "string");
    if (k.thrown) return k;
    key = std::move(k.value);
  }
  Value obj = Value::new_object();
  // A literal's list is made at its size (appends alone would take room for eight).
  if (!with_spread) obj.props()->entries.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    switch (list.kinds[i]) {
      case PropKind::Named: set_property(obj, list.keys[i]->text, std::move(values[i])); break;
      case PropKind::Computed: {
        // A computed key is a script key, unless the front end built it as an accessor key.
        bool accessor = i < list.flags.size() && list.flags[i];
        set_property(obj, accessor ? stored_accessor_key(keys[i]) : script_property_key(keys[i]), std::move(values[i]));
        break;
      }
      case PropKind::Spread:
        if (Completion copied = copy_data_properties(r.vm, obj, values[i]); copied.thrown) return copied;
        break;
    }
  }
  (void)with_spread;
  return Completion::normal(std::move(obj));
}

// The binding a trusted slot cell names: the global map's entry, or the
// entry of the map that many parents up; none on a miss.
// Past the hit paths: the global map probed (and remembered), or the scope's
// list searched (and the position remembered).
[[gnu::noinline]] Value* cached_binding_probe(Vm& vm, Env* env, Op& op, uint64_t pc) {
  BindingName key(op.name(), op.n);
  if (op.slot == kSlotGlobal) {
    auto it = vm.globals.find(key);
    if (it == vm.globals.end()) return nullptr;
    if (pc < vm.global_ic.size()) vm.global_ic[pc] = {&*it, vm.globals.generation(), Rc<StrData>::share(op.text())};
    return &it->second;
  }
  int32_t at = env->map.position_of(key);
  if (at >= 0 && at <= 0xFFFF) op.hint = static_cast<uint16_t>(at);
  return env->map.find(key);
}

// Past the first eight positions, whose test the interpreter loop makes
// itself: a remembered position in a larger scope is checked here, out of
// the loop and before anything that would need saved registers.
[[gnu::noinline]] Value* cached_binding_search(Vm& vm, Env* env, Op& op, uint64_t pc) {
  if (op.slot != kSlotGlobal)
    if (Value* v = env->map.find_spilled_at(op.hint, BindingName(op.name(), op.n), op.text())) return v;
  return cached_binding_probe(vm, env, op, pc);
}

// A scope binding whose remembered position does not hold the instruction's
// own name record: the name compared by hash and text there, then searched.
[[gnu::noinline]] Value* cached_scope_binding_miss(Vm& vm, Env* env, Op& op, uint64_t pc) {
  if (Value* v = env->map.find_at(op.hint, BindingName(op.name(), op.n), op.text())) return v;
  return cached_binding_search(vm, env, op, pc);
}

[[gnu::always_inline]] inline Value* cached_binding(Vm& vm, Env* env, Op& op, uint64_t pc, bool scope_ic) {
  if (!scope_ic) return nullptr;
  const uint32_t slot = op.slot;
  // A frame slot: the innermost scope's binding at the position the
  // compiler gave it, when it holds the very name record the code shares.
  if (slot == kSlotFrame) [[likely]] {
    if (Value* v = env->map.find_shared_at(op.hint, op.name_record())) [[likely]]
      return v;
    return cached_scope_binding_miss(vm, env, op, pc);
  }
  // A binding in a scope (the hop count plus one): the usual hit is the
  // remembered position holding the very name record the code shares.
  if (slot - 1 < kSlotFrame - 1) [[likely]] {
    for (uint32_t d = slot - 1; d && env; --d) env = env->parent.get();
    if (!env) return nullptr;
    if (Value* v = env->map.find_shared_at(op.hint, op.text())) [[likely]]
      return v;
    return cached_scope_binding_miss(vm, env, op, pc);
  }
  if (slot != kSlotGlobal) return nullptr;
  if (pc < vm.global_ic.size()) {
    BindingName key(op.name(), op.n);
    const Vm::GlobalSlotCache& c = vm.global_ic[pc];
    if (c.generation == vm.globals.generation() &&
        (c.name.get() == op.text() ||
         (c.entry->first.hash == key.hash && same_binding_text(c.entry->first.text, key.text))))
      return const_cast<Value*>(&c.entry->second);
  }
  return cached_binding_search(vm, env, op, pc);
}

// A var statement run again (in a loop, or in each call after the hoisted
// declaration) replaces its binding: the position found last time is
// checked first, and remembered when it was not the one.
[[gnu::noinline]] void declare_var(Env& target, Op& op, Value v) {
  BindingName key(op.name(), op.n);
  {
    Value displaced;
    WriteBorrow borrow(target.borrow);
    Value* slot = target.map.find_at(op.hint, key, op.text());
    if (!slot) slot = target.map.find_spilled_at(op.hint, key, op.text());
    if (slot) {
      displaced = std::exchange(*slot, std::move(v));
      return;
    }
  }
  target.declare(op.text(), op.n, std::move(v));
  int32_t at = target.map.position_of(key);
  if (at >= 0 && at <= 0xFFFF) op.hint = static_cast<uint16_t>(at);
}

// The entry a member cache word names when it still holds: the epoch is
// current, the list never took an accessor or proxy key, and the key at the
// position is the name. Every probe re-validates, so a word filled for
// another object or another code vector only misses.
[[gnu::always_inline]] inline const Value* cached_member(uint64_t word, const PropList& p, std::string_view name) {
  if (static_cast<uint32_t>(word) != ic_epoch()) return nullptr;
  if (accessor_flag() && in_accessor_set(&p)) return nullptr;
  size_t at = word >> 32;
  if (at >= p.entries.size()) return nullptr;
  const auto& entry = p.entries[at];
  return same_key(entry.first, name) ? &entry.second : nullptr;
}

// Whether a key is "__protolink__", by two word compares (a call to memcmp
// otherwise, on every level of a cached inherited read).
[[gnu::always_inline]] inline bool is_protolink_key(std::string_view key) {
  static constexpr char kKey[] = "__protolink__";
  static_assert(sizeof kKey == 14);
  if (key.size() != 13) return false;
  uint64_t head, tail, want_head, want_tail;
  std::memcpy(&head, key.data(), 8);
  std::memcpy(&tail, key.data() + 5, 8);
  std::memcpy(&want_head, kKey, 8);
  std::memcpy(&want_tail, kKey + 5, 8);
  return head == want_head && tail == want_tail;
}

// The list an inherited-read cache entry's chain still reaches from `p`:
// every list passed is an object made by `new` (its prototype the link in
// its first entry, no prototype set since) with no accessor and no key of
// the name; with `plain`, no hook slot and no promise either. Null when the
// chain changed. The name's bit is the reading instruction's own: an entry
// is kept by position, which another code vector's read of another name may
// have filled.
template <bool Plain>
[[gnu::always_inline]] inline const PropList* cached_chain_end(const Vm::InheritedSlotCache& c, const PropList* p,
                                                               uint64_t name_bit) {
  uint32_t depth = c.depth;
  if (depth == 0) return nullptr;
  const uint64_t passed_bits = name_bit | PropEntries::key_bit("__proto_override__");
  do {
    if (p->accessor_listed || p->entries.may_hold_bit(passed_bits) || p->entries.empty()) return nullptr;
    if constexpr (Plain)
      if (p->entries.holds_hook_slots() || p->promise) return nullptr;
    const auto& link = p->entries[0];
    if (!link.second.is_object() || !is_protolink_key(link.first)) return nullptr;
    p = link.second.props();
  } while (--depth);
  return p;
}

// The inherited data property an inherited-read cache entry names, when the
// chain still leads there (see cached_chain_end) and the list reached holds
// the name at the cached position with a value other than undefined. That
// is the answer plain_chain_read would give.
[[gnu::always_inline]] inline const Value* cached_inherited_member(const Vm::InheritedSlotCache& c, const PropList* p,
                                                                   std::string_view name) {
  if (c.getter) return nullptr;
  p = cached_chain_end<false>(c, p, PropEntries::key_bit(name));
  if (!p || p->accessor_listed || c.at >= p->entries.size()) return nullptr;
  const auto& entry = p->entries[c.at];
  if (entry.second.is_undefined() || !same_key(entry.first, name)) return nullptr;
  return &entry.second;
}

// The inherited getter an inherited-read cache entry names, when the chain
// still leads there (as for a data property, every list passed plain too:
// no hook slot, no promise) and the list reached is as the read found it:
// no hook slot and no promise, no data entry of the name, and a script or
// native getter of it at the cached position. That is the getter
// plain_chain_read would give; the read calls it with the object as this.
[[gnu::noinline]] const Value* cached_inherited_getter(const Vm::InheritedSlotCache& c, const PropList* object,
                                                       std::string_view name) {
  if (!c.getter) return nullptr;
  const uint64_t name_bit = PropEntries::key_bit(name);
  const PropList* p = cached_chain_end<true>(c, object, name_bit);
  if (!p || p->promise || p->entries.holds_hook_slots() || c.at >= p->entries.size()) return nullptr;
  const auto& entry = p->entries[c.at];
  if (!is_getter_key_of(entry.first, name) || !(entry.second.is_function() || entry.second.is_heap_kind(HeapKind::Native)))
    return nullptr;
  // Keys are unique, but a data entry of the name would answer first: the
  // key summary rules it out, or a look does.
  if (p->entries.may_hold_bit(name_bit))
    for (const auto& [k, v] : p->entries)
      if (same_key(k, name)) return nullptr;
  return &entry.second;
}

// A data property of `object` (an object, not a promise) that instruction
// `at`'s member caches still answer for: the own position first, then the
// inherited one. Null when neither holds.
[[gnu::always_inline]] inline const Value* member_from_caches(Vm& vm, const Value& object, std::string_view name,
                                                              uint64_t at) {
  if (const Value* hit = cached_member(vm.ic[at], *object.props(), name); hit && !hit->is_undefined()) return hit;
  if (at < vm.inherited_ic.size()) return cached_inherited_member(vm.inherited_ic[at], object.props(), name);
  return nullptr;
}

// A function's own data property (a static member, `F.prototype` once made)
// that instruction `at`'s own-position cache still answers for. With no
// accessor key in the function's list there is no static getter to run
// first, and an own data property answers before the built-in members
// (member_read's function case); "@@" keys keep their special reads.
[[gnu::always_inline]] inline const Value* function_member_from_cache(Vm& vm, const Value& fn, std::string_view name,
                                                                      uint64_t at) {
  const Value& own = fn.fn_def()->props;
  if (!own.is_object()) return nullptr;
  const PropList& p = *own.props();
  if (p.accessor_listed) return nullptr;
  const Value* hit = cached_member(vm.ic[at], p, name);
  return hit && !hit->is_undefined() && !name.starts_with('@') ? hit : nullptr;
}

// Remembers where a read of a function's member found it in the function's
// own list.
[[gnu::noinline]] void note_function_member(Vm& vm, const Value& fn, std::string_view name, uint64_t at) {
  const Value& own = fn.fn_def()->props;
  if (at >= vm.ic.size() || !own.is_object() || own.props()->accessor_listed) return;
  if (std::optional<size_t> found = find_own_property(*own.props(), name); found && *found <= 0xFFFFFFFFu)
    vm.ic[at] = member_cache_word(ic_epoch(), *found);
}

// Remembers where an inherited read found its name.
[[gnu::noinline]] void note_inherited_read(Vm& vm, uint64_t pc, uint64_t code_len, const PlainRead& found) {
  if (found.depth == 0 || found.depth > 0xFFFFu || found.at > 0xFFFFFFFFu) return;
  if (vm.inherited_ic.size() <= pc) vm.inherited_ic.resize(std::max<uint64_t>(code_len, pc + 1));
  vm.inherited_ic[pc] = {static_cast<uint32_t>(found.at), static_cast<uint16_t>(found.depth), found.getter != nullptr};
}

// The element an index names in an Array, when it is a whole number below
// the length (the index is then valid, the length being bounded).
[[gnu::always_inline]] inline const Value* element_at(const Value& object, double index) {
  if (!object.is_array()) return nullptr;
  const ArrayData& data = *object.array_data();
  const auto& items = data.items;
  if (!(index >= 0 && index < static_cast<double>(items.size()))) return nullptr;
  auto at = static_cast<size_t>(index);
  if (static_cast<double>(at) != index) return nullptr;
  // Undefined may stand for a hole, which the full read answers (an
  // accessor defined there, the prototype chain).
  if (items[at].is_undefined() && data.holes) [[unlikely]]
    return nullptr;
  return &items[at];
}

// GetIndex of an Object's own data index held at its own position (an
// arguments object's elements): [object, index] becomes [value].
[[gnu::noinline]] bool read_own_index_in_place(OperandStack& stack) {
  if (stack.size() < 2 || !stack.back().is_number()) return false;
  Value& object_slot = stack[stack.size() - 2];
  if (!object_slot.is_object()) return false;
  const double d = stack.back().as_number();
  if (!(d >= 0 && d < 4294967295.0) || static_cast<double>(static_cast<size_t>(d)) != d) return false;
  const Value* own = own_index_in_place(*object_slot.props(), static_cast<size_t>(d));
  if (!own) return false;
  Value v = *own;
  stack.pop_back();
  object_slot = std::move(v);
  return true;
}

// SetIndex of an array with holes whose named Object holds nothing else
// (Array(n) being filled): the element is written and its hole filled.
[[gnu::noinline]] bool fill_hole_in_place(OperandStack& stack, Value& object_slot, double index) {
  ArrayData& data = *object_slot.array_data();
  if (!data.holes || !data.named.props()->entries.empty() || data.borrow.n != 0) return false;
  if (!(index >= 0 && index < static_cast<double>(data.items.size()))) return false;
  const auto at = static_cast<size_t>(index);
  if (static_cast<double>(at) != index) return false;
  data.items[at] = stack.back();
  fill_array_hole(data, at);
  object_slot = stack.take_back();
  stack.pop_back();
  return true;
}

// SetIndex of an element when no walk of the list is under way:
// [array, index, value] becomes [value].
[[gnu::always_inline]] inline bool write_element_in_place(OperandStack& stack) {
  if (stack.size() < 3 || !stack[stack.size() - 2].is_number()) return false;
  Value& object_slot = stack[stack.size() - 3];
  const double index = stack[stack.size() - 2].as_number();
  ArrayData& data = *object_slot.array_data();
  // Elements made read-only (or a frozen array's) take the full write; a
  // hole of an array that holds nothing else in its named Object is filled here.
  if (const Value& named = data.named; named.is_object() && named.props()->write_marks) [[unlikely]]
    return fill_hole_in_place(stack, object_slot, index);
  auto* element = const_cast<Value*>(element_at(object_slot, index));
  if (!element || data.borrow.n != 0) return false;
  *element = stack.back();
  object_slot = stack.take_back();
  stack.pop_back();
  return true;
}

// The index a number key names for a typed array: a whole number in int32
// range without more ado, the rest by the full rule.
[[gnu::always_inline]] inline bool typed_element_index(double d, uint64_t& index) {
  if (d >= 0 && d < 2147483648.0) [[likely]] {
    const auto i = static_cast<int32_t>(d);
    index = static_cast<uint32_t>(i);
    return static_cast<double>(i) == d;
  }
  return d >= 2147483648.0 && typed_array_number_index(d, index);
}

// GetIndex of a typed-array element by a number key: [typed array, index]
// becomes [element]. An index at or past the length reads undefined
// (ECMA-262 §10.4.5.15 TypedArrayGetElement); a view whose buffer is gone,
// and every other object, go the general way.
[[gnu::always_inline]] inline bool read_typed_element_in_place(OperandStack& stack, Value& object_slot, double key) {
  uint64_t index;
  if (!typed_element_index(key, index)) return false;
  const TypedArrayView* view = typed_array_view(object_slot);
  if (!view || !view->data) return false;
  Value element = index < view->length ? typed_array_load(*view, index) : Value();
  stack.pop_back();
  object_slot = std::move(element);
  return true;
}

// GetIndex by a number key on an Array's element, a typed array made by its
// constructors, or an Object's own index held in place; false for the rest.
// Out of line, so the loop's registers stay as they are.
[[gnu::noinline]] bool read_index_in_place(OperandStack& stack) {
  if (stack.size() < 2 || !stack.back().is_number()) return false;
  Value& object_slot = stack[stack.size() - 2];
  const double key = stack.back().as_number();
  if (object_slot.is_array()) {
    const Value* element = element_at(object_slot, key);
    if (!element) return false;
    stack.pop_back();
    object_slot = *element;
    return true;
  }
  if (!object_slot.is_object()) return false;
  if (is_marked_typed_array(object_slot.cell()) && read_typed_element_in_place(stack, object_slot, key)) return true;
  return read_own_index_in_place(stack);
}

// SetIndex of a typed-array element by a number key: [typed array, index,
// value] becomes [value]. Writes at or past the length are dropped
// (ECMA-262 §10.4.5.16 TypedArraySetElement).
[[gnu::always_inline]] inline bool write_typed_element_in_place(OperandStack& stack, Value& object_slot, double key) {
  uint64_t index;
  if (!typed_element_index(key, index)) return false;
  const TypedArrayView* view = typed_array_view(object_slot);
  if (!view || !view->data) return false;
  const Value& v = stack.back();
  // A value that needs converting (which may run script and throw) takes
  // the full write.
  if (view->kind < TypedArrayKind::BigInt64 ? !v.is_number() : !v.is_heap_kind(HeapKind::BigInt)) return false;
  if (index < view->length) {
    if (view->kind < TypedArrayKind::BigInt64) typed_array_store_number(*view, index, v.as_number());
    else typed_array_store_bigint(*view, index, v);
  }
  object_slot = stack.take_back();
  stack.pop_back();
  return true;
}

// SetIndex by a number key on an Array's element or a typed array made by
// its constructors; false for the rest.
[[gnu::noinline]] bool write_index_in_place(OperandStack& stack) {
  if (stack.size() < 3 || !stack[stack.size() - 2].is_number()) return false;
  Value& object_slot = stack[stack.size() - 3];
  if (object_slot.is_array()) return write_element_in_place(stack);
  if (!object_slot.is_object() || !is_marked_typed_array(object_slot.cell())) return false;
  return write_typed_element_in_place(stack, object_slot, stack[stack.size() - 2].as_number());
}

// The binding a name instruction reads as a frame slot of `env`, or null
// (another kind of slot, or the position holds another name).
[[gnu::always_inline]] inline Value* frame_slot_binding(Env& env, const Op& op) {
  if (op.slot != kSlotFrame) return nullptr;
  return env.map.find_shared_at(op.hint, op.name_record());
}

// The view of `object` when it is a typed array with its bytes and d an
// element index of it (set in `index`); null otherwise.
[[gnu::always_inline]] inline const TypedArrayView* typed_element_view(const Value& object, double d, uint64_t& index) {
  if (!object.is_object() || !is_marked_typed_array(object.cell())) return nullptr;
  if (!typed_element_index(d, index)) return nullptr;
  const TypedArrayView* view = typed_array_view(object);
  return view && view->data ? view : nullptr;
}

// `object[key]` where both are frame slots (Load, Load, GetIndex): the
// element goes on the stack with no word of the object pushed, retained and
// released again. The answer is read_index_in_place's for an Array's element
// or a typed array's element; false (nothing done) for everything else,
// which the three instructions then run one by one.
[[gnu::noinline]] bool read_frame_slot_element(Env& env, const Value& object, const Op& key_op,
                                               OperandStack& stack) {
  const Value* key = frame_slot_binding(env, key_op);
  if (!key || !key->is_number()) return false;
  const double d = key->as_number();
  if (object.is_array()) {
    const Value* element = element_at(object, d);
    if (!element) return false;
    stack.push_back(*element);
    return true;
  }
  uint64_t index;
  const TypedArrayView* view = typed_element_view(object, d, index);
  if (!view) return false;
  stack.push_back(index < view->length ? typed_array_load(*view, index) : Value());
  return true;
}

// `object[key] = value` where object and key are frame slots and the value
// is a frame slot or a number literal (Load, Load, Load or PushNum,
// SetIndex): the element is written and the value pushed, as
// write_index_in_place would leave them, with no word of the object on the
// stack. False (nothing done) for every other case.
[[gnu::noinline]] bool write_frame_slot_element(Env& env, const Value& object, const Op* ops, uint64_t pc,
                                                OperandStack& stack) {
  const Value* key = frame_slot_binding(env, ops[pc + 1]);
  if (!key || !key->is_number()) return false;
  const Op& value_op = ops[pc + 2];
  Value number;
  const Value* value = &number;
  if (value_op.op == OpCode::PushNum) number = Value::number(value_op.num());
  else if (!(value = frame_slot_binding(env, value_op))) return false;
  const double d = key->as_number();
  if (object.is_array()) {
    auto* element = const_cast<Value*>(element_at(object, d));
    if (!element || object.array_data()->borrow.n != 0) return false;
    if (const Value& named = object.array_data()->named; named.is_object() && named.props()->write_marks) return false;
    *element = *value;
    stack.push_back(*value);
    return true;
  }
  uint64_t index;
  const TypedArrayView* view = typed_element_view(object, d, index);
  if (!view) return false;
  // A value that needs converting (which may run script and throw) takes
  // the full write.
  if (view->kind < TypedArrayKind::BigInt64 ? !value->is_number() : !value->is_heap_kind(HeapKind::BigInt)) return false;
  if (index < view->length) {
    if (view->kind < TypedArrayKind::BigInt64) typed_array_store_number(*view, index, value->as_number());
    else typed_array_store_bigint(*view, index, *value);
  }
  stack.push_back(*value);
  return true;
}

inline std::optional<uint64_t> ic_slot(bool enabled, uint64_t pc) {
  return enabled ? std::optional<uint64_t>(pc) : std::nullopt;
}

// The numeric operators worked out in the loop; false for the others. `out`
// holds a number (no reference to release).
[[gnu::always_inline]] inline bool quick_number_op(BinOp bop, double a, double b, Value& out) {
  switch (bop) {
    case BinOp::Add: out.overwrite_plain_with_number(a + b); return true;
    case BinOp::Sub: out.overwrite_plain_with_number(a - b); return true;
    case BinOp::Mul: out.overwrite_plain_with_number(a * b); return true;
    case BinOp::Lt: out.overwrite_plain_with_bool(a < b); return true;
    case BinOp::Gt: out.overwrite_plain_with_bool(a > b); return true;
    case BinOp::Le: out.overwrite_plain_with_bool(a <= b); return true;
    case BinOp::Ge: out.overwrite_plain_with_bool(a >= b); return true;
    case BinOp::LooseEq:
    case BinOp::StrictEq: out.overwrite_plain_with_bool(a == b); return true;
    case BinOp::LooseNe:
    case BinOp::StrictNe: out.overwrite_plain_with_bool(a != b); return true;
    case BinOp::BitAnd:
    case BinOp::BitOr:
    case BinOp::BitXor:
    case BinOp::Shl:
    case BinOp::Shr:
    case BinOp::UShr: {
      // Operands that are int32 already are their own ToInt32 (ECMA-262
      // §7.1.6); others take the full conversion.
      if (!(a >= -2147483648.0 && a <= 2147483647.0 && b >= -2147483648.0 && b <= 2147483647.0)) return false;
      auto ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
      if (static_cast<double>(ia) != a || static_cast<double>(ib) != b) return false;
      uint32_t shift = static_cast<uint32_t>(ib) & 31;
      double r;
      switch (bop) {
        case BinOp::BitAnd: r = ia & ib; break;
        case BinOp::BitOr: r = ia | ib; break;
        case BinOp::BitXor: r = ia ^ ib; break;
        case BinOp::Shl: r = static_cast<int32_t>(static_cast<uint32_t>(ia) << shift); break;
        case BinOp::Shr: r = ia >> shift; break;
        default: r = static_cast<uint32_t>(ia) >> shift; break;
      }
      out.overwrite_plain_with_number(r);
      return true;
    }
    default: return false;
  }
}

// A global declaration, found by the instruction's name and hash: a binding
// that exists takes the value (or keeps its own) with no key made.
// A var declaration makes a property of the global object only when the
// name was not bound (ECMA-262 §9.1.1.4.16: a name the realm or an
// assignment made stays as it was); a function declaration (§9.1.1.4.18)
// and a lexical one are noted whatever was there.
void declare_global(GlobalBindings& globals, const Op& op, Value v, bool if_missing, ScriptGlobal made_by) {
  const bool constant = op.op == OpCode::DeclareLet && op.small == kDeclareConstant;
  auto it = globals.find(BindingName(op.name(), op.n));
  if (it != globals.end()) {
    if (!if_missing) it->second = std::move(v);
    if (op.op == OpCode::DeclareLet) [[unlikely]]
      globals.note_script_name(op.name(), made_by, constant);
    return;
  }
  globals.emplace(BindingKey(op.name(), op.n), std::move(v));
  globals.note_script_name(op.name(), made_by, constant);
}

// The same while preludes wait: one that makes the name runs first.
[[gnu::noinline]] void declare_global_after_preludes(Vm& vm, const Op& op, Value v, bool if_missing,
                                                     ScriptGlobal made_by) {
  run_deferred_preludes_for(vm, op.name());
  declare_global(vm.globals, op, std::move(v), if_missing, made_by);
}

}  // namespace

namespace {

// A word for the new record: moved out of the caller's stack when kTake
// (the words are cut right after), else copied.
template <bool kTake>
[[gnu::always_inline]] inline Value bound_word(const Value& v) {
  if constexpr (kTake) return std::move(const_cast<Value&>(v));
  else return v;
}

// The activation scope of a bytecode call: "this" (globalThis for a sloppy
// callee given undefined or null, a primitive's wrapper for one given a
// primitive) and "arguments"
// unless the callee is an arrow or its body never reads them, then the
// parameters, which hide same-named bindings. With kTake the receiver and
// the arguments are stack words the caller drops next: the plain binding
// path moves them in (an arguments object has copied them by then).
template <bool kTake>
Rc<Env> build_function_env(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc,
                           const Value* new_target) {
  static constexpr BindingName kGlobalThis("globalThis");
  static constexpr uint64_t kThisHash = binding_name_hash("this"), kArgumentsHash = binding_name_hash("arguments");
  FnDef* def = callee.fn_def();
  if (!def->call_names) [[unlikely]]
    def->call_names = make_call_names(*def->params);
  const CallNames& names = *def->call_names;
  // The closure's scope is shared straight into the new record: a temporary
  // reference would be released again at once, buffering the scope as a
  // possible cycle root on every call.
  Rc<Env> env = make_rc<Env>();
  env->parent = Rc<Env>::share(callee.fn_env());
  env->flag = 1;
  // The record is new: "this" and "arguments" are bound first, with no search.
  if (def->reads_this) {
    if (self.is_nullish() && def->sloppy) {
      if (!vm.deferred_preludes.empty()) [[unlikely]]
        run_deferred_preludes(vm);
      auto it = vm.globals.find(kGlobalThis);
      env->map.add(names.this_name.get(), kThisHash, it != vm.globals.end() ? it->second : self);
    } else if (def->sloppy && !self.is_object_type()) [[unlikely]] {
      // ECMA-262 §10.2.1.2 OrdinaryCallBindThis: sloppy code sees a
      // primitive this as its wrapper object.
      env->map.add(names.this_name.get(), kThisHash, box_primitive(self));
    } else {
      env->map.add(names.this_name.get(), kThisHash, bound_word<kTake>(self));
    }
  }
  if (def->reads_arguments)
    env->map.add(names.arguments_name.get(), kArgumentsHash,
                 def->arguments_as_list ? make_arguments_list(callee, args, argc)
                                        : make_arguments_object(callee, env, args, argc));
  if (def->reads_new_target) [[unlikely]] {
    // Bound even for a plain call (as undefined), so that a nested body
    // never sees an enclosing constructor's.
    static constexpr uint64_t kNewTargetHash = binding_name_hash("__newtarget__");
    env->map.add(names.new_target_name.get(), kNewTargetHash, new_target ? *new_target : Value());
  }
  if (names.plain) {
    // Distinct names not bound yet: each is added without a search.
    for (size_t i = 0; i < names.params.size(); ++i)
      env->map.add(names.params[i].first.get(), names.params[i].second,
                   i < argc ? bound_word<kTake>(args[i]) : Value());
    // The body's top-level declarations, distinct from all of the above;
    // its lets and consts uninitialized.
    for (size_t i = 0; i < names.locals.size(); ++i)
      env->map.add(names.locals[i].first.get(), names.locals[i].second,
                   i < names.uninitialized_from ? Value() : Value::uninitialized());
    return env;
  }
  bind_parameters(*env, *def->params, args, argc);
  return env;
}

}  // namespace

Rc<Env> make_function_env(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc,
                          const Value* new_target) {
  return build_function_env<false>(vm, callee, self, args, argc, new_target);
}

namespace {

// A scope only the run holds, made for a call of the same closure scope
// with the same plain names and nothing else bound, takes the next call's
// arguments in place: it is then what make_function_env would make, with
// no record made or freed. False otherwise; the names are checked as they
// are filled, since a scope that turns out not to fit is dropped whole.
bool refill_function_env(Env& env, const Value& callee, const Value* args, size_t argc) {
  FnDef* def = callee.fn_def();
  if (env.refs != 1 || env.parent.get() != callee.fn_env() || env.flag != 1 || env.is_with || !def->call_names ||
      def->reads_this || def->reads_arguments || def->reads_new_target)
    return false;
  const CallNames& names = *def->call_names;
  const size_t params = names.params.size();
  if (!names.plain || env.map.size() != params + names.locals.size() || env.map.size() > ScopeBindings::kFlatLimit)
    return false;
  for (size_t i = 0; i < params; ++i) {
    Value* slot = env.map.find_shared_at(static_cast<uint32_t>(i), names.params[i].first.get());
    if (!slot) return false;
    *slot = i < argc ? args[i] : Value();
  }
  for (size_t i = 0; i < names.locals.size(); ++i) {
    Value* slot = env.map.find_shared_at(static_cast<uint32_t>(params + i), names.locals[i].first.get());
    if (!slot) return false;
    *slot = i < names.uninitialized_from ? Value() : Value::uninitialized();
  }
  return true;
}

}  // namespace

// The opcodes in their numbering; the dispatch table follows it. F marks the
// handlers that keep the step count in the loop's local (they call out only
// after handing it back); S the others, entered through a stub that hands it
// back first.
#define JS_OPCODE_LIST(F, S)                                                                                     \
  F(PushNum) S(PushBigInt) S(PushRegex) F(PushStr) F(PushBool) F(PushNull) F(PushUndef) F(Load)                 \
  F(LoadOrUndefined) F(Store) F(Declare) F(DeclareLet) F(PushScope) F(PopScope) S(EnterWith) S(Debugger) F(Pop) \
  F(PopCompletion) F(ClearCompletion) F(PushCompletion) S(Neg) F(Not) S(IterArr) F(Bin) F(ToNum) S(BitNot)      \
  F(JumpIfFalse) F(JumpIfNotNullish) F(Jump) S(MakeFunction) F(Call) F(CallMethod) S(CallSpread)                \
  S(CallMethodSpread) F(Dup) F(Swap) S(GetIterator) S(IterNextSend) F(Return) F(GetMember) F(SetMember)         \
  S(DeleteMember) S(DeleteIndex) F(GetIndex) F(SetIndex) S(MakeArray) S(MakeArraySpread) S(MakeObject)          \
  S(Throw) S(Typeof) S(Await) S(Yield) S(InstanceOf) S(In) S(DirectEval) S(New) S(NewSpread) S(PushHandler)     \
  S(PopHandler) S(PushFinally) S(PopFinally) S(EndFinally) S(SetPendingThrow) S(MakeObjectSpread)      \
  S(JumpThroughFinally) S(DropPending) S(IterStep)

Completion Vm::run(const Rc<CodeVec>& code_vec, uint64_t start, std::vector<CallFrame>&& frames, Rc<Env>&& env,
                   std::vector<Value>&& stack, Value&& completion, std::optional<Value>&& throw_at_entry,
                   ControlStacks&& control) {
  Run r{*this, code_vec, start, std::move(frames), std::move(env), OperandStack(stack), std::move(completion),
        std::move(control), std::move(stack)};
  r.outer = std::exchange(t_current_run, &r);
  // The position lives in a local inside the loop; the run record gets it
  // back wherever code outside the loop reads or moves it.
  uint64_t pc = r.pc;
  if (ic.size() < code_vec->ops.size()) ic.resize(code_vec->ops.size(), 0);
  if (global_ic.size() < code_vec->ops.size()) global_ic.resize(code_vec->ops.size());
  const bool scope_ic = scope_caches_enabled();
  const bool member_ic = member_caches_enabled();
  // Fixed for the run: while armed, every instruction passes the step check.
  const bool debug_hook = debugger_hook_armed();
  // The loop JIT stays out of runs the debugger watches.
  const bool offer_loops = !debug_hook && jit_enabled();
  std::optional<Value> pending_return = std::exchange(r.ctl.return_at_entry, std::nullopt);
  // A run the debugger watches serves only its own job.
  r.batch = std::exchange(job_batch, nullptr);
  if (debug_hook) r.batch = nullptr;
  // Steps are counted in a local: the steps left before the next look at the
  // limit, the periodic cycle collection or the debugger hook (the count is
  // next_check - budget). The Vm's count gets it back before any code outside
  // the loop runs (which may run script and count on), and the budget is
  // taken again from it after; one decrement per instruction.
  const uint64_t limit = step_limit ? step_limit : ~uint64_t{0} - 1;
  uint64_t next_check = steps + 1;
  int64_t budget = 1;
  uint64_t step_count = 0;
#define SYNC_STEPS() (steps = next_check - static_cast<uint64_t>(budget))
  Op* ops = r.code->ops.data();
  uint64_t code_len = r.code->ops.size();

#if defined(__GNUC__)
#define JS_LABEL_ADDRESS(name) &&L_##name,
#define JS_STUB_ADDRESS(name) &&S_##name,
  static const void* const kHandlers[kOpCodeCount] = {JS_OPCODE_LIST(JS_LABEL_ADDRESS, JS_STUB_ADDRESS)};
#undef JS_STUB_ADDRESS
#undef JS_LABEL_ADDRESS
  // Armed, every opcode first passes its own trap stub, which looks at the
  // position's debugger flags: each opcode keeps its own dispatch jump.
#define JS_TRAP_ADDRESS(name) &&T_##name,
  static const void* const kTrapHandlers[kOpCodeCount] = {JS_OPCODE_LIST(JS_TRAP_ADDRESS, JS_TRAP_ADDRESS)};
#undef JS_TRAP_ADDRESS
  const void* const* const handlers = debug_hook ? kTrapHandlers : kHandlers;
#define JS_GO_TO_HANDLER() goto* handlers[static_cast<uint8_t>(ops[pc].op)]
#define JS_GO_TO_UNTRAPPED_HANDLER() goto* kHandlers[static_cast<uint8_t>(ops[pc].op)]
#else
#define JS_CASE_GOTO(name) \
  case OpCode::name: goto L_##name;
#define JS_CASE_STUB(name) \
  case OpCode::name: goto S_##name;
#define JS_GO_TO_HANDLER()                                               \
  switch (ops[pc].op) { JS_OPCODE_LIST(JS_CASE_GOTO, JS_CASE_STUB) } \
  goto end_of_code
#endif

  // A computed goto leaves a block without running its destructors, so only
  // handlers that hold no owning local use the replicated dispatch
  // (FAST_NEXT, FAST_JUMP); the others go through the shared dispatch label
  // with an ordinary goto.
#define FAST_DISPATCH()                         \
  do {                                          \
    if (pc >= code_len) goto end_of_code;     \
    if (--budget <= 0) goto step_check;           \
    JS_GO_TO_HANDLER();                         \
  } while (0)
#define FAST_NEXT() \
  do {              \
    ++pc;         \
    FAST_DISPATCH(); \
  } while (0)
#define FAST_JUMP(target) \
  do {                    \
    pc = (target);      \
    FAST_DISPATCH();      \
  } while (0)
#define NEXT() \
  do {         \
    ++pc;    \
    goto dispatch; \
  } while (0)
  // After an instruction that may have run other code: the code vector may
  // have grown.
#define RELOAD_NEXT()        \
  do {                       \
    ++pc;                    \
    goto reload_dispatch;    \
  } while (0)
  // After code that moved the run record's position (a throw, a return, a
  // call entered): the loop takes it from there.
#define RELOAD_DISPATCH() goto resume_dispatch
#define JS_EXIT(expr)                            \
  do {                                           \
    if (Exit e_ = (expr)) return std::move(*e_); \
  } while (0)
  // Throws at the current instruction and continues where unwinding leads.
#define THROW(value)                    \
  do {                                  \
    r.pc = pc;                          \
    JS_EXIT(throw_value(r, (value)));   \
    RELOAD_DISPATCH();                  \
  } while (0)
#define PUSH_OR_THROW(completion_expr)        \
  do {                                        \
    Completion c_ = (completion_expr);        \
    if (c_.thrown) THROW(std::move(c_.value)); \
    r.push(std::move(c_.value));              \
  } while (0)

  if (pc >= code_len) goto end_of_code;
  if (throw_at_entry) {
    JS_EXIT(throw_value(r, std::move(*throw_at_entry)));
  } else if (pending_return) {
    JS_EXIT(do_return(r, std::move(*pending_return)));
  }
  // The shared labels take the count back from the Vm: every way to them
  // handed it over first.
resume_dispatch:
  pc = r.pc;
reload_dispatch:
  ops = r.code->ops.data();
  code_len = r.code->ops.size();
dispatch:
  budget = static_cast<int64_t>(next_check - steps);
  // In-loop calls and returns, which run nothing outside, keep the local.
local_dispatch:
  FAST_DISPATCH();

step_check:
  SYNC_STEPS();
  step_count = steps;
  if (step_count > limit) return Completion::thrown_value(error_from_message("execution step limit exceeded"));
  if ((step_count & 1023) == 0) {
    collect_cycles_if_due();
    step_count = steps;
  }
  next_check = std::min(limit + 1, (step_count | 1023) + 1);
#if !defined(__GNUC__)
  // Without the trap stubs, armed, every instruction passes here.
  if (debug_hook) {
    next_check = step_count + 1;
    debugger_pause_point(*this, pc, *r.env, r.frames);
    step_count = steps;
    ops = r.code->ops.data();
    code_len = r.code->ops.size();
    if (pc >= code_len) {
      budget = static_cast<int64_t>(next_check - step_count);
      goto end_of_code;
    }
  }
#endif
  budget = static_cast<int64_t>(next_check - step_count);
  JS_GO_TO_HANDLER();

#if defined(__GNUC__)
  // The trap stubs: a breakpoint or statement start passes the pause point,
  // then the instruction runs through its own handler.
#define JS_TRAP_TO_LABEL(name)                                                            \
  T_##name:                                                                               \
  if (pc < t_debug_position_flags.size && t_debug_position_flags.data[pc]) goto debug_point; \
  goto L_##name;
#define JS_TRAP_TO_STUB(name)                                                             \
  T_##name:                                                                               \
  if (pc < t_debug_position_flags.size && t_debug_position_flags.data[pc]) goto debug_point; \
  goto S_##name;
  JS_OPCODE_LIST(JS_TRAP_TO_LABEL, JS_TRAP_TO_STUB)
#undef JS_TRAP_TO_STUB
#undef JS_TRAP_TO_LABEL
debug_point:
  SYNC_STEPS();
  debugger_pause_point(*this, pc, *r.env, r.frames);
  ops = r.code->ops.data();
  code_len = r.code->ops.size();
  budget = static_cast<int64_t>(next_check - steps);
  if (pc >= code_len) goto end_of_code;
  JS_GO_TO_UNTRAPPED_HANDLER();
#endif

end_of_code:
  SYNC_STEPS();
  return Completion::normal(r.pop());

#define JS_NO_STUB(name)
#define JS_STUB(name) \
  S_##name:           \
  SYNC_STEPS();       \
  goto L_##name;
  JS_OPCODE_LIST(JS_NO_STUB, JS_STUB)
#undef JS_STUB
#undef JS_NO_STUB

L_PushNum:
  // A number operand met by a numeric operator takes both steps at once
  // (counted as two), unless the second one is due for the step check.
  if (pc + 1 < code_len && ops[pc + 1].op == OpCode::Bin && budget > 1 && !r.stack.empty() &&
      r.stack.back().is_number()) {
    Value& left_slot = r.stack.back();
    double a = left_slot.as_number(), b = ops[pc].num();
    if (!quick_number_op(static_cast<BinOp>(ops[pc + 1].small), a, b, left_slot)) goto push_number;
    --budget;
    pc += 2;
    FAST_DISPATCH();
  }
push_number:
  r.push(Value::number(ops[pc].num()));
  FAST_NEXT();
L_PushBigInt:
  r.push(Value::new_bigint(ops[pc].big()));
  NEXT();
L_PushRegex: {
  const RegexRecord* literal = ops[pc].regex();
  auto rec = make_rc<RegexRecord>();
  rec->source = literal->source;
  rec->flags = literal->flags;
  rec->compiled = literal->compiled;
  r.push(Value::new_regex(std::move(rec)));
  NEXT();
}
L_PushStr:
  r.push(Value::from_rc_str(Rc<StrData>::share(ops[pc].text())));
  FAST_NEXT();
L_PushBool:
  r.push(Value::boolean(ops[pc].small != 0));
  FAST_NEXT();
L_PushNull:
  r.push(Value::null());
  FAST_NEXT();
L_PushUndef:
  // `x === undefined` and `x !== undefined` (no conversion, no script) and a
  // conditional jump on the answer, with the Pop on the side it goes to, are
  // taken at once, each counted as its own step, unless one is due for the
  // step check.
  if (pc + 2 < code_len && ops[pc + 1].op == OpCode::Bin && !r.stack.empty() && budget > 3) {
    const auto bop = static_cast<BinOp>(ops[pc + 1].small);
    if (bop == BinOp::StrictEq || bop == BinOp::StrictNe) {
      const bool truth = r.stack.back().is_undefined() == (bop == BinOp::StrictEq);
      --budget;
      if (ops[pc + 2].op == OpCode::JumpIfFalse) {
        const uint64_t to = truth ? pc + 3 : ops[pc + 2].n;
        --budget;
        if (to < code_len && ops[to].op == OpCode::Pop) {
          --budget;
          r.stack.pop_back();
          FAST_JUMP(to + 1);
        }
        r.stack.back() = Value::boolean(truth);
        FAST_JUMP(to);
      }
      r.stack.back() = Value::boolean(truth);
      ++pc;
      FAST_NEXT();
    }
  }
  r.push(Value());
  FAST_NEXT();
L_Load:
L_LoadOrUndefined: {
  Op& op = ops[pc];
  if (Value* cell = cached_binding(*this, r.env.get(), op, pc, scope_ic)) {
    // A run of instructions the compiler marked at its first Load, every
    // name in it a frame slot, is taken at once (each instruction counted
    // as its own step) when the run and its values are the plain case,
    // unless one is due for the step check. A binding the compiler could
    // not prove initialized is checked instead.
    if (op.small) [[unlikely]] {
    if (op.small & kChecksUninitialized) {
      if (cell->is_uninitialized()) goto uninitialized_binding;
    } else if (op.small == kLoadLeadsGroup && !debug_hook && pc + 3 < code_len && budget > 4) {
      const Op& next = ops[pc + 1];
      const OpCode third = ops[pc + 2].op;
      if (next.op == OpCode::ToNum) {
        // `i++` or `i--` as a statement: the number stepped in place.
        const Op& store = ops[pc + 2];
        if ((next.small == kIncrement || next.small == kDecrement) && cell->is_number() &&
            third == OpCode::Store && store.slot == kSlotFrame && store.hint == op.hint &&
            store.name_record() == op.name_record()) {
          const double stepped = cell->as_number() + (next.small == kIncrement ? 1.0 : -1.0);
          cell->overwrite_plain_with_number(stepped);
          if (ops[pc + 3].op == OpCode::Pop) {
            budget -= 3;
            pc += 4;
            FAST_DISPATCH();
          }
          budget -= 2;
          r.push(Value::number(stepped));
          pc += 3;
          FAST_DISPATCH();
        }
      } else if (next.op == OpCode::Load && third == OpCode::Bin && cell->is_number()) {
        // Two numbers met by a numeric operator, and a comparison's jump
        // with the Pop where it goes, as Bin takes them.
        const Value* right = frame_slot_binding(*r.env, next);
        Value result;
        if (right && right->is_number() &&
            quick_number_op(static_cast<BinOp>(ops[pc + 2].small), cell->as_number(), right->as_number(), result)) {
          if (result.is_bool() && ops[pc + 3].op == OpCode::JumpIfFalse) {
            const uint64_t to = result.as_bool() ? pc + 4 : ops[pc + 3].n;
            if (to < code_len && ops[to].op == OpCode::Pop) {
              budget -= 4;
              FAST_JUMP(to + 1);
            }
            budget -= 3;
            r.push(result);
            FAST_JUMP(to);
          }
          budget -= 2;
          r.push(result);
          pc += 3;
          FAST_DISPATCH();
        }
      } else if (next.op == OpCode::Load && cell->is_heap()) {
        // An element of the object by a frame slot's key, read or written.
        if (third == OpCode::GetIndex && read_frame_slot_element(*r.env, *cell, next, r.stack)) {
          budget -= 2;
          pc += 3;
          FAST_DISPATCH();
        }
        if ((third == OpCode::Load || third == OpCode::PushNum) && ops[pc + 3].op == OpCode::SetIndex &&
            !(ops[pc + 3].small & kAccessorKeyWrite) && write_frame_slot_element(*r.env, *cell, ops, pc, r.stack)) {
          budget -= 3;
          pc += 4;
          FAST_DISPATCH();
        }
      }
    }
    }
    r.push(*cell);
    FAST_NEXT();
  }
  SYNC_STEPS();
  Value with_base;
  std::optional<Completion> found =
      read_name(*this, r.env.get(), op, scope_ic, (op.small & kLoadCallee) ? &with_base : nullptr);
  if (found) {
    if (found->thrown) THROW(std::move(found->value));
    if (!with_base.is_undefined() && !r.stack.empty()) r.stack.back() = std::move(with_base);
    if (found->value.is_uninitialized()) THROW(uninitialized_binding_error(op.name()));
    // The global object reaches script: what deferred preludes make is on it first.
    if (!deferred_preludes.empty()) [[unlikely]]
      run_deferred_preludes_if_global(*this, found->value);
    r.push(std::move(found->value));
    RELOAD_NEXT();
  }
  // Properties script put on the global object answer last.
  if (std::optional<Completion> fallback = lookup_global_property(*this, op.name())) {
    PUSH_OR_THROW(std::move(*fallback));
    RELOAD_NEXT();
  }
  // Script code outside any function sees the global object as this.
  if (op.name() == "this") {
    auto global_this = globals.find("globalThis");
    r.push(global_this != globals.end() ? global_this->second : Value());
    NEXT();
  }
  if (op.op == OpCode::LoadOrUndefined) {
    r.push(Value());
    NEXT();
  }
  THROW(error_from_string(std::string(op.name()) + " is not defined"));
}
L_Store: {
  Op& op = ops[pc];
  if (r.stack.empty()) r.push(Value());
  const Value& v = r.stack.back();
  if (Value* cell = cached_binding(*this, r.env.get(), op, pc, scope_ic)) {
    if ((op.small & kChecksUninitialized) && cell->is_uninitialized()) [[unlikely]]
      goto uninitialized_binding;
    *cell = v;
    // A Pop of the stored value, or the statement's PopCompletion, goes with
    // it (counted as its own step).
    if (pc + 1 < code_len && budget > 1) {
      const OpCode after = ops[pc + 1].op;
      if (after == OpCode::Pop) {
        --budget;
        r.stack.pop_back();
        pc += 2;
        FAST_DISPATCH();
      }
      if (after == OpCode::PopCompletion) {
        --budget;
        r.completion = r.stack.take_back();
        pc += 2;
        FAST_DISPATCH();
      }
    }
    FAST_NEXT();
  }
  SYNC_STEPS();
  if (op.small & kChecksUninitialized)
    if (std::optional<Value> refused = refused_write(*this, r.env.get(), op.name())) THROW(std::move(*refused));
  Completion stored = write_name(*this, r.env.get(), op, v, scope_ic);
  if (stored.thrown) THROW(std::move(stored.value));
  if (!stored.value.to_boolean())
    THROW(error_from_string("ReferenceError: " + std::string(op.name()) + " is not defined"));
  RELOAD_NEXT();
}
uninitialized_binding:
  SYNC_STEPS();
  THROW(uninitialized_binding_error(ops[pc].name()));
L_Declare: {
  Op& op = ops[pc];
  // A var statement run at the top level of a function body: the binding
  // is the activation's, at the position the compiler gave it.
  if (op.small == 0 && r.env->flag == 1 && r.env->parent && !r.stack.empty())
    if (Value* cell = r.env->map.find_shared_at(op.hint, op.text())) {
      *cell = r.stack.take_back();
      FAST_NEXT();
    }
  SYNC_STEPS();
  Value v = r.pop();
  Env* target = r.env.get();
  while (target->flag == 0 && target->parent) target = target->parent.get();
  // The hoisting form keeps a binding that already exists (an earlier
  // script's global, a parameter, an eval caller's local).
  bool if_missing = op.small == kDeclareIfMissing;
  if (target->parent) {
    if (if_missing) {
      if (!target->own_binding(op.name())) target->declare(op.text(), op.n, std::move(v));
    } else {
      declare_var(*target, op, std::move(v));
    }
  } else {
    if (!deferred_preludes.empty()) [[unlikely]] {
      declare_global_after_preludes(*this, op, std::move(v), if_missing, ScriptGlobal::Declared);
      RELOAD_NEXT();
    }
    declare_global(globals, op, std::move(v), if_missing, ScriptGlobal::Declared);
  }
  NEXT();
}
L_DeclareLet: {
  const Op& op = ops[pc];
  if (op.small == kDeclareUninitialized) [[unlikely]] {
    SYNC_STEPS();
    declare_uninitialized(*this, *r.env, op);
    NEXT();
  }
  // Bound in this scope already (a function body's top-level let, hoisted
  // at the call): the value is replaced in place.
  if (r.env->parent && !r.stack.empty())
    if (Value* cell = r.env->map.find_shared_at(op.hint, op.text())) {
      *cell = r.stack.take_back();
      FAST_NEXT();
    }
  SYNC_STEPS();
  Value v = r.pop();
  if (r.env->parent) {
    r.env->declare(op.text(), op.n, std::move(v));
  } else {
    if (!deferred_preludes.empty()) [[unlikely]] {
      declare_global_after_preludes(*this, op, std::move(v), false,
                                    op.small == kDeclareFunction ? ScriptGlobal::Declared : ScriptGlobal::Lexical);
      RELOAD_NEXT();
    }
    declare_global(globals, op, std::move(v), false,
                   op.small == kDeclareFunction ? ScriptGlobal::Declared : ScriptGlobal::Lexical);
  }
  NEXT();
}
L_PushScope:
  r.env = Env::new_child(r.env, 0);
  FAST_NEXT();
L_PopScope:
  if (r.env->parent) r.env = Rc<Env>(r.env->parent);
  FAST_NEXT();
L_EnterWith: {
  Value o = r.pop();
  if (o.is_nullish()) THROW(error_from_message("TypeError: Cannot use 'with' on null or undefined"));
  r.env = Env::new_with_scope(r.env, std::move(o));
  NEXT();
}
L_Debugger:
  debugger_statement(*this, *r.env, r.frames);
  RELOAD_NEXT();
L_Pop:
  if (!r.stack.empty()) r.stack.pop_back();
  FAST_NEXT();
L_PopCompletion:
  r.completion = r.pop();
  FAST_NEXT();
L_ClearCompletion:
  r.completion = Value();
  FAST_NEXT();
L_PushCompletion:
  r.push(r.completion);
  FAST_NEXT();
L_Neg: {
  Value v = r.pop();
  if (v.is_number()) {
    r.push(Value::number(-v.as_number()));
    NEXT();
  }
  SYNC_STEPS();
  PUSH_OR_THROW(negate_step(*this, std::move(v)));
  RELOAD_NEXT();
}
L_Not:
  if (r.stack.empty()) r.push(Value());
  r.stack.back() = Value::boolean(!r.stack.back().to_boolean());
  FAST_NEXT();
L_IterArr: {
  Value v = r.pop();
  const uint64_t limit = ops[pc].n;
  if (ops[pc].small) {
    SYNC_STEPS();
    PUSH_OR_THROW(open_iterator_step(*this, v, ops[pc].small));
    RELOAD_NEXT();
  }
  PUSH_OR_THROW(iter_arr_step(*this, std::move(v), limit ? limit - 1 : kAllIteratorValues));
  RELOAD_NEXT();
}
L_Bin: {
  if (r.stack.size() < 2) r.stack.insert(r.stack.begin(), 2 - r.stack.size(), Value());
  Value& left_slot = r.stack[r.stack.size() - 2];
  const Value& right_ref = r.stack.back();
  auto bop = static_cast<BinOp>(ops[pc].small);
  if (left_slot.is_number() && right_ref.is_number()) {
    double a = left_slot.as_number(), b = right_ref.as_number();
    r.stack.pop_back();
    if (!quick_number_op(bop, a, b, left_slot)) left_slot = number_op(bop, a, b);
    // A comparison a conditional jump tests takes the jump at once, and the
    // Pop on the side it goes to (each counted as its own step), unless one
    // is due for the step check.
    if (pc + 1 < code_len && ops[pc + 1].op == OpCode::JumpIfFalse && budget > 2 && left_slot.is_bool()) {
      const uint64_t to = left_slot.as_bool() ? pc + 2 : ops[pc + 1].n;
      if (to < code_len && ops[to].op == OpCode::Pop) {
        budget -= 2;
        r.stack.pop_back();
        FAST_JUMP(to + 1);
      }
      --budget;
      FAST_JUMP(to);
    }
    FAST_NEXT();
  }
  SYNC_STEPS();
  Value right = r.pop();
  Value left = r.pop();
  PUSH_OR_THROW(binary_step(*this, bop, std::move(left), std::move(right)));
  RELOAD_NEXT();
}
L_ToNum: {
  uint8_t mode = ops[pc].small;
  if (r.stack.empty()) r.push(Value());
  Value& top = r.stack.back();
  if (top.is_number() && mode != kToString) {
    if (mode == kIncrement) top.overwrite_plain_with_number(top.as_number() + 1);
    else if (mode == kDecrement) top.overwrite_plain_with_number(top.as_number() - 1);
    FAST_NEXT();
  }
  SYNC_STEPS();
  Value v = r.pop();
  PUSH_OR_THROW(to_number_step(*this, std::move(v), mode));
  RELOAD_NEXT();
}
L_BitNot: {
  Value v = r.pop();
  SYNC_STEPS();
  PUSH_OR_THROW(bit_not_step(*this, std::move(v)));
  RELOAD_NEXT();
}
L_JumpIfFalse: {
  bool falsy = r.stack.empty();
  if (!falsy) {
    const Value& v = r.stack.back();
    falsy = v.is_bool() ? !v.as_bool() : !v.to_boolean();
  }
  // The Pop that follows a conditional jump on either side goes with it
  // (counted as its own step), unless it is due for the step check.
  uint64_t to = falsy ? ops[pc].n : pc + 1;
  if (to < code_len && ops[to].op == OpCode::Pop && budget > 1 && !r.stack.empty()) {
    --budget;
    r.stack.pop_back();
    FAST_JUMP(to + 1);
  }
  FAST_JUMP(to);
}
L_JumpIfNotNullish:
  if (!r.stack.empty() && !r.stack.back().is_nullish()) FAST_JUMP(ops[pc].n);
  FAST_NEXT();
L_Jump:
  // A backward jump with nothing on this frame's operand stack is offered to
  // the loop JIT, which may run the loop and answer at its header.
  if (ops[pc].n < pc && offer_loops && r.stack.size() == frame_stack_base(r) &&
      loop_offer_wanted(r.code->loop_counters, pc)) {
    SYNC_STEPS();
    uint64_t header = ops[pc].n;
    LoopOffer offer = jit_on_backward_jump(*this, *r.code, header, pc, *r.env, std::move(r.completion));
    if (offer.status == LoopOffer::Threw) THROW(std::move(offer.value));
    r.completion = std::move(offer.value);
    pc = header;
    goto reload_dispatch;
  }
  FAST_JUMP(ops[pc].n);
L_MakeFunction: {
  const FnDef* tmpl = ops[pc].fn();
  auto def = make_rc<FnDef>();
  def->params = tmpl->params;
  def->expected_args = tmpl->expected_args;
  def->entry = tmpl->entry;
  def->code = nested_program;
  def->realm = realm_id;
  def->is_async = tmpl->is_async;
  def->is_generator = tmpl->is_generator;
  def->is_arrow = tmpl->is_arrow;
  def->is_method = tmpl->is_method;
  def->sloppy = tmpl->sloppy;
  def->reads_this = tmpl->reads_this;
  def->reads_arguments = tmpl->reads_arguments;
  def->reads_new_target = tmpl->reads_new_target;
  def->arguments_as_list = tmpl->arguments_as_list;
  def->params_at_call = tmpl->params_at_call;
  def->written = tmpl->written;
  jit_share_function_cells(*ops[pc].fn(), *def);
  def->name = tmpl->name;
  if (!tmpl->call_names) ops[pc].fn()->call_names = make_call_names(*tmpl->params);
  def->call_names = tmpl->call_names;
  r.push(Value::new_function(std::move(def), r.env));
  NEXT();
}
L_Call:
L_CallMethod:
L_CallSpread:
L_CallMethodSpread:
L_New:
L_NewSpread: {
  const Op& op = ops[pc];
  OpCode code = op.op;
  // A plain bytecode callee of this code vector: the arguments are bound
  // straight from the operand stack and the call stays in this loop.
  if (code == OpCode::Call || code == OpCode::CallMethod) {
    size_t argc = op.n, taken = argc + (code == OpCode::CallMethod ? 2 : 1);
    if (r.stack.size() >= taken && r.stack[r.stack.size() - argc - 1].is_function()) {
      const Value& callee_ref = r.stack[r.stack.size() - argc - 1];
      FnDef* def = callee_ref.fn_def();
      const CodeVec* target = def->code ? def->code.get() : main_code.get();
      bool same_run = (target == r.code.get() || !target) && def->realm == realm_id;
      if (same_run && !def->is_generator && !def->is_async && r.frames.size() < kMaxFrames) {
        size_t base = r.stack.size() - taken;
        // The hot-function tier may answer the call with no frame at all.
        if (offer_loops && !def->is_arrow && target && !hot_tier_refused(*def)) {
          SYNC_STEPS();
          bool handled = offer_call_in_place(r, *target, base, argc);
          budget = static_cast<int64_t>(next_check - steps);  // the tier's steps count
          if (handled) NEXT();
        }
        // The receiver and arguments are cut below: they move into the record.
        Value no_this;
        Rc<Env> env = build_function_env<true>(*this, callee_ref, code == OpCode::CallMethod ? r.stack[base] : no_this,
                                               r.stack.data() + r.stack.size() - argc, argc, nullptr);
        CallFrame& frame = r.frames.emplace_back();
        frame.function_name = def->name;
        frame.caller_env = std::move(r.env);
        frame.return_index = pc + 1;
        frame.caller_stack_height = base;
        pc = def->entry;
        // The callee may go with its stack slot: nothing of it is read after.
        r.cut_stack(base);
        r.env = std::move(env);
        goto local_dispatch;
      }
    }
    // A native or built-in callee reads its receiver and arguments where they
    // stand; they leave the stack once it returns.
    if (r.stack.size() >= taken) {
      const Value& callee_ref = r.stack[r.stack.size() - argc - 1];
      bool native = callee_ref.is_heap_kind(HeapKind::Native);
      if (native || callee_ref.is_heap_kind(HeapKind::Intrinsic)) {
        SYNC_STEPS();
        r.pc = pc;
        Completion c = call_builtin_in_place(r, code == OpCode::CallMethod, argc, native);
        if (c.thrown) THROW(std::move(c.value));
        r.push(std::move(c.value));
        RELOAD_NEXT();
      }
    }
  }
  SYNC_STEPS();
  bool spread = code == OpCode::CallSpread || code == OpCode::CallMethodSpread || code == OpCode::NewSpread;
  std::vector<Value> args = spread ? spread_args(r.pop()) : pop_args(r, op.n);
  Value callee = r.pop();
  Value self;
  if (code == OpCode::CallMethod || code == OpCode::CallMethodSpread) self = r.pop();
  Rc<StrData> text = spread ? Rc<StrData>() : Rc<StrData>::share(op.text());
  r.pc = pc;
  CallOutcome out = (code == OpCode::New || code == OpCode::NewSpread) ? construct_value(r, callee, args, text)
                                                                        : call_value(r, callee, self, args, text);
  if (out.kind == CallOutcome::Entered) RELOAD_DISPATCH();
  if (out.kind == CallOutcome::Thrown) THROW(std::move(out.value));
  r.push(std::move(out.value));
  RELOAD_NEXT();
}
L_Dup:
  if (ops[pc].small == kDupTwo) {
    if (r.stack.size() < 2) r.stack.insert(r.stack.begin(), 2 - r.stack.size(), Value());
    // The word under the top, then the former top (now under the copy).
    r.push(r.stack[r.stack.size() - 2]);
    r.push(r.stack[r.stack.size() - 2]);
  } else {
    // A method call's receiver copy and the member read that follows it
    // (`o.m(...)`): a property the caches answer goes on the stack above
    // the receiver, with no copy of the receiver made and dropped. The read
    // still takes its own step; a run that must look at the count (or
    // that the debugger watches) runs the two one by one.
    if (member_ic && !debug_hook && budget > 1 && pc + 1 < code_len && ops[pc + 1].op == OpCode::GetMember && pc + 1 < ic.size() &&
        !r.stack.empty()) {
      const Value& receiver = r.stack.back();
      const Value* hit = nullptr;
      if (receiver.is_object()) {
        if (!receiver.props()->promise) hit = member_from_caches(*this, receiver, ops[pc + 1].name(), pc + 1);
      } else if (receiver.is_function()) {
        hit = function_member_from_cache(*this, receiver, ops[pc + 1].name(), pc + 1);
      }
      if (hit) {
        r.push(*hit);
        --budget;
        ++pc;
        FAST_NEXT();
      }
    }
    r.push(r.top());
  }
  FAST_NEXT();
L_Swap: {
  // 0: the top two trade places; k: the value under the top sinks below k more.
  size_t sink = ops[pc].small;
  if (r.stack.size() >= sink + 2) {
    if (sink == 0) std::swap(r.stack[r.stack.size() - 1], r.stack[r.stack.size() - 2]);
    else std::rotate(r.stack.end() - 2 - static_cast<ptrdiff_t>(sink), r.stack.end() - 2, r.stack.end() - 1);
  }
  FAST_NEXT();
}
L_GetIterator: {
  Value v = r.pop();
  PUSH_OR_THROW(open_iterator(*this, v));
  RELOAD_NEXT();
}
L_IterStep: {
  // The iterator under the top: the top becomes its next value, then
  // whether it is done goes above it.
  Value it = r.pop();
  Value value;
  Completion done = iter_step(*this, it, value);
  if (done.thrown) THROW(std::move(done.value));
  r.push(std::move(value));
  r.push(std::move(done.value));
  RELOAD_NEXT();
}
L_IterNextSend: {
  Value sent = r.pop();
  Value it = r.top();
  PUSH_OR_THROW(iter_next_send_step(*this, it, sent));
  RELOAD_NEXT();
}
L_Return: {
  // A reaction job's handler returning from its only frame, with no
  // handler, finally block or pending completion: the next job starts in
  // that frame.
  if (r.batch && r.frames.size() == 1 && r.ctl.handlers.empty() && r.ctl.finallies.empty() && r.ctl.pending.empty() &&
      is_plain_job_frame(r.frames[0])) {
    Value result = r.pop();
    SYNC_STEPS();
    if (start_next_job(r, true, std::move(result))) RELOAD_DISPATCH();
    return Completion::normal(Value());
  }
  // A plain call of this loop with no handler, finally block or pending
  // completion anywhere: the caller's scope and position come straight back.
  if (!r.frames.empty() && r.ctl.handlers.empty() && r.ctl.finallies.empty() && r.ctl.pending.empty()) {
    CallFrame& f = r.frames.back();
    if (!f.async_promise && !f.construct_receiver && f.return_index != kNoReturnIndex) {
      Value result = r.pop();
      r.cut_stack(f.caller_stack_height);
      pc = f.return_index;
      Rc<Env> callee_env = std::exchange(r.env, std::move(f.caller_env));
      r.frames.pop_back();
      r.push(std::move(result));
      goto local_dispatch;
    }
  }
  SYNC_STEPS();
  Value v = r.pop();
  r.pc = pc;
  JS_EXIT(do_return(r, std::move(v)));
  RELOAD_DISPATCH();
}
L_GetMember: {
  if (member_ic && !r.stack.empty() && r.stack.back().is_object() && pc < ic.size()) {
    Value& slot = r.stack.back();
    // A promise with no property of its own reads Promise.prototype's data
    // (`then` on the promise a call just made), as read_member would.
    if (slot.props()->promise) [[unlikely]]
      if (const Value* method = promise_prototype_data(*this, slot, ops[pc].name())) {
        Value m = *method;
        slot = std::move(m);
        FAST_NEXT();
      }
    if (const Value* hit = member_from_caches(*this, slot, ops[pc].name(), pc)) {
      slot = *hit;
      FAST_NEXT();
    }
  } else if (!r.stack.empty() && r.stack.back().is_array() && ops[pc].name() == "length") {
    // An Array's length is its element count: no getter can stand for it
    // (ECMA-262 §10.4.2.1 keeps "length" a data property), unless the
    // array's own list holds accessors, which take the full read.
    Value& slot = r.stack.back();
    const ArrayData& list = *slot.array_data();
    if (!(list.named.is_object() && list.named.props()->accessor_listed)) {
      slot = Value::number(static_cast<double>(list.items.size()));
      FAST_NEXT();
    }
  } else if (member_ic && !r.stack.empty() && r.stack.back().is_function() && pc < ic.size()) {
    Value& slot = r.stack.back();
    if (const Value* hit = function_member_from_cache(*this, slot, ops[pc].name(), pc)) {
      Value m = *hit;
      slot = std::move(m);
      FAST_NEXT();
    }
  }
  // A plain data property, own or inherited, is read without a call.
  // The cached position (own or a prototype's) is tried first in each list.
  if (!r.stack.empty() && r.stack.back().is_object()) {
    Value& slot = r.stack.back();
    const bool cached = member_ic && pc < ic.size();
    // An inherited getter (a WebIDL attribute) where this read last met
    // it, or as the walk below finds it, is called as the full read would
    // call it, without walking the chain again.
    const Value* getter_at = cached && pc < inherited_ic.size() && inherited_ic[pc].getter
                                 ? cached_inherited_getter(inherited_ic[pc], slot.props(), ops[pc].name())
                                 : nullptr;
    if (!getter_at) {
      const size_t hint = cached && static_cast<uint32_t>(ic[pc]) == ic_epoch() ? ic[pc] >> 32 : SIZE_MAX;
      PlainRead plain = plain_chain_read(slot, ops[pc].name(), hint);
      if (plain.value) {
        if (cached && plain.at <= 0xFFFFFFFFu) ic[pc] = member_cache_word(ic_epoch(), plain.at);
        if (cached && plain.depth) note_inherited_read(*this, pc, code_len, plain);
        slot = *plain.value;
        FAST_NEXT();
      }
      if (plain.getter && cached) note_inherited_read(*this, pc, code_len, plain);
      getter_at = plain.getter;
    }
    if (getter_at) {
      Value getter = *getter_at;
      SYNC_STEPS();
      Value o = r.pop();
      PUSH_OR_THROW(call_function(*this, getter, o, nullptr, 0));
      RELOAD_NEXT();
    }
  }
  SYNC_STEPS();
  Value o = r.pop();
  PUSH_OR_THROW(read_member(*this, o, ops[pc].name(), ic_slot(member_ic, pc)));
  if (member_ic && o.is_function()) note_function_member(*this, o, r.code->ops[pc].name(), pc);
  RELOAD_NEXT();
}
L_SetMember: {
  if (member_ic && r.stack.size() >= 2 && pc < ic.size()) {
    Value& object_slot = r.stack[r.stack.size() - 2];
    if (object_slot.is_object()) {
      PropList& p = *object_slot.props();
      // A list with freeze, seal or read-only marks takes the full write.
      if (!p.write_marks) {
        if (Value* hit = const_cast<Value*>(cached_member(ic[pc], p, ops[pc].name()))) {
          // The value stays as the result, in the object's slot.
          *hit = r.stack.back();
          object_slot = r.stack.take_back();
          FAST_NEXT();
        }
      }
    }
  }
  SYNC_STEPS();
  Value v = r.pop();
  Value o = r.pop();
  Completion c = write_member(*this, o, ops[pc].name(), v, ic_slot(member_ic, pc), ops[pc].small & kStrictWrite);
  if (c.thrown) THROW(std::move(c.value));
  r.push(std::move(v));
  RELOAD_NEXT();
}
L_DeleteMember:
L_DeleteIndex: {
  if (ops[pc].op == OpCode::DeleteMember && (ops[pc].small & kDeleteBinding)) [[unlikely]] {
    r.pop();
    PUSH_OR_THROW(delete_binding(*this, r.env.get(), ops[pc].name()));
    RELOAD_NEXT();
  }
  std::string key;
  if (ops[pc].op == OpCode::DeleteIndex) {
    Value k = r.pop();
    // An object key names the property its string conversion gives.
    if (k.is_object() || k.is_array()) {
      Completion c = to_primitive(*this, k, "string");
      if (c.thrown) THROW(std::move(c.value));
      k = std::move(c.value);
    }
    key = script_property_key(k);
  } else {
    key = ops[pc].name();
  }
  Value o = r.pop();
  // An array without attribute marks loses an element in place.
  if (o.is_array() && !o.array_data()->named.is_object() && element_index_of(Value::from_str(key)) >= 0) {
    auto i = static_cast<size_t>(element_index_of(Value::from_str(key)));
    ArrayData& data = *o.array_data();
    if (i < data.items.size()) {
      Value old = std::exchange(data.items[i], Value());
      mark_array_holes(data, i, i + 1);
    }
    r.push(Value::boolean(true));
    NEXT();
  }
  Completion c = delete_member(o, key);
  if (c.thrown) THROW(std::move(c.value));
  if (c.value.to_boolean() && !drop_deleted_global(*this, o, key)) c.value = Value::boolean(false);
  // Strict code hears a refused delete (ECMA-262 §13.5.1.2 step 5.e).
  if (!c.value.to_boolean() && (ops[pc].small & kStrictWrite))
    THROW(error_from_message("TypeError: Cannot delete property '" + std::string(shown_key(key)) + "' of #<" +
                             (o.is_window() ? "Window" : "Object") + ">"));
  r.push(std::move(c.value));
  RELOAD_NEXT();
}
L_GetIndex: {
  if (read_index_in_place(r.stack)) FAST_NEXT();
  SYNC_STEPS();
  Value k = r.pop();
  Value o = r.pop();
  PUSH_OR_THROW(read_index(*this, o, k));
  RELOAD_NEXT();
}
L_SetIndex: {
  if (!(ops[pc].small & kAccessorKeyWrite) && write_index_in_place(r.stack)) FAST_NEXT();
  SYNC_STEPS();
  Value v = r.pop();
  Value k = r.pop();
  Value o = r.pop();
  bool strict = ops[pc].small & kStrictWrite;
  Completion c = ops[pc].small & kAccessorKeyWrite
                     ? write_member(*this, o, stored_accessor_key(k), v, std::nullopt, strict)
                     : write_index(*this, o, k, v, strict);
  if (c.thrown) THROW(std::move(c.value));
  r.push(std::move(v));
  RELOAD_NEXT();
}
L_MakeArray:
  r.push(Value::new_array(pop_args(r, ops[pc].n)));
  NEXT();
L_MakeArraySpread: {
  const OpList* list = ops[pc].list();
  std::vector<Value> parts = pop_args(r, list->flags.size());
  std::vector<Value> items;
  items.reserve(parts.size());
  std::vector<size_t> holes;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (list->flags[i] != 1) {
      if (list->flags[i] == 2) holes.push_back(items.size());
      items.push_back(std::move(parts[i]));
      continue;
    }
    // Only strings among the primitives can be iterated.
    if (const Value& part = parts[i]; part.is_nullish() || part.is_number() || part.is_bool()) {
      const char* kind = part.is_null() ? "null" : part.is_undefined() ? "undefined" : part.is_bool() ? "boolean" : "number";
      THROW(error_from_message(std::string("TypeError: ") + kind + " is not iterable"));
    }
    CollectedValues spread = collect_spread_operand(*this, parts[i]);
    if (spread.thrown) THROW(std::move(spread.error));
    // A first part that is spread (a for-of source) is taken whole, not
    // copied: its words are not written a second time.
    if (items.empty()) {
      items = std::move(spread.values);
      continue;
    }
    for (Value& v : spread.values) items.push_back(std::move(v));
  }
  Value made = Value::new_array(std::move(items));
  for (size_t at : holes) mark_array_holes(*made.array_data(), at, at + 1);
  r.push(std::move(made));
  RELOAD_NEXT();
}
L_MakeObject:
L_MakeObjectSpread:
  SYNC_STEPS();
  r.pc = pc;
  PUSH_OR_THROW(make_object_literal(r, *ops[pc].list(), ops[pc].op == OpCode::MakeObjectSpread));
  RELOAD_NEXT();
L_Throw:
  THROW(r.pop());
L_Typeof: {
  Value v = r.pop();
  r.push(intern_str(type_of(v)));
  NEXT();
}
L_Await: {
  Value v = r.pop();
  r.pc = pc;
  AwaitOutcome out = await_step(*this, {r.frames, r.stack, r.ctl, r.env, r.completion, r.pc, r.kept_words}, std::move(v));
  pc = r.pc;
  switch (out.kind) {
    case AwaitOutcome::Push: r.push(std::move(out.value)); RELOAD_NEXT();
    case AwaitOutcome::Continue: RELOAD_DISPATCH();
    case AwaitOutcome::End: return Completion::normal(std::move(out.value));
    case AwaitOutcome::Throw: THROW(std::move(out.value));
  }
  RELOAD_NEXT();
}
L_Yield: {
  Value v = r.pop();
  if (!generator_run || r.frames.size() != 1 || !r.frames.back().generator_body) {
    r.push(Value());
    NEXT();
  }
  // Collected to the end: the value is listed and the body goes on as if
  // next() with no argument had resumed it.
  if (yield_sink && yield_sink_takes(*this, *generator_run)) {
    yield_sink->values->push_back(std::move(v));
    r.push(Value());
    NEXT();
  }
  GeneratorSlot& slot = generators[*generator_run];
  // Room for the value the resuming next() pushes, so resumption does not
  // grow the saved stack again.
  slot.stack = std::move(r.kept_words);
  slot.stack.reserve(r.stack.size() + 1);
  for (Value& word : r.stack) slot.stack.push_back(std::move(word));
  r.stack.clear();
  if (!r.ctl.handlers.empty() || !r.ctl.finallies.empty() || !r.ctl.pending.empty()) slot.control = std::move(r.ctl);
  slot.env = std::move(r.env);
  slot.function_name = std::move(r.frames.back().function_name);
  slot.code = nested_program;
  slot.resume_pc = pc + 1;
  slot.completion = std::move(r.completion);
  slot.state = GeneratorSlot::Suspended;
  r.frames.clear();
  slot.frames = std::move(r.frames);
  yielded = std::move(v);
  return Completion::normal(Value());
}
L_InstanceOf:
L_In: {
  Value right = r.pop();
  Value left = r.pop();
  PUSH_OR_THROW(ops[pc].op == OpCode::In ? in_operator(*this, left, right) : instance_of(*this, left, right));
  RELOAD_NEXT();
}
L_DirectEval: {
  std::vector<Value> args = pop_args(r, ops[pc].n);
  std::optional<Value> callee = env_lookup_declared(r.env.get(), "eval");
  if (!callee) {
    if (auto it = globals.find("eval"); it != globals.end()) callee = it->second;
    // A frame's realm reads the page's built-in eval.
    else if (outer_globals && !outer_globals->script_name("eval"))
      if (auto page = outer_globals->find("eval"); page != outer_globals->end()) callee = page->second;
  }
  if (!callee) THROW(error_from_message("eval is not defined"));
  if (callee->is_uninitialized()) THROW(uninitialized_binding_error("eval"));
  Completion c;
  if (callee->is_heap_kind(HeapKind::Intrinsic) && callee->intrinsic_id() == IntrinsicId::Eval) {
    if (args.empty()) c = Completion::normal(Value());
    else if (!args[0].is_str()) c = Completion::normal(args[0]);
    else c = run_direct_eval(*this, args[0].str(), r.env, ops[pc].small, ops[pc].name());
  } else {
    c = call_function(*this, *callee, Value(), args.data(), args.size());
  }
  PUSH_OR_THROW(std::move(c));
  RELOAD_NEXT();
}
L_PushHandler:
  r.ctl.handlers.push_back({ops[pc].n, r.stack.size(), r.frames.size(), r.env, r.pending_in_frame()});
  NEXT();
L_PopHandler:
  if (!r.ctl.handlers.empty()) r.ctl.handlers.pop_back();
  NEXT();
L_PushFinally:
  r.ctl.finallies.push_back({r.env, ops[pc].n, r.stack.size(), r.frames.size(), r.handlers_in_frame()});
  NEXT();
L_PopFinally:
  // The protected part ended normally: its finally block runs next.
  if (!r.ctl.finallies.empty()) r.ctl.finallies.pop_back();
  r.ctl.pending.push_back({r.frames.size(), CompletionKind::Normal, Value()});
  NEXT();
L_JumpThroughFinally: {
  // A break or continue leaving a protected part: its finally block runs,
  // then the jump goes on from its end.
  if (r.ctl.finallies.empty() || r.ctl.finallies.back().frame_count != r.frames.size()) {
    pc = ops[pc].n;
    goto dispatch;
  }
  FinallyEntry f = std::move(r.ctl.finallies.back());
  r.ctl.finallies.pop_back();
  r.cut_stack(f.stack_height);
  r.env = std::move(f.env);
  r.ctl.pending.push_back({r.frames.size(), CompletionKind::Jump, Value::number(static_cast<double>(ops[pc].n))});
  pc = f.finally_index;
  goto dispatch;
}
L_DropPending:
  // A jump out of a finally block replaces the completion it would resume.
  if (!r.ctl.pending.empty() && r.ctl.pending.back().frame_count == r.frames.size()) r.ctl.pending.pop_back();
  NEXT();
L_SetPendingThrow:
  if (!r.ctl.finallies.empty() && r.ctl.finallies.back().frame_count == r.frames.size()) r.ctl.finallies.pop_back();
  r.ctl.pending.push_back({r.frames.size(), CompletionKind::Throw, r.pop()});
  NEXT();
L_EndFinally: {
  if (r.ctl.pending.empty() || r.ctl.pending.back().frame_count != r.frames.size()) NEXT();
  PendingCompletion p = std::move(r.ctl.pending.back());
  r.ctl.pending.pop_back();
  if (p.kind == CompletionKind::Normal) NEXT();
  if (p.kind == CompletionKind::Jump) {
    pc = static_cast<uint64_t>(p.value.as_number());
    goto dispatch;
  }
  if (p.kind == CompletionKind::Throw) THROW(std::move(p.value));
  r.pc = pc;
  JS_EXIT(do_return(r, std::move(p.value)));
  RELOAD_DISPATCH();
}

#undef PUSH_OR_THROW
#undef THROW
#undef JS_EXIT
#undef RELOAD_DISPATCH
#undef RELOAD_NEXT
#undef NEXT
#undef FAST_JUMP
#undef FAST_NEXT
#undef FAST_DISPATCH
#undef JS_GO_TO_HANDLER
#undef SYNC_STEPS
}

#undef JS_OPCODE_LIST

}  // namespace js
