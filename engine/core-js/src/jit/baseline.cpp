// The baseline tier's run of one loop, one iteration at a time. An iteration
// writes registers, arrays and objects in place and keeps what each first
// write replaced in undo lists; its back edge commits by forgetting them. A
// value or a situation the tier does not handle abandons the iteration: the
// undo lists put back what it changed, so the interpreter resumes at the
// header with the state after the last completed iteration and runs that
// iteration itself. No script runs inside the tier, so nothing else can see
// an iteration's writes before they are committed or undone.
#include "jit/baseline.h"

#include <cmath>

#include "base/numeric.h"
#include "builtins/property_attributes.h"
#include "interp/operand_stack.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "js/vm.h"
#include "jit/function_ir.h"
#include "jit/number_ops.h"
#include "jit/register_binding.h"
#include "jit/undo_log.h"

namespace js {

namespace {

constexpr size_t kMaxPending = 64;
// An inline call's answer that hands the iteration back (no step count
// reaches it: the limit is below it).
constexpr uint64_t kHandBackSteps = ~uint64_t{0};
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
// The longest string a concatenation may make (the interpreter's limit).
constexpr size_t kMaxConcatBytes = size_t{1} << 30;

// What one heap write of the running iteration replaced: an element (its old
// value), an array's length before it grew, one appended element, a
// property's old value, or an object's key count before a key was added.
struct HeapUndo {
  enum Kind : uint8_t { Element, Grown, Pushed, Property, Added } kind;
  Value target;  // the Array or the Object
  size_t at;
  Value old;
  bool was_hole = false;  // an Element write that filled a hole
};


// Neither an object nor anything whose conversion could run script.
bool plain_primitive(const Value& v) { return v.is_number() || v.is_str() || v.is_bool() || v.is_nullish(); }

// An element index the interpreter reads in place: a whole number in
// [0, 2^32 - 1), -0 included.
bool number_element_index(const Value& key, uint64_t& index) {
  if (!key.is_number()) return false;
  int64_t i = element_index_of(key);
  if (i < 0) return false;
  index = static_cast<uint64_t>(i);
  return true;
}

struct BaselineRun {
  const TranslatedLoop& loop;
  Vm& vm;
  Env& env;
  BoundRegisters bound;
  // The registers as the running iteration has them; the first write of a
  // register in an iteration keeps its committed value in the undo list.
  std::vector<Value>& regs;
  std::vector<std::pair<uint16_t, Value>> undo;
  std::vector<uint64_t> saved_in;  // by register: the iteration that saved it
  uint64_t iteration = 1;
  Value committed_completion, completion;
  bool completion_written = false;
  std::vector<Value> stack_words;  // the room the operand stack takes and hands back
  OperandStack stack{stack_words};
  UndoLog<HeapUndo> heap_undo;
  // The running iteration's writes by kind, each kind at most kMaxPending.
  size_t element_writes = 0, pushed_values = 0, property_writes = 0;
  std::vector<uint32_t> ic;
  NativeFn char_code_at = nullptr;
  uint64_t iterations = 0;
  // The steps of the inline calls, kept apart from the loop's own count (which
  // then stays in a register) and added to it when the run ends.
  uint64_t call_steps = 0;
  // What the loop's Math names and call names stand for during this run.
  ResolvedMath math;
  std::vector<std::optional<InlineCallee>> callees;  // none: calls of that name hand back

  BaselineRun(const TranslatedLoop& l, Vm& v, Env& e, BoundRegisters b, Value entry_completion, ResolvedMath m,
              std::vector<std::optional<InlineCallee>> c)
      : loop(l), vm(v), env(e), bound(std::move(b)), regs(bound.values), saved_in(bound.values.size(), 0),
        committed_completion(std::move(entry_completion)), ic(l.prop_names.size(), kNoPosition), math(std::move(m)),
        callees(std::move(c)) {}

  // A MathCall, CallInline or CallInlineRecv at the loop's step count
  // `steps`; false hands back. An inline call's steps add to call_steps.
  [[gnu::noinline]] bool call_op(const JitOp& op, uint64_t steps, uint64_t limit) {
    if (op.tag == JitOpTag::MathCall) return math_call(op);
    uint64_t at = steps + call_steps;
    uint64_t after = inline_call(op, op.tag == JitOpTag::CallInlineRecv, at, limit);
    if (after == kHandBackSteps) return false;
    call_steps += after - at;
    return true;
  }

  // MathCall: number arguments only (a conversion of anything else could run
  // script); false hands back.
  bool math_call(const JitOp& op) {
    size_t n = op.b;
    if (stack.size() < n) return false;
    const Value* args = stack.data() + stack.size() - n;
    for (size_t i = 0; i < n; ++i)
      if (!args[i].is_number()) return false;
    Completion c = math.natives[op.a](math.math, args, n);
    if (c.thrown || !c.value.is_number()) return false;
    stack.resize(stack.size() - n);
    stack.push_back(std::move(c.value));
    return true;
  }

  // CallInline (the callee under the arguments) or CallInlineRecv (the
  // receiver under them, its method read through the property cache): the
  // callee must be the resolved target. The step count after the call, or
  // kHandBackSteps to hand back.
  uint64_t inline_call(const JitOp& op, bool with_receiver, uint64_t steps, uint64_t limit) {
    size_t n = with_receiver ? op.c : op.b;
    if (stack.size() < n + 1 || !callees[op.a]) return kHandBackSteps;
    const Value& under = stack[stack.size() - n - 1];
    const FnDef* expected = callees[op.a]->function.fn_def();
    if (with_receiver) {
      if (!under.is_object()) return kHandBackSteps;
      std::optional<Value> method = read_property(under, op.b);
      // A class's method is found on its prototype, where the object has no
      // entry of its own (nor a getter or proxy) for the name.
      if (!method && !(accessor_flag() && in_accessor_set(under.props())) && !own_position(*under.props(), op.b))
        method = jit_prototype_method(under, loop.prop_names[op.b]);
      if (!method || !method->is_function() || method->fn_def() != expected) return kHandBackSteps;
    } else if (!under.is_function() || under.fn_def() != expected) {
      return kHandBackSteps;
    }
    std::optional<Value> result = run_inline_call(op.a, n, with_receiver ? &under : nullptr, StepMeter{&steps, limit});
    if (!result) return kHandBackSteps;
    stack.resize(stack.size() - n - 1);
    stack.push_back(std::move(*result));
    return steps;
  }

  // The call target `c` run on the `argc` arguments at the top of the stack,
  // which stay there; none refuses. The body reads its parameters by
  // position, so arguments past them are never read and missing ones read
  // undefined: the arguments go in as they stand.
  std::optional<Value> run_inline_call(uint16_t c, size_t argc, const Value* receiver, StepMeter meter) {
    const InlineCallee& target = *callees[c];
    const Value* args = stack.data() + stack.size() - argc;
    FunctionReceiver self{receiver, &target.body->this_props};
    return jit_run_function_ir(*target.body, args, std::min(argc, target.params), target.free_values,
                               receiver && !target.body->this_props.empty() ? &self : nullptr, meter);
  }

  [[gnu::always_inline]] Value pop() {
    if (stack.empty()) return Value();
    Value v = std::move(stack.back());
    stack.pop_back();
    return v;
  }
  [[gnu::always_inline]] const Value& top() {
    static const Value kUndefined;
    return stack.empty() ? kUndefined : stack.back();
  }

  BaselineOutcome finish(BaselineOutcome::Status status, Value value) {
    roll_back_heap();
    roll_back_registers();
    jit_write_back_registers(loop.regs, bound.values, bound.bindings, vm.globals, env);
    return {status, std::move(value), iterations};
  }
  BaselineOutcome hand_back() { return finish(BaselineOutcome::HandedBack, std::move(committed_completion)); }

  [[gnu::always_inline]] void write_register(uint16_t r, Value v) {
    if (saved_in[r] != iteration) {
      saved_in[r] = iteration;
      undo.emplace_back(r, std::move(regs[r]));
    }
    regs[r] = std::move(v);
  }
  void roll_back_registers() {
    for (size_t i = undo.size(); i-- > 0;) regs[undo[i].first] = std::move(undo[i].second);
    undo.clear();
  }

  [[gnu::always_inline]] void start_iteration() {
    ++iteration;
    stack.clear();
  }

  [[gnu::always_inline]] void commit() {
    if (!heap_undo.empty()) {
      heap_undo.clear();
      element_writes = pushed_values = property_writes = 0;
    }
    undo.clear();
    if (completion_written) committed_completion = completion;
    completion_written = false;
    ++iterations;
  }

  // Puts back what the running iteration wrote, newest first.
  void roll_back_heap() {
    for (size_t i = heap_undo.size(); i-- > 0;) {
      HeapUndo& u = heap_undo[i];
      Value displaced;  // released once the borrow has ended
      if (u.kind == HeapUndo::Property || u.kind == HeapUndo::Added) {
        PropList& list = *u.target.props();
        WriteBorrow writing(list.borrow);
        if (u.kind == HeapUndo::Property) {
          displaced = std::move(list.entries[u.at].second);
          list.entries[u.at].second = std::move(u.old);
        } else {
          displaced = std::move(list.entries.back().second);
          list.entries.truncate(u.at);
        }
        continue;
      }
      ArrayData& data = *u.target.array_data();
      std::vector<Value> dropped;
      WriteBorrow writing(data.borrow);
      switch (u.kind) {
        case HeapUndo::Element:
          displaced = std::move(data.items[u.at]);
          data.items[u.at] = std::move(u.old);
          if (u.was_hole) mark_array_holes(data, u.at, u.at + 1);
          break;
        case HeapUndo::Grown:
          dropped.assign(std::make_move_iterator(data.items.begin() + static_cast<ptrdiff_t>(u.at)),
                         std::make_move_iterator(data.items.end()));
          resize_array_elements(data, u.at);
          break;
        default:
          displaced = std::move(data.items.back());
          data.items.pop_back();
          break;
      }
    }
    heap_undo.clear();
    element_writes = pushed_values = property_writes = 0;
  }

  // The position of an own key (its value may be undefined), through the
  // name's position hint.
  std::optional<size_t> own_position(const PropList& list, uint16_t prop) {
    const std::string& name = loop.prop_names[prop];
    uint32_t hint = ic[prop];
    if (hint < list.entries.size() && list.entries[hint].first == name) return hint;
    for (size_t i = 0; i < list.entries.size(); ++i) {
      if (list.entries[i].first == name) {
        if (i < kNoPosition) ic[prop] = static_cast<uint32_t>(i);
        return i;
      }
    }
    return std::nullopt;
  }

  // An own data property that is not undefined, as the interpreter's member
  // read finds it when the object has no proxy and no getter; none refuses.
  std::optional<Value> read_property(const Value& object, uint16_t prop) {
    const PropList* list = object.props();
    if (accessor_flag() && in_accessor_set(list)) return std::nullopt;
    std::optional<size_t> at = own_position(*list, prop);
    if (!at || list->entries[*at].second.is_undefined()) return std::nullopt;
    return list->entries[*at].second;
  }

  // A plain own write: no proxy, accessor or write mark on the object, and
  // no prototype whose setter a new key could meet.
  bool write_property(Value&& object, uint16_t prop, const Value& v) {
    PropList& list = *object.props();
    if (list.write_marks || (accessor_flag() && in_accessor_set(&list))) return false;
    if (property_writes >= kMaxPending) return false;
    std::optional<size_t> at = own_position(list, prop);
    if (at) {
      ++property_writes;
      Value old;
      {
        WriteBorrow writing(list.borrow);
        old = std::move(list.entries[*at].second);
        list.entries[*at].second = v;
      }
      heap_undo.push_back({HeapUndo::Property, std::move(object), *at, std::move(old)});
      return true;
    }
    // A private key is added only by its class's field definition.
    if (get_prototype(object) || is_private_key(loop.prop_names[prop])) return false;
    ++property_writes;
    size_t before = list.entries.size();
    set_property(object, loop.prop_names[prop], v);
    if (list.entries.size() != before + 1) std::abort();  // a plain new key appends
    heap_undo.push_back({HeapUndo::Added, std::move(object), before, Value()});
    return true;
  }

  // An element write: in place over an element of an array with no named
  // properties (so no holes, attributes or accessors), the rest out of line.
  [[gnu::always_inline]] bool write_element(Value&& array, uint64_t index, const Value& v) {
    ArrayData& data = *array.array_data();
    if (data.named.is_object() || index >= data.items.size() || element_writes >= kMaxPending) [[unlikely]]
      return write_element_generally(std::move(array), index, v);
    ++element_writes;
    Value old;
    {
      WriteBorrow writing(data.borrow);
      old = std::move(data.items[index]);
      data.items[index] = v;
    }
    heap_undo.push_back({HeapUndo::Element, std::move(array), index, std::move(old)});
    return true;
  }

  [[gnu::noinline]] bool write_element_generally(Value&& array, uint64_t index, const Value& v) {
    // Past the element cap the interpreter raises its RangeError.
    if (index >= kMaxArrayLength || element_writes >= kMaxPending) return false;
    ArrayData& data = *array.array_data();
    // A read-only element, a frozen array or one that takes no new elements
    // is the interpreter's to refuse.
    // An array whose named Object holds nothing (its holes alone mark it)
    // has no attribute to ask.
    const bool bare_holes = data.holes && data.named.is_object() && data.named.props()->entries.empty();
    if (!bare_holes && array_write_refused(data, static_cast<size_t>(index))) return false;
    // A hole that an accessor answers for, or on an array that takes no new
    // properties, is the interpreter's to write.
    const bool into_hole = array_hole_at(data, static_cast<size_t>(index));
    if (into_hole && !bare_holes && data.named.is_object()) {
      const PropertyScan s = scan_property(*data.named.props(), std::to_string(index));
      if (s.accessor() || !s.extensible()) return false;
    }
    ++element_writes;
    size_t length = data.items.size();
    Value old;
    {
      WriteBorrow writing(data.borrow);
      // A write past the end leaves holes between the old end and it.
      if (index >= length) {
        data.items.resize(index + 1);
        mark_array_holes(data, length, static_cast<size_t>(index));
      } else {
        old = std::move(data.items[index]);
      }
      data.items[index] = v;
      fill_array_hole(data, static_cast<size_t>(index));
    }
    if (index >= length) heap_undo.push_back({HeapUndo::Grown, std::move(array), length, Value()});
    else heap_undo.push_back({HeapUndo::Element, std::move(array), index, std::move(old), into_hole});
    return true;
  }

  // The binary operators on values that need no conversion that could run
  // script: numbers, strings, booleans, undefined and null, as the
  // interpreter's Bin computes them. None hands back.
  std::optional<Value> binary(BinOp op, Value left, Value right) {
    if (left.is_number() && right.is_number()) return number_op(op, left.as_number(), right.as_number());
    if (op == BinOp::StrictEq || op == BinOp::StrictNe) return binary_op(op, std::move(left), std::move(right));
    if (!plain_primitive(left) || !plain_primitive(right)) return std::nullopt;
    if (op == BinOp::Add && (left.is_str() || right.is_str())) {
      if (left.is_str() && right.is_str() && left.str_record()->size() + right.str_record()->size() > kMaxConcatBytes)
        return std::nullopt;
      Value out = binary_op(op, std::move(left), std::move(right));
      if (out.is_str() && out.str_record()->size() > kMaxConcatBytes) return std::nullopt;
      return out;
    }
    return binary_op(op, std::move(left), std::move(right));
  }

  std::optional<Value> char_code(const Value& text, const Value& position) {
    if (!text.is_str() || !position.is_number()) return std::nullopt;
    if (!char_code_at) {
      Value method = get_member(text, "charCodeAt");
      if (!method.is_heap_kind(HeapKind::Native)) return std::nullopt;
      char_code_at = method.native_fn();
    }
    Completion c = char_code_at(text, &position, 1);
    if (c.thrown) return std::nullopt;
    return std::move(c.value);
  }

  Value object_literal(const JitOp& op) {
    size_t k = op.keys->size();
    size_t base = stack.size() - k;
    if (op.flag) {
      std::vector<std::pair<std::string, Value>> pairs;
      pairs.reserve(k);
      for (size_t i = 0; i < k; ++i) pairs.emplace_back((*op.keys)[i]->text, std::move(stack[base + i]));
      stack.resize(base);
      return Value::object_from_plain_pairs(std::move(pairs));
    }
    Value object = Value::new_object();
    for (size_t i = 0; i < k; ++i) set_property(object, (*op.keys)[i]->text, std::move(stack[base + i]));
    stack.resize(base);
    return object;
  }

  BaselineOutcome run();
};

// The ops in tag order, each with its handler label; the dispatch table
// follows this order.
#define JIT_OP_LABELS(X)                                                                                          \
  X(PushNum) X(PushBool) X(PushStrVal) X(TypeOf) X(LoadReg) X(StoreReg) X(DeclareReg) X(DeclareLetReg) X(Bin)     \
  X(Neg) X(BitNot) X(Not) X(IterArr) X(GetIndex) X(SetIndex) X(ArrayPush) X(SetProp) X(GetProp) X(MakeObject)    \
  X(ArrayLen) X(JumpIfFalseExit) X(JumpIfFalseInner) X(JumpInner) X(Back) X(Pop) X(PopCompletion)                \
  X(ClearCompletion) X(Dup) X(StrCharCodeAt) X(MathCall) X(LoadArg) X(LoadLocal) X(StoreLocal) X(DeclareLocal)   \
  X(PushUndef) X(PopVal) X(CallInline) X(CallInlineRecv) X(SelfCall) X(LoadUpvalue) X(LoadThisProp) X(Nop)       \
  X(ToNumeric) X(Dup2) X(Swap)

BaselineOutcome BaselineRun::run() {
  const JitOp* ops = loop.ops.data();
  const size_t count = loop.ops.size();
  if (count == 0 || ops[count - 1].tag != JitOpTag::Back) std::abort();  // a translated loop ends with Back
  // Steps are counted in a local and handed to the Vm whenever the run ends.
  const uint64_t limit = vm.step_limit ? vm.step_limit : ~uint64_t{0};
  uint64_t steps = vm.steps;
  struct StepSync {
    Vm& vm;
    uint64_t& steps;
    const uint64_t& call_steps;
    ~StepSync() { vm.steps = steps + call_steps; }
  } sync{vm, steps, call_steps};
  const JitOp* op = ops;
  uint64_t next_collection = steps + 1024;

#define JIT_LABEL_ADDRESS(name) &&L_##name,
  static const void* const kHandlers[kJitOpTagCount] = {JIT_OP_LABELS(JIT_LABEL_ADDRESS)};
#undef JIT_LABEL_ADDRESS
  // Handlers that hold no owning local go on with a replicated dispatch; the
  // others with an ordinary goto to `next`, so their locals are released.
#define JIT_DISPATCH()                              \
  do {                                              \
    if (++steps > limit) [[unlikely]]               \
      goto out_of_steps;                            \
    goto* kHandlers[static_cast<uint8_t>(op->tag)]; \
  } while (0)
#define JIT_NEXT() \
  do {             \
    ++op;          \
    JIT_DISPATCH(); \
  } while (0)
#define JIT_HAND_BACK() return hand_back()

  start_iteration();
  JIT_DISPATCH();

next:
  JIT_NEXT();
out_of_steps:
  return finish(BaselineOutcome::Threw, error_from_message("execution step limit exceeded"));

L_PushNum:
  // A number met by a numeric operator takes both steps at once (counted
  // as two), as long as the second is within the budget.
  if (op[1].tag == JitOpTag::Bin && !stack.empty() && stack.back().is_number() && steps < limit) {
    Value& left = stack.back();
    auto bop = static_cast<BinOp>(op[1].flag);
    if (numeric_binop_in_place(bop, left.as_number(), op->num, left)) {
      ++steps;
      op += 2;
      JIT_DISPATCH();
    }
  }
  stack.push_back(Value::number(op->num));
  JIT_NEXT();
L_PushBool:
  stack.push_back(Value::boolean(op->flag != 0));
  JIT_NEXT();
L_PushStrVal:
  stack.push_back(Value::from_rc_str(op->text));
  JIT_NEXT();
L_PushUndef:
  stack.push_back(Value());
  JIT_NEXT();
L_TypeOf: {
  Value v = pop();
  stack.push_back(intern_str(type_of(v)));
  goto next;
}
L_LoadReg:
  stack.push_back(regs[op->a]);
  JIT_NEXT();
L_StoreReg:
  if (stack.empty()) stack.push_back(Value());
  write_register(op->a, stack.back());
  JIT_NEXT();
L_DeclareReg:
L_DeclareLetReg:
  if (stack.empty()) stack.push_back(Value());
  write_register(op->a, std::move(stack.back()));
  stack.pop_back();
  JIT_NEXT();
L_Bin: {
  auto bop = static_cast<BinOp>(op->flag);
  if (stack.size() >= 2 && stack[stack.size() - 2].is_number() && stack.back().is_number()) {
    double b = stack.back().as_number();
    stack.pop_back();
    Value& left = stack.back();
    if (!numeric_binop_in_place(bop, left.as_number(), b, left)) left = number_op(bop, left.as_number(), b);
    JIT_NEXT();
  }
  goto bin_general;
}
bin_general: {
  Value right = pop();
  Value left = pop();
  std::optional<Value> out = binary(static_cast<BinOp>(op->flag), std::move(left), std::move(right));
  if (!out) JIT_HAND_BACK();
  stack.push_back(std::move(*out));
  goto next;
}
L_Neg:
  if (stack.empty() || !stack.back().is_number()) JIT_HAND_BACK();
  stack.back().overwrite_plain_with_number(-stack.back().as_number());
  JIT_NEXT();
L_BitNot:
  if (stack.empty() || !stack.back().is_number()) JIT_HAND_BACK();
  stack.back().overwrite_plain_with_number(~base::to_int32(stack.back().as_number()));
  JIT_NEXT();
L_Not:
  if (stack.empty()) stack.push_back(Value());
  stack.back() = Value::boolean(!jit_truthy(stack.back()));
  JIT_NEXT();
L_ToNumeric: {
  if (stack.empty()) stack.push_back(Value());
  Value& v = stack.back();
  if (!v.is_number()) JIT_HAND_BACK();
  if (op->flag == kIncrement) v.overwrite_plain_with_number(v.as_number() + 1);
  else if (op->flag == kDecrement) v.overwrite_plain_with_number(v.as_number() - 1);
  JIT_NEXT();
}
L_IterArr: {
  const Value& v = top();
  if (!(v.is_nullish() || v.is_str() || v.is_array())) JIT_HAND_BACK();
  if (stack.empty()) stack.push_back(Value());
  JIT_NEXT();
}
L_GetIndex: {
  uint64_t index = 0;
  if (stack.size() >= 2) {
    // An element of an Array read in place over the receiver's slot.
    Value& receiver = stack[stack.size() - 2];
    // An array with holes reads them through the interpreter (an accessor
    // defined there, the prototype chain).
    if (receiver.is_array() && number_element_index(stack.back(), index) &&
        !array_hole_at(*receiver.array_data(), index)) {
      const std::vector<Value>& items = receiver.array_data()->items;
      Value element = index < items.size() ? items[index] : Value();
      stack.pop_back();
      stack.back() = std::move(element);
      goto next;
    }
  }
  Value key = pop();
  Value receiver = pop();
  if (receiver.is_str() && number_element_index(key, index)) {
    stack.push_back(get_index(receiver, key));
    goto next;
  }
  JIT_HAND_BACK();
}
L_SetIndex: {
  Value v = pop();
  Value key = pop();
  Value receiver = pop();
  uint64_t index = 0;
  if (!receiver.is_array() || !number_element_index(key, index)) JIT_HAND_BACK();
  if (!write_element(std::move(receiver), index, v)) JIT_HAND_BACK();
  stack.push_back(std::move(v));
  goto next;
}
L_ArrayPush: {
  size_t n = op->a;
  if (stack.size() < n + 1) JIT_HAND_BACK();
  const Value& receiver = stack[stack.size() - n - 1];
  if (!receiver.is_array()) JIT_HAND_BACK();
  ArrayData& data = *receiver.array_data();
  // Named properties might hold an own "push".
  if (data.named.is_object() || pushed_values + n > kMaxPending) JIT_HAND_BACK();
  pushed_values += n;
  Value array = receiver;
  for (size_t i = stack.size() - n; i < stack.size(); ++i) {
    {
      WriteBorrow writing(data.borrow);
      data.items.push_back(std::move(stack[i]));
    }
    heap_undo.push_back({HeapUndo::Pushed, array, 0, Value()});
  }
  for (size_t i = 0; i <= n; ++i) stack.pop_back();
  stack.push_back(Value::number(static_cast<double>(data.items.size())));
  goto next;
}
L_SetProp: {
  Value v = pop();
  Value object = pop();
  if (!object.is_object() || !write_property(std::move(object), op->a, v)) JIT_HAND_BACK();
  stack.push_back(std::move(v));
  goto next;
}
L_GetProp: {
  if (stack.empty() || !stack.back().is_object()) JIT_HAND_BACK();
  std::optional<Value> v = read_property(stack.back(), op->a);
  if (!v) JIT_HAND_BACK();
  stack.back() = std::move(*v);
  goto next;
}
L_ArrayLen: {
  Value v = pop();
  if (v.is_array()) {
    stack.push_back(Value::number(static_cast<double>(v.array_data()->items.size())));
  } else if (v.is_str()) {
    stack.push_back(Value::number(static_cast<double>(v.str_record()->chars)));
  } else if (v.is_object()) {
    std::optional<Value> length = read_property(v, op->a);
    if (!length) JIT_HAND_BACK();
    stack.push_back(std::move(*length));
  } else {
    JIT_HAND_BACK();
  }
  goto next;
}
L_MakeObject:
  if (stack.size() < op->keys->size()) JIT_HAND_BACK();
  stack.push_back(object_literal(*op));
  goto next;
L_JumpIfFalseExit:
  if (!jit_truthy(top())) return finish(BaselineOutcome::Exit, std::move(committed_completion));
  // The Pop that follows goes with it (its own step).
  if (op[1].tag == JitOpTag::Pop && !stack.empty() && steps < limit) {
    ++steps;
    stack.pop_back();
    op += 2;
    JIT_DISPATCH();
  }
  JIT_NEXT();
L_JumpIfFalseInner:
  if (!jit_truthy(top())) {
    op = ops + op->target;
    JIT_DISPATCH();
  }
  JIT_NEXT();
L_JumpInner:
  op = ops + op->target;
  JIT_DISPATCH();
L_Back:
  // A body that leaves values behind is not one the tier keeps in step.
  if (!stack.empty()) JIT_HAND_BACK();
  commit();
  // Between iterations, as the interpreter does every 1024 steps, the cycle
  // collector may run: nothing is borrowed and no undo is pending.
  if (steps >= next_collection) {
    collect_cycles_if_due();
    next_collection = steps + 1024;
  }
  start_iteration();
  op = ops;
  JIT_DISPATCH();
L_Pop:
  if (!stack.empty()) stack.pop_back();
  JIT_NEXT();
L_PopCompletion:
  completion = pop();
  completion_written = true;
  JIT_NEXT();
L_ClearCompletion:
  completion = Value();
  completion_written = true;
  JIT_NEXT();
L_Dup:
  stack.push_back(top());
  JIT_NEXT();
L_Dup2:
  if (stack.size() < 2) stack.insert(stack.begin(), 2 - stack.size(), Value());
  stack.push_back(stack[stack.size() - 2]);
  stack.push_back(stack[stack.size() - 2]);
  JIT_NEXT();
L_Swap:
  jit_swap_entries(stack, op->a);
  JIT_NEXT();
L_StrCharCodeAt: {
  Value position = pop();
  Value text = pop();
  std::optional<Value> code = char_code(text, position);
  if (!code) JIT_HAND_BACK();
  stack.push_back(std::move(*code));
  goto next;
}
L_Nop:
  JIT_NEXT();
  // The calls run out of line and go on through the shared dispatch: the
  // handlers of the other ops keep their replicated dispatch.
L_MathCall:
L_CallInline:
L_CallInlineRecv:
  __attribute__((cold));
  if (!call_op(*op, steps, limit)) JIT_HAND_BACK();
  JIT_NEXT();
  // The function-body ops are not loop ops.
L_LoadArg:
L_LoadLocal:
L_StoreLocal:
L_DeclareLocal:
L_PopVal:
L_SelfCall:
L_LoadUpvalue:
L_LoadThisProp:
  JIT_HAND_BACK();

#undef JIT_HAND_BACK
#undef JIT_NEXT
#undef JIT_DISPATCH
}

#undef JIT_OP_LABELS

}  // namespace

BaselineOutcome jit_run_baseline(const TranslatedLoop& loop, Vm& vm, Env& env, Value completion) {
  std::optional<BoundRegisters> bound = jit_bind_registers(loop, vm.globals, env);
  if (!bound) return {BaselineOutcome::HandedBack, std::move(completion)};
  std::optional<ResolvedMath> math = jit_resolve_math(loop.math_names, vm.globals, &env);
  if (!math) return {BaselineOutcome::HandedBack, std::move(completion)};
  // A call name that does not resolve leaves its calls to the interpreter:
  // the loop runs until it reaches one (a call on a rare path costs nothing).
  std::vector<std::optional<InlineCallee>> callees;
  callees.reserve(loop.call_names.size());
  for (const std::string& name : loop.call_names)
    callees.push_back(jit_resolve_callee(name, vm.main_code.get(), vm.globals, &env, loop.written_names));
  BaselineRun run(loop, vm, env, std::move(*bound), std::move(completion), std::move(*math), std::move(callees));
  return run.run();
}

}  // namespace js
