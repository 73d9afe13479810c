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

// The frame whose `argc` arguments are the top slots. A refusal returns at
// once, leaving its slots for the run to clear.
bool FunctionIrRun::exec(size_t base, size_t argc, uint32_t depth, Value& result) {
  const JitOp* ops = fn.ops.data();
  const size_t count = fn.ops.size();
  const size_t local_base = base + argc;
  const uint16_t local_count = fn.locals;
  // No op pushes more than two values.
  const size_t need = local_base + local_count + 2 * count + 2;
  if (slots.size() < need) slots.resize(std::max(need, slots.size() * 2));
  Value* s = slots.data();
  sp = local_base + local_count;
  const size_t entry = sp;  // the frame's operand stack starts empty here
  auto local = [&](uint16_t k) -> Value& {
    if (k >= local_count) std::abort();  // a translated body names only its own slots
    return s[local_base + k];
  };
  for (size_t pc = 0; pc < count; ++pc) {
    if (++steps > limit) return false;
    const JitOp& op = ops[pc];
    switch (op.tag) {
      case JitOpTag::PushNum: s[sp++].overwrite_plain_with_number(op.num); break;
      case JitOpTag::PushBool: s[sp++].overwrite_plain_with_bool(op.flag != 0); break;
      case JitOpTag::PushUndef: ++sp; break;
      case JitOpTag::Bin: {
        if (sp < entry + 2) return false;
        Value& left = s[sp - 2];
        const Value& right = s[sp - 1];
        auto bop = static_cast<BinOp>(op.flag);
        if (!left.is_number() || !right.is_number()) {
          // Strict equality converts nothing: any two values compare.
          if (bop != BinOp::StrictEq && bop != BinOp::StrictNe) return false;
          bool same = strict_equals(left, right);
          s[--sp] = Value();
          s[sp - 1] = Value::boolean(same == (bop == BinOp::StrictEq));
          break;
        }
        double a = left.as_number(), b = right.as_number();
        if (!numeric_binop_in_place(bop, a, b, left)) left = jit_numeric_binop(bop, a, b);
        --sp;  // the right operand was a number: nothing to release
        s[sp] = Value();
        break;
      }
      case JitOpTag::Neg:
        if (sp <= entry || !s[sp - 1].is_number()) return false;
        s[sp - 1].overwrite_plain_with_number(-s[sp - 1].as_number());
        break;
      case JitOpTag::BitNot:
        if (sp <= entry || !s[sp - 1].is_number()) return false;
        s[sp - 1].overwrite_plain_with_number(~base::to_int32(s[sp - 1].as_number()));
        break;
      case JitOpTag::Not:
        if (sp == entry) ++sp;
        s[sp - 1] = Value::boolean(!jit_truthy(s[sp - 1]));
        break;
      case JitOpTag::IterArr: {
        if (sp <= entry) return false;  // undefined passes, but there is no value to keep
        const Value& v = s[sp - 1];
        if (!(v.is_nullish() || v.is_str() || v.is_array())) return false;
        break;
      }
      case JitOpTag::ToNumeric: {
        if (sp <= entry || !s[sp - 1].is_number() || op.flag > kDecrement) return false;
        Value& v = s[sp - 1];
        if (op.flag == kIncrement) v.overwrite_plain_with_number(v.as_number() + 1);
        else if (op.flag == kDecrement) v.overwrite_plain_with_number(v.as_number() - 1);
        break;
      }
      case JitOpTag::JumpIfFalseInner:
        if (sp <= entry || !jit_truthy(s[sp - 1])) pc = op.target - 1;
        break;
      case JitOpTag::JumpInner: pc = op.target - 1; break;
      case JitOpTag::LoadArg:
        if (op.a < argc) s[sp] = s[base + op.a];
        ++sp;
        break;
      case JitOpTag::LoadLocal: {
        const Value& v = local(op.a);
        s[sp++] = v;
        break;
      }
      case JitOpTag::StoreLocal: local(op.a) = sp > entry ? s[sp - 1] : Value(); break;
      case JitOpTag::DeclareLocal: local(op.a) = sp > entry ? std::move(s[--sp]) : Value(); break;
      case JitOpTag::PopVal:
        if (sp > entry) s[--sp] = Value();
        break;
      case JitOpTag::Dup:
        if (sp <= entry) return false;
        s[sp] = s[sp - 1];
        ++sp;
        break;
      case JitOpTag::Dup2:
        if (sp < entry + 2) return false;
        s[sp] = s[sp - 2];
        s[sp + 1] = s[sp - 1];
        sp += 2;
        break;
      case JitOpTag::Swap: {
        size_t sink = op.a;
        if (sp < entry + sink + 2) return false;
        if (sink == 0) std::swap(s[sp - 1], s[sp - 2]);
        else std::rotate(s + sp - 2 - sink, s + sp - 2, s + sp - 1);
        break;
      }
      case JitOpTag::SelfCall: {
        if (depth >= kMaxSelfCallDepth || budget == 0) return false;
        --budget;
        size_t n = op.a;
        if (sp <= entry + n) return false;
        size_t callee_at = sp - n - 1;
        const Value& callee = s[callee_at];
        if (self && !(callee.is_function() && callee.fn_def() == self)) return false;
        // The callee leaves its slot; the arguments move down over it.
        s[callee_at] = Value();
        std::move(s + callee_at + 1, s + sp, s + callee_at);
        --sp;
        Value out;
        if (!exec(callee_at, n, depth + 1, out)) return false;
        s = slots.data();
        s[sp++] = std::move(out);
        break;
      }
      case JitOpTag::LoadUpvalue:
        if (op.a >= free_values.size()) return false;
        s[sp++] = free_values[op.a];
        break;
      case JitOpTag::LoadThisProp: {
        std::optional<Value> v = this_property(op.a);
        if (!v) return false;
        s[sp++] = std::move(*v);
        break;
      }
      case JitOpTag::Nop: break;
      default: return false;
    }
  }
  if (sp <= entry) return false;
  result = std::move(s[sp - 1]);
  for (size_t i = base; i < sp; ++i) s[i] = Value();
  sp = base;
  return true;
}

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
  if (!run.exec(0, argc, 0, result)) return std::nullopt;
  *meter.steps = run.steps;
  return result;
}

}  // namespace js
