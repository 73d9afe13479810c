// A hot function's translated body as one machine function, `ombrix_entry`.
// The entry type pass first proves the body computes with numbers and
// booleans only, keeps one stack shape at every join, reads numeric
// arguments, locals and free values, ends with one number and calls itself
// (or, asked for a body called from native code with numbers, need not).
// The code it becomes has no effect outside its own frames: it reads its two
// vectors, writes only the step budget and the status word, and calls itself
// and the numeric helpers, so a bail-out loses nothing.
#include <algorithm>
#include <map>
#include <set>

#include "jit_native/runtime/native_runtime.h"
#include "jit_native_entry/native_entry.h"

namespace js {

namespace {

using machine::Type;

// Type bytes of the pass.
constexpr uint8_t kEntryNumber = 0, kEntryBoolean = 1, kEntrySelf = 2, kEntryUndefined = 3, kEntryUnknown = 255;

// A range test, so it holds only while the comparison operators sit side by side in BinOp, from Lt
// to StrictNe. Callers check first that the byte is a valid operator.
bool is_entry_comparison(uint8_t op) { return op >= static_cast<uint8_t>(BinOp::Lt) && op <= static_cast<uint8_t>(BinOp::StrictNe); }

// Two facts read off the op list before the pass runs. Both the pass and the emitter depend on
// them: which free value is the function itself, if any, and how many local slots to track.
struct EntryShape {
  std::optional<size_t> self_index;
  size_t locals = 0;
};

EntryShape entry_shape(const JitOp* ops, size_t count, const std::vector<std::string>& free_names,
                       std::string_view own_name) {
  EntryShape shape;
  for (size_t i = 0; i < free_names.size(); ++i)
    if (free_names[i] == own_name) {
      // The first match wins, so with a repeated name only the lowest index counts as the self
      // reference; the pass types a later one as a plain number.
      shape.self_index = i;
      break;
    }
  for (size_t p = 0; p < count; ++p) {
    JitOpTag t = ops[p].tag;
    // The slot count is one more than the highest slot named: ops touching slots 0 and 3 give 4,
    // and slots 1 and 2 exist although nothing uses them.
    if (t == JitOpTag::LoadLocal || t == JitOpTag::StoreLocal || t == JitOpTag::DeclareLocal)
      shape.locals = std::max<size_t>(shape.locals, size_t{ops[p].a} + 1);
  }
  return shape;
}

// The state the pass found at each pc (0 to count), and the block starts.
struct EntryTypes {
  // An empty optional marks a pc that no path reaches, and the emitter skips such ops. Index count
  // is the end of the body, which is why the vectors have count + 1 entries.
  std::vector<std::optional<std::vector<uint8_t>>> stacks, locals;
  std::set<size_t> block_starts;
};

// Runs the ops on type bytes instead of values, from a work list of pending states. A pc is
// visited again only when a new path weakens what is known of its locals. A slot can only go from
// number to unknown, so the work runs out.
std::optional<EntryTypes> run_type_pass(const JitOp* ops, size_t count, size_t params,
                                        const std::vector<std::string>& free_names, const EntryShape& shape,
                                        EntryCalls calls) {
  EntryTypes st;
  st.stacks.resize(count + 1);
  st.locals.resize(count + 1);
  st.block_starts = {0, count};
  struct Item {
    size_t pc;
    std::vector<uint8_t> stack, locals;
  };
  std::vector<Item> work;
  // Locals start unknown, so a load is accepted only after a store or a declaration with a number
  // on the path to it.
  work.push_back({0, {}, std::vector<uint8_t>(shape.locals, kEntryUnknown)});
  bool self_call = false;
  while (!work.empty()) {
    Item item = std::move(work.back());
    work.pop_back();
    const size_t p = item.pc;
    if (p > count) return std::nullopt;
    if (!st.stacks[p]) {
      st.stacks[p] = item.stack;
      st.locals[p] = item.locals;
    } else {
      // Operand stacks must agree exactly, in depth and type, because each entry becomes a typed
      // block parameter at a join.
      if (*st.stacks[p] != item.stack) return std::nullopt;
      std::vector<uint8_t>& stored = *st.locals[p];
      bool changed = false;
      // Locals merge instead of having to agree: a slot stays a number only if it is one on both
      // paths. With {number, unknown} stored and {unknown, number} arriving, slot 0 drops to
      // unknown and slot 1 already is, so both end unknown and the ops from here run again.
      for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != item.locals[i] && stored[i] != kEntryUnknown) {
          stored[i] = kEntryUnknown;
          changed = true;
        }
      // Nothing became weaker, so a further walk from here would find the same types.
      if (!changed) continue;
      item.locals = stored;
    }
    if (p == count) {
      if (item.stack.size() != 1 || item.stack[0] != kEntryNumber) return std::nullopt;
      continue;
    }
    std::vector<uint8_t>& s = item.stack;
    std::vector<uint8_t>& l = item.locals;
    const JitOp& op = ops[p];
    auto top_is = [&](uint8_t t) { return !s.empty() && s.back() == t; };
    size_t next = p + 1;
    switch (op.tag) {
      case JitOpTag::PushNum: s.push_back(kEntryNumber); break;
      case JitOpTag::PushBool: s.push_back(kEntryBoolean); break;
      case JitOpTag::Bin:
        // The operator byte is checked here because the emitter casts it to BinOp without looking
        // again.
        if (op.flag > static_cast<uint8_t>(BinOp::UShr) || s.size() < 2 || s[s.size() - 1] != kEntryNumber ||
            s[s.size() - 2] != kEntryNumber)
          return std::nullopt;
        s.pop_back();
        s.back() = is_entry_comparison(op.flag) ? kEntryBoolean : kEntryNumber;
        break;
      case JitOpTag::Neg:
      case JitOpTag::BitNot:
        if (!top_is(kEntryNumber)) return std::nullopt;
        break;
      case JitOpTag::Not:
        if (!top_is(kEntryNumber) && !top_is(kEntryBoolean)) return std::nullopt;
        s.back() = kEntryBoolean;
        break;
      case JitOpTag::JumpIfFalseInner:
        // Only forward targets pass, and the end of the body counts as one. With the same rule on
        // the plain jump, no accepted body contains a loop, and repetition comes from self calls
        // alone.
        if (!(p < op.target && op.target <= count) || !top_is(kEntryBoolean)) return std::nullopt;
        st.block_starts.insert(op.target);
        // The branch path gets copies of the stack and locals, since the originals are moved into
        // the fall-through item after the switch. The condition is not popped, so both paths carry
        // the boolean on top.
        work.push_back({op.target, s, l});
        break;
      case JitOpTag::JumpInner:
        if (!(p < op.target && op.target <= count)) return std::nullopt;
        st.block_starts.insert(op.target);
        // The op after an unconditional jump gets no state from it and counts as reached only if
        // another path leads there.
        next = op.target;
        break;
      case JitOpTag::LoadArg:
        if (op.a >= params) return std::nullopt;
        s.push_back(kEntryNumber);
        break;
      case JitOpTag::LoadLocal:
        // A slot that is unknown on even one incoming path refuses the whole body, as there is no
        // machine value for an undefined local.
        if (op.a >= shape.locals || l[op.a] != kEntryNumber) return std::nullopt;
        s.push_back(kEntryNumber);
        break;
      case JitOpTag::StoreLocal:
        if (op.a >= shape.locals || !top_is(kEntryNumber)) return std::nullopt;
        // The value is only looked at, not popped: a store leaves its result on the stack for the
        // next op.
        l[op.a] = kEntryNumber;
        break;
      case JitOpTag::DeclareLocal: {
        if (op.a >= shape.locals || s.empty()) return std::nullopt;
        uint8_t t = s.back();
        s.pop_back();
        // A declaration without a value changes no type, so a slot that was unknown stays
        // unreadable until a number is stored in it.
        if (t == kEntryNumber) l[op.a] = kEntryNumber;
        else if (t != kEntryUndefined) return std::nullopt;
        break;
      }
      case JitOpTag::PushUndef: s.push_back(kEntryUndefined); break;
      case JitOpTag::PopVal:
        if (s.empty()) return std::nullopt;
        s.pop_back();
        break;
      case JitOpTag::SelfCall: {
        // The callee lies below its arguments, and their number must equal the parameter count.
        // With two parameters, [self, number, number] becomes [number]: the resize drops the
        // arguments and the result then overwrites the callee's entry.
        size_t n = op.a;
        if (n != params || s.size() < n + 1) return std::nullopt;
        for (size_t i = s.size() - n; i < s.size(); ++i)
          if (s[i] != kEntryNumber) return std::nullopt;
        if (s[s.size() - n - 1] != kEntrySelf) return std::nullopt;
        s.resize(s.size() - n);
        s.back() = kEntryNumber;
        self_call = true;
        break;
      }
      case JitOpTag::LoadUpvalue:
        if (op.a >= free_names.size()) return std::nullopt;
        // The function's own name gets a marker type that a call accepts as callee and arithmetic
        // refuses. Every other free value is taken to be a number, so whoever fills the free
        // vector must hold to that.
        s.push_back(shape.self_index && *shape.self_index == op.a ? kEntrySelf : kEntryNumber);
        break;
      case JitOpTag::Nop: break;
      default: return std::nullopt;
    }
    work.push_back({next, std::move(s), std::move(l)});
  }
  // Every block start reached, a self call, and only numbers and booleans
  // at the block starts (they become block parameters).
  for (size_t b : st.block_starts) {
    // The emitter reads the stack of each block start without a check, so an unreached one has to
    // be refused here. This also covers a body whose end is never reached.
    if (!st.stacks[b]) return std::nullopt;
    // Undefined values and the self marker may exist between block starts but not across them, as
    // they have no parameter type.
    for (uint8_t t : *st.stacks[b])
      if (t != kEntryNumber && t != kEntryBoolean) return std::nullopt;
  }
  if (!self_call && calls == EntryCalls::SelfCallNeeded) return std::nullopt;
  return st;
}

// One entry of the build-time operand stack: the machine value that will hold the operand, with
// the type byte the pass would give it.
struct EntryStackItem {
  machine::Value value;
  uint8_t type;
};

// Turns the accepted ops into blocks and instructions in one walk, keeping the operand stack at
// build time only. It holds references to the types and the shape, which must outlive it, and
// emit() is meant to run once for each object. A false result means the ops and the pass disagree.
class EntryEmitter {
 public:
  EntryEmitter(machine::FunctionBuilder& b, const JitOp* ops, size_t count, const EntryTypes& types,
               const EntryShape& shape, machine::FuncRef self, const BinopHelpers& helpers)
      : b_(b), ops_(ops), count_(count), types_(types), shape_(shape), self_(self), helpers_(helpers) {}

  bool emit() {
    // 6. Blocks and variables.
    machine::Block entry = b_.entry_block();
    // Created first because each guard of a self call branches to it; it is filled below, before
    // the ops are emitted.
    exit_ = b_.create_block();
    for (size_t start : types_.block_starts) {
      machine::Block block = b_.create_block();
      // One parameter for each stack entry, bottom first, so a jump has to pass its values in that
      // same order.
      for (uint8_t t : *types_.stacks[start]) b_.append_block_param(block, t == kEntryNumber ? Type::F64 : Type::I8);
      blocks_.emplace(start, block);
    }
    // The five parameters are never written, so their values serve every
    // block as they are; local slot s is variable s.
    params_ = b_.block_params(entry);
    if (params_.size() != 5) return false;
    // The variables get no first value; the pass has already refused any load that a store does
    // not precede on every path.
    for (size_t s = 0; s < shape_.locals; ++s) vars_.push_back(b_.declare_var(Type::F64));
    steps_ = b_.declare_var(Type::I64);
    // The count is set in the entry block, which runs before all others, so it has a value
    // wherever it is read.
    b_.def_var(steps_, b_.iconst(Type::I64, 0));
    b_.jump(blocks_.at(0), {});
    b_.switch_to_block(exit_);
    // A bail-out writes 0 to the status word and returns a dummy 0.0. Nothing in the generated
    // code writes another status, so the caller must set a nonzero one before the call to tell the
    // outcomes apart.
    b_.store(b_.iconst(Type::I32, 0), params_[4], 0);
    b_.ret({b_.f64const(0.0)});
    // 7. Emission, pc by pc.
    bool ended = true;
    std::vector<EntryStackItem> stack;
    for (size_t p = 0; p <= count_; ++p) {
      if (types_.block_starts.count(p)) {
        machine::Block block = blocks_.at(p);
        // The previous op falls through into this block start, so its block needs an explicit
        // jump, with the pending steps added first.
        if (!ended) {
          flush_steps();
          b_.jump(block, values_of(stack));
        }
        b_.switch_to_block(block);
        // From here on the operands are the block's parameters, since each incoming edge may bring
        // other values.
        stack.clear();
        const std::vector<uint8_t>& shape = *types_.stacks[p];
        const std::vector<machine::Value>& ps = b_.block_params(block);
        for (size_t i = 0; i < shape.size(); ++i) stack.push_back({ps[i], shape[i]});
        ended = false;
      } else if (ended) {
        // After a jump, ops up to the next block start are dead. They are skipped without counting
        // steps, and a recorded state here would contradict the pass.
        if (types_.stacks[p]) return false;  // reached but not a block start: impossible
        continue;
      }
      if (p == count_) {
        if (stack.empty()) return false;
        flush_steps();
        machine::Value allowance_at = params_[3];
        // The steps since the last self call leave the shared allowance on a normal return. No
        // test follows, so the word may end below zero, and the caller has to look at it.
        b_.store(b_.isub(b_.load(Type::I64, allowance_at, 8), b_.use_var(steps_)), allowance_at, 8);
        b_.ret({stack.back().value});
        ended = true;
        break;
      }
      if (!emit_op(p, stack, ended)) return false;
    }
    return true;
  }

 private:
  static std::vector<machine::Value> values_of(const std::vector<EntryStackItem>& stack) {
    std::vector<machine::Value> out;
    out.reserve(stack.size());
    for (const EntryStackItem& e : stack) out.push_back(e.value);
    return out;
  }

  bool pop(std::vector<EntryStackItem>& stack, EntryStackItem& out) {
    if (stack.empty()) return false;
    out = stack.back();
    stack.pop_back();
    return true;
  }

  // The steps of the ops emitted since the last flush, added to the frame's
  // step count: each op counts one, as in the function-body interpreter.
  void flush_steps() {
    // Adds a run of ops at once: three ops before a jump become one addition of 3. It must come
    // before each instruction that ends a block, or the steps would be charged on another path.
    if (pending_ == 0) return;
    b_.def_var(steps_, b_.iadd(b_.use_var(steps_), b_.iconst(Type::I64, static_cast<int64_t>(pending_))));
    pending_ = 0;
  }

  bool emit_op(size_t p, std::vector<EntryStackItem>& stack, bool& ended) {
    const JitOp& op = ops_[p];
    // Counted before the switch, so that an op which flushes in its own case, such as a jump or a
    // self call, includes itself.
    ++pending_;
    EntryStackItem x, y;
    switch (op.tag) {
      case JitOpTag::PushNum: stack.push_back({b_.f64const(op.num), kEntryNumber}); return true;
      case JitOpTag::PushBool: stack.push_back({b_.iconst(Type::I8, op.flag ? 1 : 0), kEntryBoolean}); return true;
      case JitOpTag::Bin: {
        // The right operand was pushed last and so is popped first; swapping the two would reverse
        // subtraction, division and the ordered comparisons.
        if (!pop(stack, y) || !pop(stack, x) || x.type != kEntryNumber || y.type != kEntryNumber) return false;
        LoweredBinop r = jit_lower_binop(b_, static_cast<BinOp>(op.flag), x.value, y.value, helpers_);
        stack.push_back({r.value, r.boolean ? kEntryBoolean : kEntryNumber});
        return true;
      }
      case JitOpTag::Neg:
        if (!pop(stack, x) || x.type != kEntryNumber) return false;
        // A true negation turns 0 into -0, which subtracting from 0 would not.
        stack.push_back({b_.fneg(x.value), kEntryNumber});
        return true;
      case JitOpTag::BitNot: {
        if (!pop(stack, x) || x.type != kEntryNumber) return false;
        // The operand goes through ToInt32 and back to a double: 5.0 becomes 5, its complement is
        // -6, and -6.0 is pushed.
        machine::Value i = jit_lower_to_int32(b_, helpers_.to_int32, x.value, true);
        stack.push_back({b_.fcvt_from_sint(b_.bnot(i)), kEntryNumber});
        return true;
      }
      case JitOpTag::Not:
        if (!pop(stack, x)) return false;
        if (x.type == kEntryBoolean) {
          // Booleans are 0 or 1 in an I8, so flipping the lowest bit negates them.
          stack.push_back({b_.bxor(x.value, b_.iconst(Type::I8, 1)), kEntryBoolean});
        } else if (x.type == kEntryNumber) {
          // 0, -0 and NaN are falsy.
          machine::Value zero = b_.fcmp(machine::FloatCC::Equal, x.value, b_.f64const(0.0));
          // A value is unordered with itself only when it is NaN. For 2.5 both tests give 0, so
          // the result is false; for NaN the second gives 1.
          machine::Value nan = b_.fcmp(machine::FloatCC::Unordered, x.value, x.value);
          stack.push_back({b_.bor(zero, nan), kEntryBoolean});
        } else {
          return false;
        }
        return true;
      case JitOpTag::JumpIfFalseInner: {
        if (stack.empty() || stack.back().type != kEntryBoolean || !blocks_.count(op.target)) return false;
        machine::Value cond = stack.back().value;
        // The condition stays on the stack; on each edge its value is known.
        std::vector<machine::Value> if_true = values_of(stack), if_false = if_true;
        // The top operand is replaced by a constant on each edge, so later code in either block
        // sees a known boolean.
        if_true.back() = b_.iconst(Type::I8, 1);
        if_false.back() = b_.iconst(Type::I8, 0);
        // Flushed before the branch so that both edges carry the steps taken so far, this op's
        // included.
        flush_steps();
        // If the next op is a block start already, the branch can go straight to it; setting ended
        // keeps emit() from adding a second jump.
        if (blocks_.count(p + 1)) {
          b_.brif(cond, blocks_.at(p + 1), if_true, blocks_.at(op.target), if_false);
          ended = true;
          return true;
        }
        // Otherwise a private block continues the fall-through. Its stack equals that of the
        // target, a block start the pass limited to numbers and booleans, so F64 and I8 cover each
        // entry. It stays out of blocks_, as no other jump leads to it.
        machine::Block next = b_.create_block();
        std::vector<EntryStackItem> carried;
        for (const EntryStackItem& e : stack)
          carried.push_back({b_.append_block_param(next, e.type == kEntryNumber ? Type::F64 : Type::I8), e.type});
        b_.brif(cond, next, if_true, blocks_.at(op.target), if_false);
        b_.switch_to_block(next);
        stack = std::move(carried);
        return true;
      }
      case JitOpTag::JumpInner:
        if (!blocks_.count(op.target)) return false;
        flush_steps();
        b_.jump(blocks_.at(op.target), values_of(stack));
        ended = true;
        return true;
      case JitOpTag::LoadArg:
        // Argument 2 is read at byte 16. There is no bounds test at run time: the pass has checked
        // the index against the parameter count, and the caller must supply that many doubles.
        stack.push_back({b_.load(Type::F64, params_[0], 8 * static_cast<int32_t>(op.a)), kEntryNumber});
        return true;
      case JitOpTag::LoadLocal:
        if (op.a >= shape_.locals) return false;
        stack.push_back({b_.use_var(vars_[op.a]), kEntryNumber});
        return true;
      case JitOpTag::StoreLocal:
        if (op.a >= shape_.locals || stack.empty() || stack.back().type != kEntryNumber) return false;
        b_.def_var(vars_[op.a], stack.back().value);
        return true;
      case JitOpTag::DeclareLocal:
        if (op.a >= shape_.locals || !pop(stack, x)) return false;
        // For an undefined value no code is emitted, which matches the pass leaving the slot's
        // type alone.
        if (x.type == kEntryNumber) b_.def_var(vars_[op.a], x.value);
        return true;
      // The zero only fills the entry; later ops go by the type byte and never compute with it.
      case JitOpTag::PushUndef: stack.push_back({b_.iconst(Type::I64, 0), kEntryUndefined}); return true;
      case JitOpTag::PopVal: return pop(stack, x);
      case JitOpTag::LoadUpvalue:
        if (shape_.self_index && *shape_.self_index == op.a) {
          // Also a filler: the call goes directly to self_, so the free vector's entry for the
          // function's own name is never read.
          stack.push_back({b_.iconst(Type::I64, 0), kEntrySelf});
        } else {
          stack.push_back({b_.load(Type::F64, params_[1], 8 * static_cast<int32_t>(op.a)), kEntryNumber});
        }
        return true;
      case JitOpTag::SelfCall: return emit_self_call(op.a, stack);
      case JitOpTag::Nop: return true;
      default: return false;
    }
  }

  // 8. The self call: arguments through a frame slot, then the step, depth,
  // budget and status guards around a direct call. The frame's steps so far
  // leave the step allowance (the budget's second word) first; an allowance
  // below zero bails out, where the function-body interpreter would refuse.
  bool emit_self_call(size_t n, std::vector<EntryStackItem>& stack) {
    if (stack.size() < n + 1) return false;
    // The copy keeps push order, so the first argument lands at byte 0 of the slot, where the
    // callee's LoadArg 0 reads it.
    std::vector<EntryStackItem> args(stack.end() - static_cast<ptrdiff_t>(n), stack.end());
    stack.resize(stack.size() - n);
    EntryStackItem callee;
    if (!pop(stack, callee) || callee.type != kEntrySelf) return false;
    // At least 8 bytes are reserved, so a call without arguments still has a slot whose address it
    // can pass.
    machine::StackSlot slot = b_.create_stack_slot(static_cast<uint32_t>(8 * std::max<size_t>(n, 1)));
    machine::Value at = b_.stack_addr(slot, 0);
    for (size_t i = 0; i < n; ++i) {
      if (args[i].type != kEntryNumber) return false;
      b_.store(args[i].value, at, 8 * static_cast<int32_t>(i));
    }
    flush_steps();
    machine::Value budget_at = params_[3];
    machine::Value allowance = b_.isub(b_.load(Type::I64, budget_at, 8), b_.use_var(steps_));
    b_.store(allowance, budget_at, 8);
    // These steps have just left the allowance, so the count restarts and they are not taken
    // twice. With 100 left and 7 steps run, 93 is stored; if the callee uses 20 and this frame 4
    // more, 69 remain on return.
    b_.def_var(steps_, b_.iconst(Type::I64, 0));
    machine::Block steps_ok = b_.create_block();
    // An allowance of exactly 0 goes on; only -1 and below bail out.
    b_.brif(b_.icmp(machine::IntCC::SignedLess, allowance, b_.iconst(Type::I64, 0)), exit_, {}, steps_ok, {});
    b_.switch_to_block(steps_ok);
    machine::Value depth = params_[2];
    machine::Block depth_ok = b_.create_block();
    // The test is on this frame's own depth: a frame at depth 199 may call, and the one at 200
    // runs but bails out if it tries to.
    b_.brif(b_.icmp(machine::IntCC::SignedGreaterEqual, depth, b_.iconst(Type::I64, kNativeMaxDepth)), exit_, {},
            depth_ok, {});
    b_.switch_to_block(depth_ok);
    machine::Value budget = b_.load(Type::I64, budget_at, 0);
    machine::Block budget_ok = b_.create_block();
    b_.brif(b_.icmp(machine::IntCC::SignedLessEqual, budget, b_.iconst(Type::I64, 0)), exit_, {}, budget_ok, {});
    b_.switch_to_block(budget_ok);
    // Stored before the call, because nested frames read the same word and must see this call as
    // spent. With 1 left the call goes ahead and the next one bails out.
    b_.store(b_.isub(budget, b_.iconst(Type::I64, 1)), budget_at, 0);
    machine::Value status_at = params_[4];
    std::optional<machine::Value> result =
        b_.call(self_, {at, params_[1], b_.iadd(depth, b_.iconst(Type::I64, 1)), budget_at, status_at});
    if (!result) return false;
    // The status has to be read before the result is used. If a nested frame bailed out, this one
    // leaves through its own exit block, and so on up to the first caller.
    machine::Value status = b_.load(Type::I32, status_at, 0);
    machine::Block went_on = b_.create_block();
    b_.brif(b_.icmp(machine::IntCC::Equal, status, b_.iconst(Type::I32, 0)), exit_, {}, went_on, {});
    b_.switch_to_block(went_on);
    stack.push_back({*result, kEntryNumber});
    return true;
  }

  machine::FunctionBuilder& b_;
  const JitOp* ops_;
  size_t count_;
  const EntryTypes& types_;
  const EntryShape& shape_;
  machine::FuncRef self_;
  BinopHelpers helpers_;
  machine::Block exit_;
  std::map<size_t, machine::Block> blocks_;
  // In the order of the signature: arguments, free values, depth, budget, status; the code indexes
  // them by these positions.
  std::vector<machine::Value> params_;
  std::vector<machine::Variable> vars_;
  // Counts, at run time, the steps not yet taken from the shared allowance.
  machine::Variable steps_;
  // Counts, while emitting, the ops whose steps are not yet in steps_.
  uint64_t pending_ = 0;
};

}  // namespace

// Answers without building any code, and ignores whether the native tiers are switched off.
bool jit_entry_type_pass(const JitOp* ops, size_t count, size_t params, const std::vector<std::string>& free_names,
                         std::string_view own_name) {
  EntryShape shape = entry_shape(ops, count, free_names, own_name);
  return run_type_pass(ops, count, params, free_names, shape, EntryCalls::SelfCallNeeded).has_value();
}

// Runs from cheap to costly: the flag and the type pass can refuse before any generator is set up.
// All failures come back as an empty optional, except a missing helper, which aborts.
std::optional<NativeEntry> jit_native_compile_entry(const JitOp* ops, size_t count, size_t params,
                                                    const std::vector<std::string>& free_names,
                                                    std::string_view own_name, EntryCalls calls) {
  // 1-4. The flag, the shape and the type pass.
  if (jit_native_disabled()) return std::nullopt;
  EntryShape shape = entry_shape(ops, count, free_names, own_name);
  std::optional<EntryTypes> types = run_type_pass(ops, count, params, free_names, shape, calls);
  if (!types) return std::nullopt;
  // 5. The module and the function.
  std::optional<NativeModule> native = jit_native_setup();
  if (!native) return std::nullopt;
  machine::Module& module = *native->module;
  // Must match NativeEntryFn word for word, since the cast further down checks nothing: four
  // addresses and the depth as I64, and a double as the result.
  machine::Signature sig{{Type::I64, Type::I64, Type::I64, Type::I64, Type::I64}, Type::F64};
  std::optional<machine::FuncRef> self = module.declare_function("ombrix_entry", sig);
  if (!self) {
    jit_native_report_failure("function declaration");
    return std::nullopt;
  }
  auto helper = [&](const char* name) {
    auto it = native->helpers.find(name);
    if (it == native->helpers.end()) std::abort();  // the set-up declares every row
    return it->second;
  };
  BinopHelpers helpers{helper("ombrix_to_int32"), helper("ombrix_to_uint32"), helper("ombrix_fmod"),
                       helper("ombrix_pow")};
  // 6-8. Blocks, variables and the ops.
  // 9. Definition and the executable mapping. An emission the type pass
  // should have excluded refuses quietly.
  const void* address = define_and_map_function(module, *self, [&](machine::FunctionBuilder& builder) {
    // The emitter borrows types and shape, which live in this function until the mapping is done.
    EntryEmitter emitter(builder, ops, count, *types, shape, *self, helpers);
    return emitter.emit();
  });
  if (!address) return std::nullopt;
  NativeEntry entry;
  entry.code = reinterpret_cast<NativeEntryFn>(const_cast<void*>(address));
  // The module moves into the record because it owns the pages that code points to; dropping it
  // here would leave the pointer dangling.
  entry.module = std::move(native->module);
  entry.params = params;
  entry.free_count = free_names.size();
  if (!entry.code) return std::nullopt;
  return entry;
}

}  // namespace js
