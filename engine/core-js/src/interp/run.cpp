// The dispatch loop: frames, exceptions, calls and every opcode.
#include <cmath>
#include <optional>

#include "base/numeric.h"
#include "base/utf8.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "js/vm.h"
#include "member_access.h"

namespace js {

namespace {

struct Run {
  Vm& vm;
  Rc<CodeVec> code;
  uint64_t pc = 0;
  std::vector<CallFrame> frames;
  Rc<Env> env;
  std::vector<Value> stack;
  Value completion;
  ControlStacks ctl;

  Value pop() {
    if (stack.empty()) return Value();
    Value v = std::move(stack.back());
    stack.pop_back();
    return v;
  }
  const Value& top() {
    static const Value kUndefined;
    return stack.empty() ? kUndefined : stack.back();
  }
  void push(Value v) { stack.push_back(std::move(v)); }
  void cut_stack(uint64_t height) {
    while (stack.size() > height) stack.pop_back();
  }
  std::vector<std::string> frame_names() const {
    std::vector<std::string> names;
    for (const CallFrame& f : frames) names.push_back(f.function_name ? f.function_name->text : "");
    return names;
  }
  void drop_control_above(uint64_t frame_count) {
    while (!ctl.handlers.empty() && ctl.handlers.back().frame_count > frame_count) ctl.handlers.pop_back();
    while (!ctl.finallies.empty() && ctl.finallies.back().frame_count > frame_count) ctl.finallies.pop_back();
    while (!ctl.pending.empty() && ctl.pending.back().frame_count > frame_count) ctl.pending.pop_back();
  }
};

// The result of an instruction that may end the run.
using Exit = std::optional<Completion>;

// Unwinding: the top handler catches, else the nearest async boundary turns
// the throw into a rejected promise, else the run ends thrown.
Exit throw_value(Run& r, Value v) {
  error_stack_text(v, r.frame_names());
  std::optional<size_t> boundary;
  for (size_t i = r.frames.size(); i-- > 0;) {
    if (r.frames[i].async_boundary) {
      boundary = i;
      break;
    }
  }
  bool catchable = !r.ctl.handlers.empty() && (!boundary || r.ctl.handlers.back().frame_count > *boundary);
  if (catchable) {
    TryHandler h = std::move(r.ctl.handlers.back());
    r.ctl.handlers.pop_back();
    r.cut_stack(h.stack_height);
    while (r.frames.size() > h.frame_count) r.frames.pop_back();
    r.drop_control_above(r.frames.size());
    r.env = h.env;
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
    r.env = b.caller_env;
    r.push(std::move(result));
    r.pc = b.return_index;
    return std::nullopt;
  }
  return Completion::thrown_value(std::move(v));
}

Exit throw_message(Run& r, std::string_view message) { return throw_value(r, error_from_message(message)); }

Exit return_from_frame(Run& r, Value v) {
  if (r.frames.empty()) return Completion::thrown_value(error_from_message("return outside of function"));
  CallFrame f = std::move(r.frames.back());
  r.frames.pop_back();
  Value result;
  if (f.async_promise) {
    resolve_promise(*f.async_promise, v);
    result = *f.async_promise;
  } else if (f.construct_receiver) {
    result = v.is_object() ? v : *f.construct_receiver;
  } else {
    result = std::move(v);
  }
  if (f.return_index == kNoReturnIndex) return Completion::normal(std::move(result));
  r.drop_control_above(r.frames.size());
  r.cut_stack(f.caller_stack_height);
  r.env = f.caller_env;
  r.push(std::move(result));
  r.pc = f.return_index;
  return std::nullopt;
}

Exit do_return(Run& r, Value v) {
  if (!r.ctl.finallies.empty() && r.ctl.finallies.back().frame_count == r.frames.size()) {
    FinallyEntry f = std::move(r.ctl.finallies.back());
    r.ctl.finallies.pop_back();
    r.cut_stack(f.stack_height);
    r.env = f.env;
    r.ctl.pending.push_back({r.frames.size(), CompletionKind::Return, std::move(v)});
    r.pc = f.finally_index;
    return std::nullopt;
  }
  return return_from_frame(r, std::move(v));
}

// The step of x++ / x-- on a BigInt (its ToNumeric is the value itself).
Completion bigint_step(i128 v, uint8_t mode) {
  constexpr i128 kMax = static_cast<i128>(~static_cast<unsigned __int128>(0) >> 1);
  if (mode == kToNumeric) return Completion::normal(Value::new_bigint(v));
  if ((mode == kIncrement && v == kMax) || (mode == kDecrement && v == -kMax - 1))
    return throw_error("RangeError: Maximum BigInt size exceeded");
  return Completion::normal(Value::new_bigint(mode == kIncrement ? v + 1 : v - 1));
}

// A call's outcome: a value now, a thrown value, or a frame pushed.
struct CallOutcome {
  enum Kind { Value_, Thrown, Entered } kind;
  Value value;
};

CallOutcome outcome_of(Completion c) {
  return {c.thrown ? CallOutcome::Thrown : CallOutcome::Value_, std::move(c.value)};
}

Rc<Env> function_env(Run& r, const Value& callee, const Value& self, const std::vector<Value>& args) {
  FnDef* def = callee.fn_def();
  Rc<Env> env = Env::new_child(Rc<Env>::share(callee.fn_env()), 1);
  if (!def->is_arrow) {
    Value this_value = self;
    if (this_value.is_nullish() && def->sloppy) {
      if (auto it = r.vm.globals.find("globalThis"); it != r.vm.globals.end()) this_value = it->second;
    }
    env->declare("this", std::move(this_value));
    env->declare("arguments", Value::new_array(args));
  }
  bind_parameters(*env, *def->params, args.data(), args.size());
  return env;
}

CallOutcome enter_function(Run& r, const Value& callee, const Value& self, std::vector<Value>& args,
                           std::optional<Value> receiver) {
  FnDef* def = callee.fn_def();
  if (def->is_generator) return {CallOutcome::Value_, start_generator(r.vm, callee, function_env(r, callee, self, args))};
  if (r.frames.size() >= kMaxFrames) return outcome_of(throw_error("maximum call stack size exceeded"));
  Rc<Env> env = function_env(r, callee, receiver ? *receiver : self, args);
  CallFrame frame;
  frame.construct_receiver = std::move(receiver);
  if (def->is_async) {
    frame.async_promise = new_promise(0, Value());
    frame.async_boundary = 1;
  }
  frame.function_name = def->name;
  Rc<CodeVec> target = def->code ? def->code : r.vm.main_code;
  bool same_run = target == r.code || (!def->code && !r.vm.running);
  if (!same_run) {
    // A body in another code vector runs in a nested run of its own.
    if (r.vm.nested_runs >= kMaxNativeNesting) return outcome_of(throw_error("maximum call stack size exceeded"));
    frame.caller_env = env;
    std::vector<CallFrame> frames;
    frames.push_back(std::move(frame));
    Rc<CodeVec> saved = std::exchange(r.vm.nested_program, def->code);
    ++r.vm.nested_runs;
    Completion c = r.vm.run(target, def->entry, std::move(frames), env, {}, Value(), std::nullopt, {});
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

std::string not_a_function_message(const Value& callee, const Rc<StrData>& text, bool construct) {
  const char* what = construct ? " is not a constructor" : " is not a function";
  if (text) return text->text + what + " (" + callee.to_string() + ")";
  return callee.to_string() + what;
}

CallOutcome call_value(Run& r, const Value& callee, const Value& self, std::vector<Value>& args,
                       const Rc<StrData>& text) {
  switch (callee.kind()) {
    case ValueKind::Function: return enter_function(r, callee, self, args, std::nullopt);
    case ValueKind::Native: return outcome_of(callee.native_fn()(self, args.data(), args.size()));
    case ValueKind::Intrinsic:
      if (callee.intrinsic_id() == IntrinsicId::Eval) {
        if (args.empty()) return {CallOutcome::Value_, Value()};
        if (!args[0].is_str()) return {CallOutcome::Value_, args[0]};
        return outcome_of(compile_and_run(r.vm, args[0].str(), Env::new_root()));
      }
      return outcome_of(call_intrinsic(r.vm, callee.intrinsic_id(), self, args.data(), args.size()));
    case ValueKind::Object:
      if (is_callable(callee)) return outcome_of(call_function(r.vm, callee, self, args.data(), args.size()));
      break;
    default: break;
  }
  return outcome_of(Completion::thrown_value(error_from_string(not_a_function_message(callee, text, false))));
}

CallOutcome construct_value(Run& r, const Value& callee, std::vector<Value>& args, const Rc<StrData>& text) {
  if (callee.is_function() && !callee.fn_def()->is_arrow && !callee.fn_def()->is_async &&
      !callee.fn_def()->is_generator) {
    Value receiver = Value::object_from_pairs({{"__ctor__", callee}});
    function_prototype(callee);
    return enter_function(r, callee, Value(), args, receiver);
  }
  if (callee.is_object() && is_callable(callee))
    return outcome_of(construct(r.vm, callee, args.data(), args.size(), text ? text->text : ""));
  return outcome_of(Completion::thrown_value(error_from_string(not_a_function_message(callee, text, true))));
}

std::vector<Value> pop_args(Run& r, uint64_t argc) {
  std::vector<Value> args(argc);
  for (uint64_t i = argc; i-- > 0;) args[i] = r.pop();
  return args;
}

std::vector<Value> spread_args(Value v) {
  if (v.is_array()) return v.array_data()->items;
  return {};
}

// Collects all values of an iterable into a list (arrays, strings, array-likes).
std::vector<Value> iterate_values(Run& r, const Value& v) {
  std::vector<Value> out;
  if (v.is_array()) return v.array_data()->items;
  if (v.is_str()) {
    std::string_view s = v.str();
    size_t pos = 0;
    while (pos < s.size()) {
      size_t start = pos;
      (void)base::utf8_next(s, pos);
      out.push_back(Value::from_str(s.substr(start, pos - start)));
    }
    return out;
  }
  if (v.is_object()) {
    if (auto arr = get_own(v, "__genarr__"); arr && arr->is_array()) return arr->array_data()->items;
    Completion it = read_member(r.vm, v, "@@iterator");
    if (!it.thrown && is_callable(it.value)) {
      Completion iter = call_function(r.vm, it.value, v, nullptr, 0);
      if (!iter.thrown) {
        for (int i = 0; i < 100000; ++i) {
          Completion next_fn = read_member(r.vm, iter.value, "next");
          if (next_fn.thrown) break;
          Completion step = call_function(r.vm, next_fn.value, iter.value, nullptr, 0);
          if (step.thrown) break;
          Completion done = read_member(r.vm, step.value, "done");
          if (done.thrown || done.value.to_boolean()) break;
          Completion value = read_member(r.vm, step.value, "value");
          if (value.thrown) break;
          out.push_back(std::move(value.value));
        }
        return out;
      }
    }
    array_like_to_vec(v, out);
  }
  return out;
}

Value make_object_literal(Run& r, const OpList& list, bool with_spread) {
  size_t n = list.kinds.size();
  std::vector<Value> values(n), keys(n);
  for (size_t i = n; i-- > 0;) {
    values[i] = r.pop();
    if (list.kinds[i] == PropKind::Computed) keys[i] = r.pop();
  }
  Value obj = Value::new_object();
  for (size_t i = 0; i < n; ++i) {
    switch (list.kinds[i]) {
      case PropKind::Named: set_property(obj, list.keys[i]->text, std::move(values[i])); break;
      case PropKind::Computed: {
        // A computed key is a script key, unless the front end built it as an accessor key.
        bool accessor = i < list.flags.size() && list.flags[i];
        set_property(obj, accessor ? script_accessor_key(to_property_key(keys[i])) : script_property_key(keys[i]),
                     std::move(values[i]));
        break;
      }
      case PropKind::Spread: {
        const Value& src = values[i];
        if (src.is_object()) {
          auto entries = src.props()->entries;
          for (auto& [k, v] : entries)
            if (is_public_key(k)) set_property(obj, k, v);
        } else if (src.is_array()) {
          const auto items = src.array_data()->items;
          for (size_t j = 0; j < items.size(); ++j) set_property(obj, std::to_string(j), items[j]);
        }
        break;
      }
    }
  }
  (void)with_spread;
  return obj;
}

}  // namespace

Completion Vm::run(const Rc<CodeVec>& code_vec, uint64_t start, std::vector<CallFrame> frames, Rc<Env> env,
                   std::vector<Value> stack, Value completion, std::optional<Value> throw_at_entry,
                   ControlStacks control) {
  Run r{*this, code_vec, start, std::move(frames), std::move(env), std::move(stack), std::move(completion),
        std::move(control)};
  if (ic.size() < code_vec->ops.size()) ic.resize(code_vec->ops.size(), 0);
  std::optional<Value> pending_throw = std::move(throw_at_entry);
  std::optional<Value> pending_return = std::exchange(r.ctl.return_at_entry, std::nullopt);

#define JS_EXIT(expr)              \
  do {                             \
    if (Exit e_ = (expr)) return std::move(*e_); \
  } while (0)

  for (;;) {
    const std::vector<Op>& ops = r.code->ops;
    if (r.pc >= ops.size()) return Completion::normal(r.pop());
    if (pending_throw) {
      Value v = std::move(*pending_throw);
      pending_throw.reset();
      JS_EXIT(throw_value(r, std::move(v)));
      continue;
    }
    if (pending_return) {
      Value v = std::move(*pending_return);
      pending_return.reset();
      JS_EXIT(do_return(r, std::move(v)));
      continue;
    }
    ++steps;
    if ((steps & 1023) == 0) collect_cycles_if_due();
    if (step_limit && steps > step_limit)
      return Completion::thrown_value(error_from_message("execution step limit exceeded"));
    const Op& op = ops[r.pc];
    switch (op.op) {
      case OpCode::PushNum: r.push(Value::number(op.num())); break;
      case OpCode::PushBigInt: r.push(Value::new_bigint(op.big())); break;
      case OpCode::PushRegex: {
        auto rec = make_rc<RegexRecord>();
        rec->source = op.regex()->source;
        rec->flags = op.regex()->flags;
        rec->compiled = op.regex()->compiled;
        r.push(Value::new_regex(std::move(rec)));
        break;
      }
      case OpCode::PushStr: r.push(Value::from_rc_str(Rc<StrData>::share(op.text()))); break;
      case OpCode::PushBool: r.push(Value::boolean(op.small != 0)); break;
      case OpCode::PushNull: r.push(Value::null()); break;
      case OpCode::PushUndef: r.push(Value()); break;
      case OpCode::Load:
      case OpCode::LoadOrUndefined: {
        std::string_view name = op.name();
        std::optional<Value> found = env_lookup(r.env.get(), name);
        if (!found) {
          if (auto it = globals.find(name); it != globals.end()) found = it->second;
        }
        if (!found) {
          if (op.op == OpCode::LoadOrUndefined || name == "this") {
            r.push(Value());
            break;
          }
          JS_EXIT(throw_value(r, error_from_string(std::string(name) + " is not defined")));
          continue;
        }
        r.push(std::move(*found));
        break;
      }
      case OpCode::Store: {
        const Value& v = r.top();
        if (!env_assign(r.env.get(), op.name(), v)) globals.insert_or_assign(op.name(), v);
        break;
      }
      case OpCode::Declare: {
        Value v = r.pop();
        Env* target = r.env.get();
        while (target->flag == 0 && target->parent) target = target->parent.get();
        bool if_missing = op.small == kDeclareIfMissing;
        if (target->parent) {
          if (!if_missing || !target->own_binding(op.name())) target->declare(op.name(), std::move(v));
        } else if (if_missing) {
          globals.try_emplace(op.name(), std::move(v));
        } else {
          globals.insert_or_assign(op.name(), std::move(v));
        }
        break;
      }
      case OpCode::DeclareLet: {
        Value v = r.pop();
        if (r.env->parent) r.env->declare(op.name(), std::move(v));
        else globals.insert_or_assign(op.name(), std::move(v));
        break;
      }
      case OpCode::PushScope: r.env = Env::new_child(r.env, 0); break;
      case OpCode::PopScope:
        if (r.env->parent) r.env = Rc<Env>(r.env->parent);
        break;
      case OpCode::EnterWith: {
        Value o = r.pop();
        if (o.is_nullish()) {
          JS_EXIT(throw_message(r, "TypeError: Cannot use 'with' on null or undefined"));
          continue;
        }
        r.env = Env::new_with_scope(r.env, std::move(o));
        break;
      }
      case OpCode::Debugger: break;
      case OpCode::Pop: r.pop(); break;
      case OpCode::PopCompletion: r.completion = r.pop(); break;
      case OpCode::ClearCompletion: r.completion = Value(); break;
      case OpCode::PushCompletion: r.push(r.completion); break;
      case OpCode::Neg: {
        Value v = primitive_of(r.pop());
        if (v.is_heap_kind(HeapKind::BigInt)) r.push(Value::new_bigint(static_cast<i128>(-static_cast<unsigned __int128>(v.bigint()))));
        else r.push(Value::number(-v.to_number()));
        break;
      }
      case OpCode::Not: r.push(Value::boolean(!r.pop().to_boolean())); break;
      case OpCode::ToNum: {
        Value v = primitive_of(r.pop());
        if (op.small == kToNumber || !v.is_heap_kind(HeapKind::BigInt)) {
          double d = v.to_number();
          if (op.small == kIncrement) d += 1;
          else if (op.small == kDecrement) d -= 1;
          r.push(Value::number(d));
        } else {
          Completion c = bigint_step(v.bigint(), op.small);
          if (c.thrown) {
            JS_EXIT(throw_value(r, std::move(c.value)));
            continue;
          }
          r.push(std::move(c.value));
        }
        break;
      }
      case OpCode::BitNot: {
        Value v = primitive_of(r.pop());
        if (v.is_heap_kind(HeapKind::BigInt)) r.push(Value::new_bigint(~v.bigint()));
        else r.push(Value::number(~static_cast<int32_t>(base::to_uint32(v.to_number()))));
        break;
      }
      case OpCode::Bin: {
        Value right = r.pop();
        Value left = r.pop();
        auto bop = static_cast<BinOp>(op.small);
        if (left.is_number() && right.is_number()) r.push(number_op(bop, left.as_number(), right.as_number()));
        else r.push(binary_op(bop, std::move(left), std::move(right)));
        break;
      }
      case OpCode::IterArr: {
        Value v = r.pop();
        r.push(Value::new_array(iterate_values(r, v)));
        break;
      }
      case OpCode::JumpIfFalse:
        if (r.stack.empty() || !r.stack.back().to_boolean()) {
          r.pc = op.n;
          continue;
        }
        break;
      case OpCode::JumpIfNotNullish:
        if (!r.stack.empty() && !r.stack.back().is_nullish()) {
          r.pc = op.n;
          continue;
        }
        break;
      case OpCode::Jump: r.pc = op.n; continue;
      case OpCode::MakeFunction: {
        auto def = make_rc<FnDef>();
        def->params = op.fn()->params;
        def->entry = op.fn()->entry;
        def->code = nested_program;
        def->is_async = op.fn()->is_async;
        def->is_generator = op.fn()->is_generator;
        def->is_arrow = op.fn()->is_arrow;
        def->sloppy = op.fn()->sloppy;
        def->name = op.fn()->name;
        r.push(Value::new_function(std::move(def), r.env));
        break;
      }
      case OpCode::Call:
      case OpCode::CallMethod:
      case OpCode::CallSpread:
      case OpCode::CallMethodSpread:
      case OpCode::New:
      case OpCode::NewSpread: {
        bool spread = op.op == OpCode::CallSpread || op.op == OpCode::CallMethodSpread || op.op == OpCode::NewSpread;
        std::vector<Value> args = spread ? spread_args(r.pop()) : pop_args(r, op.n);
        Value callee = r.pop();
        Value self;
        if (op.op == OpCode::CallMethod || op.op == OpCode::CallMethodSpread) self = r.pop();
        Rc<StrData> text = spread ? Rc<StrData>() : Rc<StrData>::share(op.text());
        CallOutcome out = (op.op == OpCode::New || op.op == OpCode::NewSpread)
                              ? construct_value(r, callee, args, text)
                              : call_value(r, callee, self, args, text);
        if (out.kind == CallOutcome::Entered) continue;
        if (out.kind == CallOutcome::Thrown) {
          JS_EXIT(throw_value(r, std::move(out.value)));
          continue;
        }
        r.push(std::move(out.value));
        break;
      }
      case OpCode::Dup:
        if (op.small == kDupTwo) {
          while (r.stack.size() < 2) r.stack.insert(r.stack.begin(), Value());
          Value below = r.stack[r.stack.size() - 2];
          r.push(std::move(below));
          r.push(r.stack[r.stack.size() - 2]);
        } else {
          r.push(r.top());
        }
        break;
      case OpCode::Swap: {
        size_t sink = op.small;
        if (r.stack.size() >= sink + 2) {
          // The value under the top moves down past `sink` values (0: the top two trade places).
          size_t top = r.stack.size() - 1;
          if (!op.small) std::swap(r.stack[top], r.stack[top - 1]);
          else std::rotate(r.stack.end() - 2 - sink, r.stack.end() - 2, r.stack.end() - 1);
        }
        break;
      }
      case OpCode::GetIterator: {
        Value v = r.pop();
        if (v.is_object()) {
          Completion it = read_member(*this, v, "@@iterator");
          if (!it.thrown && is_callable(it.value)) {
            Completion iter = call_function(*this, it.value, v, nullptr, 0);
            if (iter.thrown) {
              JS_EXIT(throw_value(r, std::move(iter.value)));
              continue;
            }
            r.push(std::move(iter.value));
            break;
          }
        }
        std::vector<Value> items = iterate_values(r, v);
        r.push(Value::object_from_pairs({{"__genarr__", Value::new_array(std::move(items))},
                                         {"__gi__", Value::number(0)}}));
        break;
      }
      case OpCode::IterNextSend: {
        Value sent = r.pop();
        const Value& it = r.top();
        auto arr = get_own(it, "__genarr__");
        if (!arr) {
          Completion next = read_member(*this, it, "next");
          Completion step = next.thrown ? std::move(next) : call_function(*this, next.value, it, &sent, 1);
          if (step.thrown) {
            JS_EXIT(throw_value(r, std::move(step.value)));
            continue;
          }
          r.push(std::move(step.value));
          break;
        }
        auto pos = get_own(it, "__gi__");
        Value result;
        if (arr && arr->is_array() && pos) {
          auto i = static_cast<size_t>(pos->to_number());
          const auto& items = arr->array_data()->items;
          if (i < items.size()) {
            set_property(it, "__gi__", Value::number(static_cast<double>(i + 1)));
            result = Value::object_from_pairs({{"value", items[i]}, {"done", Value::boolean(false)}});
          }
        }
        if (result.is_undefined())
          result = Value::object_from_pairs({{"value", Value()}, {"done", Value::boolean(true)}});
        r.push(std::move(result));
        break;
      }
      case OpCode::Return: {
        Value v = r.pop();
        JS_EXIT(do_return(r, std::move(v)));
        continue;
      }
      case OpCode::GetMember: {
        Value o = r.pop();
        Completion c = read_member(*this, o, op.name());
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(c.value));
        break;
      }
      case OpCode::SetMember: {
        Value v = r.pop();
        Value o = r.pop();
        Completion c = write_member(*this, o, op.name(), v);
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(v));
        break;
      }
      case OpCode::DeleteMember:
      case OpCode::DeleteIndex: {
        std::string key;
        if (op.op == OpCode::DeleteIndex) key = script_property_key(r.pop());
        else key = op.name();
        Value o = r.pop();
        Completion c;
        if (o.is_array() && array_index_of(Value::from_str(key)) >= 0) {
          auto i = static_cast<size_t>(array_index_of(Value::from_str(key)));
          auto& items = o.array_data()->items;
          if (i < items.size()) items[i] = Value();
          c = Completion::normal(Value::boolean(true));
        } else {
          c = delete_member(o, key);
        }
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(c.value));
        break;
      }
      case OpCode::GetIndex: {
        Value k = r.pop();
        Value o = r.pop();
        Completion c = read_index(*this, o, k);
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(c.value));
        break;
      }
      case OpCode::SetIndex: {
        Value v = r.pop();
        Value k = r.pop();
        Value o = r.pop();
        Completion c = op.small ? write_member(*this, o, script_accessor_key(to_property_key(k)), v)
                                : write_index(*this, o, k, v);
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(v));
        break;
      }
      case OpCode::MakeArray: r.push(Value::new_array(pop_args(r, op.n))); break;
      case OpCode::MakeArraySpread: {
        std::vector<Value> parts = pop_args(r, op.list()->flags.size());
        std::vector<Value> items;
        for (size_t i = 0; i < parts.size(); ++i) {
          if (!op.list()->flags[i]) {
            items.push_back(std::move(parts[i]));
            continue;
          }
          if (parts[i].is_nullish() || parts[i].is_number() || parts[i].is_bool()) {
            JS_EXIT(throw_value(r, error_from_string(parts[i].to_string() + " is not iterable")));
            goto next_instruction_skipped;
          }
          for (Value& v : iterate_values(r, parts[i])) items.push_back(std::move(v));
        }
        r.push(Value::new_array(std::move(items)));
        break;
      }
      case OpCode::MakeObject:
      case OpCode::MakeObjectSpread:
        r.push(make_object_literal(r, *op.list(), op.op == OpCode::MakeObjectSpread));
        break;
      case OpCode::Throw: {
        Value v = r.pop();
        JS_EXIT(throw_value(r, std::move(v)));
        continue;
      }
      case OpCode::Typeof: {
        Value v = r.pop();
        r.push(intern_str(type_of(v)));
        break;
      }
      case OpCode::Await: {
        // Awaits wait in place: queued jobs run until the promise settles
        // (bounded); then its value is pushed or its reason thrown. A value
        // that is not a promise is passed through.
        Value v = r.pop();
        if (is_promise(v)) {
          for (size_t n = 0; n < 100000 && get_own(v, "_state")->to_number() == 0; ++n)
            if (!run_one_job(*this)) break;
          double state = get_own(v, "_state")->to_number();
          Value settled = get_own(v, "_value").value_or(Value());
          if (state == 2) {
            JS_EXIT(throw_value(r, std::move(settled)));
            continue;
          }
          r.push(std::move(settled));
          break;
        }
        r.push(std::move(v));
        break;
      }
      case OpCode::Yield: {
        Value v = r.pop();
        if (!generator_run || r.frames.size() != 1) {
          r.push(Value());
          break;
        }
        GeneratorSlot& slot = generators[*generator_run];
        slot.stack = std::move(r.stack);
        slot.control = std::move(r.ctl);
        slot.env = r.env;
        slot.function_name = r.frames.back().function_name;
        slot.code = nested_program;
        slot.resume_pc = r.pc + 1;
        slot.completion = std::move(r.completion);
        slot.state = GeneratorSlot::Suspended;
        yielded = std::move(v);
        return Completion::normal(Value());
      }
      case OpCode::InstanceOf:
      case OpCode::In: {
        Value right = r.pop();
        Value left = r.pop();
        Completion c = op.op == OpCode::In ? has_property(left, right) : instance_of(left, right);
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(c.value));
        break;
      }
      case OpCode::DirectEval: {
        std::vector<Value> args = pop_args(r, op.n);
        std::optional<Value> callee = env_lookup(r.env.get(), "eval");
        if (!callee) {
          if (auto it = globals.find("eval"); it != globals.end()) callee = it->second;
        }
        if (!callee) {
          JS_EXIT(throw_value(r, error_from_message("eval is not defined")));
          continue;
        }
        Completion c;
        if (callee->is_heap_kind(HeapKind::Intrinsic) && callee->intrinsic_id() == IntrinsicId::Eval) {
          if (args.empty()) c = Completion::normal(Value());
          else if (!args[0].is_str()) c = Completion::normal(args[0]);
          else c = compile_and_run(*this, args[0].str(), r.env);
        } else {
          c = call_function(*this, *callee, Value(), args.data(), args.size());
        }
        if (c.thrown) {
          JS_EXIT(throw_value(r, std::move(c.value)));
          continue;
        }
        r.push(std::move(c.value));
        break;
      }
      case OpCode::PushHandler:
        r.ctl.handlers.push_back({op.n, r.stack.size(), r.frames.size(), r.env});
        break;
      case OpCode::PopHandler:
        if (!r.ctl.handlers.empty()) r.ctl.handlers.pop_back();
        break;
      case OpCode::PushFinally:
        r.ctl.finallies.push_back({r.env, op.n, r.stack.size(), r.frames.size()});
        break;
      case OpCode::PopFinally:
        if (!r.ctl.finallies.empty()) r.ctl.finallies.pop_back();
        break;
      case OpCode::SetPendingThrow:
        r.ctl.pending.push_back({r.frames.size(), CompletionKind::Throw, r.pop()});
        break;
      case OpCode::EndFinally: {
        if (r.ctl.pending.empty() || r.ctl.pending.back().frame_count != r.frames.size()) break;
        PendingCompletion p = std::move(r.ctl.pending.back());
        r.ctl.pending.pop_back();
        if (p.kind == CompletionKind::Throw) {
          JS_EXIT(throw_value(r, std::move(p.value)));
          continue;
        }
        JS_EXIT(do_return(r, std::move(p.value)));
        continue;
      }
    }
    ++r.pc;
    continue;
  next_instruction_skipped:
    continue;
  }
#undef JS_EXIT
}

}  // namespace js
