// The function-body interpreter: runs a translated body (forward jumps only,
// so every frame ends) over one operand stack shared by its nested self
// calls. It handles numbers, booleans and plain values; anything else refuses
// the whole run, which has then changed nothing: a body reads its arguments,
// locals, free values and its receiver's own properties, and writes nothing
// outside its frames.
#include "jit/function_ir.h"

#include <algorithm>

#include "base/numeric.h"
#include "js/bytecode.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "jit/number_ops.h"

namespace js {

Value jit_numeric_binop(BinOp op, double left, double right) { return number_op(op, left, right); }

namespace {

// A self call 201 levels deep refuses, as does the 50,000,001st of a run.
constexpr uint32_t kMaxSelfCallDepth = 200;
constexpr int32_t kSelfCallBudget = 50'000'000;

// One operand stack for every frame of a run, as plain slots: a frame's
// arguments, then its locals, then its operands. Slots at and above the top
// hold undefined.
struct RunSlots {
  std::vector<Value> slots;
  bool busy = false;
};

struct FunctionIrRun {
  const JitFunction& fn;
  const std::vector<Value>& free_values;
  const FunctionReceiver* receiver;
  const FnDef* self;
  std::vector<Value>& slots;
  size_t sp = 0;
  int32_t budget = kSelfCallBudget;
  uint64_t steps;
  uint64_t limit;

  FunctionIrRun(const JitFunction& f, const std::vector<Value>& free, const FunctionReceiver* r, const FnDef* s,
                StepMeter meter, std::vector<Value>& sl)
      : fn(f), free_values(free), receiver(r), self(s), slots(sl), steps(*meter.steps), limit(meter.limit) {}

  // The receiver's own property of LoadThisProp's name, whatever its value;
  // none when it is missing or the object may answer through a getter or a
  // proxy.
  std::optional<Value> this_property(uint16_t k) const {
    if (!receiver || !receiver->object || !receiver->object->is_object()) return std::nullopt;
    const PropList* list = receiver->object->props();
    if (accessor_flag() && in_accessor_set(list)) return std::nullopt;
    if (!receiver->names || k >= receiver->names->size()) return std::nullopt;
    std::string_view name = (*receiver->names)[k];
    if (name == "__proto__") name = "__proto_override__";
    for (const auto& [key, value] : list->entries)
      if (key == name) return value;
    return std::nullopt;
  }

  bool exec(size_t base, size_t argc, uint32_t depth, Value& result);
};

// The ops in tag order with their handler labels; the ops of loops only
// refuse.
#define FIR_OP_LABELS(X)                                                                                          \
  X(PushNum) X(PushBool) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Bin) X(Neg) X(BitNot)      \
  X(Not) X(IterArr) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Refuse)               \
  X(JumpIfFalseInner) X(JumpInner) X(Refuse) X(Refuse) X(Refuse) X(Refuse) X(Dup) X(Refuse) X(Refuse) X(LoadArg) \
  X(LoadLocal) X(StoreLocal) X(DeclareLocal) X(PushUndef) X(PopVal) X(Refuse) X(Refuse) X(SelfCall)             \
  X(LoadUpvalue) X(LoadThisProp) X(Nop) X(ToNumeric) X(Dup2) X(Swap)

// The frame whose `argc` arguments are the top slots. A refusal returns at
// once, leaving its slots for the run to clear. The handlers hold no owning
// local across a dispatch (a computed goto runs no destructor).
bool FunctionIrRun::exec(size_t base, size_t argc, uint32_t depth, Value& result) {
  const JitOp* const ops = fn.ops.data();
  const JitOp* const end = ops + fn.ops.size();
  const size_t local_base = base + argc;
  const uint16_t local_count = fn.locals;
  // No op pushes more than two values.
  const size_t need = local_base + local_count + 2 * fn.ops.size() + 2;
  if (slots.size() < need) slots.resize(std::max(need, slots.size() * 2));
  Value* s = slots.data();
  Value* top = s + local_base + local_count;  // one past the frame's top value
  Value* entry = top;                         // the frame's operand stack starts empty here
  uint64_t st = steps;
  const JitOp* op = ops;

#define FIR_LABEL_ADDRESS(name) &&F_##name,
  static const void* const kHandlers[kJitOpTagCount] = {FIR_OP_LABELS(FIR_LABEL_ADDRESS)};
#undef FIR_LABEL_ADDRESS
#define FIR_DISPATCH()                               \
  do {                                               \
    if (op == end) goto finish;                      \
    if (++st > limit) [[unlikely]]                   \
      goto F_Refuse;                                 \
    goto* kHandlers[static_cast<uint8_t>(op->tag)];  \
  } while (0)
#define FIR_NEXT() \
  do {             \
    ++op;          \
    FIR_DISPATCH(); \
  } while (0)
#define FIR_LOCAL(k) (((k) < local_count) ? s[local_base + (k)] : (std::abort(), s[0]))

  FIR_DISPATCH();

F_Refuse:
  steps = st;
  sp = static_cast<size_t>(top - s);
  return false;
F_PushNum:
  (top++)->overwrite_plain_with_number(op->num);
  FIR_NEXT();
F_PushBool:
  (top++)->overwrite_plain_with_bool(op->flag != 0);
  FIR_NEXT();
F_PushUndef:
  ++top;
  FIR_NEXT();
F_Bin: {
  if (top < entry + 2) goto F_Refuse;
  Value& left = top[-2];
  const Value& right = top[-1];
  auto bop = static_cast<BinOp>(op->flag);
  if (left.is_number() && right.is_number()) [[likely]] {
    double a = left.as_number(), b = right.as_number();
    if (!numeric_binop_in_place(bop, a, b, left)) left = jit_numeric_binop(bop, a, b);
    --top;  // the right operand was a number: nothing to release
    *top = Value();
    FIR_NEXT();
  }
  // Strict equality converts nothing: any two values compare.
  if (bop != BinOp::StrictEq && bop != BinOp::StrictNe) goto F_Refuse;
  {
    bool same = strict_equals(left, right);
    top[-1] = Value();
    top[-2] = Value::boolean(same == (bop == BinOp::StrictEq));
  }
  --top;
  FIR_NEXT();
}
F_Neg:
  if (top == entry || !top[-1].is_number()) goto F_Refuse;
  top[-1].overwrite_plain_with_number(-top[-1].as_number());
  FIR_NEXT();
F_BitNot:
  if (top == entry || !top[-1].is_number()) goto F_Refuse;
  top[-1].overwrite_plain_with_number(~base::to_int32(top[-1].as_number()));
  FIR_NEXT();
F_Not:
  if (top == entry) ++top;
  top[-1] = Value::boolean(!jit_truthy(top[-1]));
  FIR_NEXT();
F_IterArr:
  // Undefined would pass, but there is no value to keep.
  if (top == entry || !(top[-1].is_nullish() || top[-1].is_str() || top[-1].is_array())) goto F_Refuse;
  FIR_NEXT();
F_ToNumeric:
  if (top == entry || !top[-1].is_number() || op->flag > kDecrement) goto F_Refuse;
  if (op->flag == kIncrement) top[-1].overwrite_plain_with_number(top[-1].as_number() + 1);
  else if (op->flag == kDecrement) top[-1].overwrite_plain_with_number(top[-1].as_number() - 1);
  FIR_NEXT();
F_JumpIfFalseInner:
  if (top == entry || !jit_truthy(top[-1])) {
    op = ops + op->target;
    FIR_DISPATCH();
  }
  FIR_NEXT();
F_JumpInner:
  op = ops + op->target;
  FIR_DISPATCH();
F_LoadArg:
  if (op->a < argc) *top = s[base + op->a];
  ++top;
  FIR_NEXT();
F_LoadLocal:
  *top = FIR_LOCAL(op->a);
  ++top;
  FIR_NEXT();
F_StoreLocal:
  FIR_LOCAL(op->a) = top > entry ? top[-1] : Value();
  FIR_NEXT();
F_DeclareLocal:
  if (top > entry) FIR_LOCAL(op->a) = std::move(*--top);
  else FIR_LOCAL(op->a) = Value();
  FIR_NEXT();
F_PopVal:
  if (top > entry) *--top = Value();
  FIR_NEXT();
F_Dup:
  if (top == entry) goto F_Refuse;
  *top = top[-1];
  ++top;
  FIR_NEXT();
F_Dup2:
  if (top < entry + 2) goto F_Refuse;
  top[0] = top[-2];
  top[1] = top[-1];
  top += 2;
  FIR_NEXT();
F_Swap: {
  size_t sink = op->a;
  if (static_cast<size_t>(top - entry) < sink + 2) goto F_Refuse;
  if (sink == 0) std::swap(top[-1], top[-2]);
  else std::rotate(top - 2 - sink, top - 2, top - 1);
  FIR_NEXT();
}
F_SelfCall: {
  if (depth >= kMaxSelfCallDepth || budget == 0) goto F_Refuse;
  --budget;
  size_t n = op->a;
  if (static_cast<size_t>(top - entry) <= n) goto F_Refuse;
  Value* callee = top - n - 1;
  if (self && !(callee->is_function() && callee->fn_def() == self)) goto F_Refuse;
  // The callee leaves its slot; the arguments move down over it.
  *callee = Value();
  std::move(callee + 1, top, callee);
  --top;
  size_t callee_at = static_cast<size_t>(callee - s), pos = static_cast<size_t>(top - s);
  steps = st;
  sp = pos;
  bool done;
  {
    Value out;
    done = exec(callee_at, n, depth + 1, out);
    // The slots may have moved; the callee's frame left them undefined.
    if (done) slots[callee_at] = std::move(out);
  }
  if (!done) return false;
  st = steps;
  s = slots.data();
  entry = s + local_base + local_count;
  top = s + callee_at + 1;
  FIR_NEXT();
}
F_LoadUpvalue:
  if (op->a >= free_values.size()) goto F_Refuse;
  *top = free_values[op->a];
  ++top;
  FIR_NEXT();
F_LoadThisProp: {
  {
    std::optional<Value> v = this_property(op->a);
    if (!v) goto F_Refuse;
    *top = std::move(*v);
  }
  ++top;
  FIR_NEXT();
}
F_Nop:
  FIR_NEXT();

finish:
  steps = st;
  if (top == entry) {
    sp = static_cast<size_t>(top - s);
    return false;
  }
  result = std::move(top[-1]);
  for (Value* v = s + base; v < top; ++v) *v = Value();
  sp = base;
  return true;
#undef FIR_LOCAL
#undef FIR_NEXT
#undef FIR_DISPATCH
}

#undef FIR_OP_LABELS

}  // namespace

std::optional<Value> jit_run_function_ir(const JitFunction& fn, const Value* args, size_t argc,
                                         const std::vector<Value>& free_values, const FunctionReceiver* receiver,
                                         StepMeter meter, const FnDef* self) {
  uint64_t no_count = 0;
  if (!meter.steps) meter.steps = &no_count;
  // No script runs inside a run, so one slot vector per thread serves every
  // run but one nested in another (none today).
  thread_local RunSlots shared;
  RunSlots own;
  RunSlots& slots = shared.busy ? own : shared;
  slots.busy = true;
  FunctionIrRun run(fn, free_values, receiver, self, meter, slots.slots);
  struct Release {
    RunSlots& slots;
    FunctionIrRun& run;
    ~Release() {
      for (size_t i = 0; i < run.sp && i < slots.slots.size(); ++i) slots.slots[i] = Value();
      slots.busy = false;
    }
  } release{slots, run};
  if (slots.slots.size() < argc + 64) slots.slots.resize(argc + 64);
  std::copy(args, args + argc, slots.slots.begin());
  run.sp = argc;
  Value result;
  bool done = run.exec(0, argc, 0, result);
  // A refused run's steps count too: the step limit bounds the work of the
  // tiers and the interpreter together, however often a run is retried.
  *meter.steps = run.steps;
  if (!done) return std::nullopt;
  return result;
}

}  // namespace js
