// The body of `ombrix_loop(regs, refs, lens, completion value out,
// completion state out, budget)`: the entry block reads the registers'
// values, element addresses, counts and object words; each jump target of
// the loop is a block whose parameters are the operand stack found there;
// the ops are emitted one after the other with guards that leave through the
// guard exit; the back edge commits the iteration (pending element and
// property stores, the Number registers, the completion) and counts one unit
// of budget. Status: the iterations committed when the exit test fails, -1
// when the budget runs out at the back edge, -2 at an inner loop's backward
// jump, -3 when a guard fails.
#include <cmath>
#include <map>

#include "js/buffers.h"
#include "jit_native_entry/native_entry.h"
#include "jit_native_loop/loop_lowering.h"

namespace js::loop_lowering {

namespace {

using machine::FloatCC;
using machine::IntCC;
using machine::Type;

// A word with all thirteen of these bits set is not a number to this code. A double can have them
// all set only if it is a NaN, so ordinary numbers pass guard_number_word unchanged.
constexpr int64_t kTagMask = 0x7ffc000000000000;
// Bit 50 is clear here, so masking with kTagMask gives 0x7ff8000000000000, which differs from the
// mask: a stored NaN still reads back as a number.
constexpr int64_t kCanonicalNaN = 0x7ff8000000000000;

// The machine type of a stack entry when it crosses into a block. It must agree with the values
// emit_op pushes: I8 constants for booleans, I64 for object words and for the zero placeholders of
// the other references.
Type type_of_slot(uint16_t code) {
  switch (code) {
    case SlotNumber:
    case SlotUnknown: return Type::F64;
    case SlotBoolean: return Type::I8;
    default: return Type::I64;
  }
}

// One operand stack entry at emission time. For array, string and function references `v` is just
// a zero constant and `reg` is what identifies the operand; for object entries `v` is the object
// word itself.
struct Entry {
  machine::Value v;
  uint16_t code = SlotNumber;
  uint16_t reg = 0;
};

// One pending store of a SetIndex site (index, value word) or a SetProp site
// (object word, value word).
struct PendingSlot {
  // The index in `ops` of the op that makes the store; slot_at finds the slot by it.
  size_t site = 0;
  // Known while emitting: the op was reached and `reg` or `name` is filled in. Whether the store
  // happened in the current iteration is a run-time matter, held in `flag`.
  bool emitted = false;
  uint16_t reg = 0;  // SetIndex: the array register
  uint16_t name = 0;  // SetProp: the name id
  // `key` holds the checked index or the object word, `value` the word to write. Both mean
  // something only while `flag` is 1.
  machine::Variable flag, key, value;
};

class LoopEmitter {
 public:
  LoopEmitter(machine::FunctionBuilder& b, const std::unordered_map<std::string, machine::FuncRef>& helpers,
              const std::vector<JitOp>& ops, const LoopFacts& facts, const KindInference& inf,
              const std::vector<std::string>& math_names, const std::vector<LoopCallTarget>& calls)
      : b_(b), helpers_(helpers), ops_(ops), facts_(facts), inf_(inf), math_names_(math_names), calls_(calls) {}

  // Walks the ops in order, keeping a compile-time stack that mirrors the operand stack. A false
  // result declines the loop; once emit_entry has begun, the builder then holds a partly built
  // function that must not be used.
  bool emit() {
    if (!helper("ombrix_to_int32", binops_.to_int32) || !helper("ombrix_to_uint32", binops_.to_uint32) ||
        !helper("ombrix_fmod", binops_.fmod) || !helper("ombrix_pow", binops_.pow) ||
        !helper("ombrix_ta_store", ta_store_) || !helper("ombrix_get_prop", get_prop_) ||
        !helper("ombrix_set_prop_ok", set_prop_ok_) || !helper("ombrix_set_prop", set_prop_))
      return false;
    if (!emit_entry()) return false;
    // Starts true because emit_entry has already jumped to the block of op 0, so no fall-through
    // jump is wanted there.
    bool ended = true;
    std::vector<Entry> stack;
    for (size_t p = 0; p < ops_.size(); ++p) {
      auto target = blocks_.find(p);
      if (target != blocks_.end()) {
        // Falling into a jump target is a jump like any other: the current stack is passed as the
        // block's arguments, bottom entry first.
        if (!ended) b_.jump(target->second, values_of(stack));
        b_.switch_to_block(target->second);
        stack.clear();
        // Past a join only the block's parameters are valid values, so the stack is rebuilt from
        // them. The slot codes and registers, which do not exist at run time, come from the
        // inference.
        const SlotStack& state = *inf_.entry_states[p];
        std::vector<machine::Value> params = b_.block_params(target->second);
        for (size_t i = 0; i < state.size(); ++i) stack.push_back({params[i], state[i].code, state[i].reg});
        ended = false;
      } else if (ended) {
        if (!inf_.entry_states[p]) continue;  // unreachable
        // The op is reachable by the inference but no block starts here, so there is nowhere to
        // emit it.
        return false;
      }
      if (!emit_op(p, stack, ended)) return false;
    }
    // The last op has to end its block, by a jump or the back edge; otherwise control would run
    // off the end.
    if (!ended) return false;
    emit_exits();
    return true;
  }

 private:
  bool helper(const char* name, machine::FuncRef& out) {
    auto it = helpers_.find(name);
    if (it == helpers_.end()) return false;
    out = it->second;
    return true;
  }

  static std::vector<machine::Value> values_of(const std::vector<Entry>& stack) {
    std::vector<machine::Value> out;
    out.reserve(stack.size());
    for (const Entry& e : stack) out.push_back(e.v);
    return out;
  }

  // ---- frame ----

  bool emit_entry() {
    // Registers are numbered from 0 to n - 1, and all the per-register tables below have this
    // length, whatever the kind of each register.
    const size_t n = inf_.kinds.size();
    std::vector<machine::Value> params = b_.block_params(b_.entry_block());
    if (params.size() != 6) return false;
    regs_ = params[0];
    machine::Value refs = params[1], lens = params[2];
    completion_out_ = params[3];
    state_out_ = params[4];
    number_vars_.resize(n);
    element_address_.resize(n);
    element_count_.resize(n);
    object_word_.resize(n);
    for (size_t r = 0; r < n; ++r) {
      const uint8_t k = inf_.kinds[r];
      // Every register takes 8 bytes in each of the three input arrays, so register 3 is at byte
      // 24.
      const auto at = static_cast<int32_t>(8 * r);
      if (k == kRegNumber) {
        number_vars_[r] = b_.declare_var(Type::F64);
        b_.def_var(number_vars_[r], b_.load(Type::F64, regs_, at));
      } else if (is_typed_array_kind(k) || k == kRegArray || k == kRegString) {
        // Address and count are read once, before the loop, and nothing reloads them. The emitted
        // code therefore relies on the elements neither moving nor changing in number while it
        // runs.
        element_address_[r] = b_.load(Type::I64, refs, at);
        element_count_[r] = b_.load(Type::I64, lens, at);
      } else if (k == kRegObject) {
        object_word_[r] = b_.load(Type::I64, refs, at);
      }
    }
    iterations_ = b_.declare_var(Type::I64);
    b_.def_var(iterations_, b_.iconst(Type::I64, 0));
    budget_ = b_.declare_var(Type::I64);
    b_.def_var(budget_, params[5]);
    completion_ = b_.declare_var(Type::F64);
    b_.def_var(completion_, b_.f64const(0.0));
    // 0 means the loop has not touched the completion, 1 that PopCompletion set a value, 2 that
    // ClearCompletion ran last.
    completion_state_ = b_.declare_var(Type::I32);
    b_.def_var(completion_state_, b_.iconst(Type::I32, 0));
    auto make_slots = [&](const std::vector<size_t>& sites, std::vector<PendingSlot>& slots) {
      for (size_t site : sites) {
        PendingSlot s;
        s.site = site;
        s.flag = b_.declare_var(Type::I8);
        s.key = b_.declare_var(Type::I64);
        s.value = b_.declare_var(Type::I64);
        // Each variable gets a value in the entry block, so reading it at the back edge is defined
        // even on paths that skipped the store; the zero flag marks that nothing is pending.
        b_.def_var(s.flag, b_.iconst(Type::I8, 0));
        b_.def_var(s.key, b_.iconst(Type::I64, 0));
        b_.def_var(s.value, b_.iconst(Type::I64, 0));
        slots.push_back(s);
      }
    };
    make_slots(facts_.set_index_sites, index_slots_);
    make_slots(facts_.set_prop_sites, prop_slots_);
    normal_exit_ = b_.create_block();
    back_budget_exit_ = b_.create_block();
    inner_budget_exit_ = b_.create_block();
    guard_exit_ = b_.create_block();
    // All target blocks exist before any op is emitted, so forward jumps can name them. Parameters
    // are appended in stack order, bottom first, matching values_of.
    for (uint64_t t : facts_.jump_targets) {
      machine::Block block = b_.create_block();
      for (const Slot& s : *inf_.entry_states[t]) b_.append_block_param(block, type_of_slot(s.code));
      blocks_.emplace(t, block);
    }
    // No arguments are passed here or at the back edge, so the operand stack must be empty on
    // entry to op 0.
    b_.jump(blocks_.at(0), {});
    return true;
  }

  // None of these exits writes anything back. Whatever the unfinished iteration put in variables
  // is dropped, and memory keeps what the last emit_commit stored.
  void emit_exits() {
    b_.switch_to_block(normal_exit_);
    b_.ret({b_.use_var(iterations_)});
    b_.switch_to_block(back_budget_exit_);
    b_.ret({b_.iconst(Type::I64, -1)});
    b_.switch_to_block(inner_budget_exit_);
    b_.ret({b_.iconst(Type::I64, -2)});
    b_.switch_to_block(guard_exit_);
    b_.ret({b_.iconst(Type::I64, -3)});
  }

  // Leaves through the guard exit when `fails` holds.
  void guard_fails_if(machine::Value fails) {
    machine::Block ok = b_.create_block();
    b_.brif(fails, guard_exit_, {}, ok, {});
    b_.switch_to_block(ok);
  }

  // The iteration commit at the back edge, then the budget.
  void emit_commit() {
    for (const PendingSlot& s : index_slots_) {
      // A site in unreachable code was never emitted, so its `reg` is still the default 0 and must
      // not be used.
      if (!s.emitted) continue;
      machine::Block store = b_.create_block(), next = b_.create_block();
      // The site may sit on a branch this iteration did not take, hence the run-time test.
      b_.brif(b_.use_var(s.flag), store, {}, next, {});
      b_.switch_to_block(store);
      const uint8_t k = inf_.kinds[s.reg];
      machine::Value index = b_.use_var(s.key);
      if (k == kRegArray) {
        // The index was checked against the count in emit_set_index. Words are 8 bytes wide, so
        // index 5 is stored at byte 40.
        machine::Value at = b_.iadd(element_address_[s.reg], b_.ishl(index, b_.iconst(Type::I64, 3)));
        b_.store(b_.use_var(s.value), at, 0);
      } else {
        // The slot carries raw float bits for typed arrays; the helper is given the kind along
        // with the float.
        b_.call(ta_store_, {element_address_[s.reg], b_.iconst(Type::I32, k), index,
                            b_.bitcast(Type::F64, b_.use_var(s.value))});
      }
      b_.jump(next, {});
      b_.switch_to_block(next);
    }
    // Without this reset, an iteration that skips the site would repeat the store of an earlier
    // one.
    for (const PendingSlot& s : index_slots_) b_.def_var(s.flag, b_.iconst(Type::I8, 0));
    for (const PendingSlot& s : prop_slots_) {
      if (!s.emitted) continue;
      machine::Block store = b_.create_block(), next = b_.create_block();
      b_.brif(b_.use_var(s.flag), store, {}, next, {});
      b_.switch_to_block(store);
      b_.call(set_prop_, {b_.use_var(s.key), b_.iconst(Type::I32, s.name), b_.use_var(s.value)});
      b_.jump(next, {});
      b_.switch_to_block(next);
    }
    for (const PendingSlot& s : prop_slots_) b_.def_var(s.flag, b_.iconst(Type::I8, 0));
    // Number registers live in variables during the iteration, and this is the only place that
    // writes them to memory, so a reader of `regs` sees the state after the last whole iteration.
    for (size_t r = 0; r < inf_.kinds.size(); ++r)
      if (inf_.kinds[r] == kRegNumber) b_.store(b_.use_var(number_vars_[r]), regs_, static_cast<int32_t>(8 * r));
    b_.store(b_.use_var(completion_), completion_out_, 0);
    b_.store(b_.use_var(completion_state_), state_out_, 0);
    b_.def_var(iterations_, b_.iadd(b_.use_var(iterations_), b_.iconst(Type::I64, 1)));
    // The budget is tested after the commit: starting from 3 it goes 2, 1, 0 and leaves once the
    // third iteration is stored. A budget of 1 or less still allows one iteration.
    machine::Value left = b_.isub(b_.use_var(budget_), b_.iconst(Type::I64, 1));
    b_.def_var(budget_, left);
    b_.brif(b_.icmp(IntCC::SignedLessEqual, left, b_.iconst(Type::I64, 0)), back_budget_exit_, {}, blocks_.at(0), {});
  }

  // ---- values ----

  machine::Value number_bits(machine::Value v) { return b_.bitcast(Type::I64, v); }
  // A float as the Value word a store writes: any NaN becomes the canonical one.
  machine::Value canonical_word(machine::Value v) {
    machine::Value nan = b_.fcmp(FloatCC::Unordered, v, v);
    return b_.select(nan, b_.iconst(Type::I64, kCanonicalNaN), number_bits(v));
  }
  // The element index of a float, guarded to be a whole number in [0, count).
  machine::Value checked_index(machine::Value x, machine::Value count) {
    machine::Value i = b_.fcvt_to_sint_sat(Type::I64, x);
    guard_fails_if(b_.fcmp(FloatCC::NotEqual, x, b_.fcvt_from_sint(i)));
    // The comparison is unsigned, so -1 turns into a huge value and fails along with indices at or
    // past the count. A float too large for 64 bits saturates and is caught by one of the two
    // guards.
    guard_fails_if(b_.icmp(IntCC::UnsignedGreaterEqual, i, count));
    return i;
  }
  // Leaves the loop unless the word is a plain float. The sign bit is outside the mask, so it does
  // not affect the outcome.
  void guard_number_word(machine::Value w) {
    machine::Value tag = b_.iconst(Type::I64, kTagMask);
    guard_fails_if(b_.icmp(IntCC::Equal, b_.band(w, tag), tag));
  }
  // Reads one element and widens it to F64. The caller has already checked the index and turned
  // away kinds 9 and 10, which would otherwise fall into the F64 default.
  machine::Value typed_element(uint8_t kind, machine::Value address) {
    using N = machine::FunctionBuilder::Narrow;
    switch (kind) {
      case 0:
      case 2: return b_.fcvt_from_uint(b_.load_narrow(N::U8, address, 0));
      case 1: return b_.fcvt_from_sint(b_.load_narrow(N::S8, address, 0));
      case 3: return b_.fcvt_from_uint(b_.load_narrow(N::U16, address, 0));
      case 4: return b_.fcvt_from_sint(b_.load_narrow(N::S16, address, 0));
      // Same 32-bit load as the next case, different conversion: all bits set reads as 4294967295
      // here and as -1 for kind 6.
      case 5: return b_.fcvt_from_uint(b_.load(Type::I32, address, 0));
      case 6: return b_.fcvt_from_sint(b_.load(Type::I32, address, 0));
      case 7: return b_.load_narrow(N::F32, address, 0);
      default: return b_.load(Type::F64, address, 0);
    }
  }
  // `shift` is the base-2 logarithm of the element size: index 3 with shift 2 is 12 bytes in.
  machine::Value element_address(uint16_t r, machine::Value i, uint8_t shift) {
    if (shift == 0) return b_.iadd(element_address_[r], i);
    return b_.iadd(element_address_[r], b_.ishl(i, b_.iconst(Type::I64, shift)));
  }
  // One 8-byte stack slot serves all property reads, as each result is loaded right after its
  // call. The address is computed anew each time, since a value made on one branch could not be
  // used on another.
  machine::Value get_prop_slot() {
    if (!prop_slot_) prop_slot_ = b_.create_stack_slot(8);
    return b_.stack_addr(*prop_slot_, 0);
  }
  // A numeric own property of the object word `o`, guarded to exist.
  machine::Value read_property(machine::Value o, uint16_t id) {
    machine::Value at = get_prop_slot();
    std::optional<machine::Value> found = b_.call(get_prop_, {o, b_.iconst(Type::I32, id), at});
    if (!found) return b_.f64const(0);
    guard_fails_if(b_.icmp(IntCC::Equal, *found, b_.iconst(Type::I32, 0)));
    return b_.load(Type::F64, at, 0);
  }
  // Comparing with 0.0 also catches -0; the unordered test adds NaN.
  machine::Value falsy_number(machine::Value x) {
    return b_.bor(b_.fcmp(FloatCC::Equal, x, b_.f64const(0.0)), b_.fcmp(FloatCC::Unordered, x, x));
  }

  // ---- ops ----

  bool emit_op(size_t p, std::vector<Entry>& stack, bool& ended) {
    const JitOp& op = ops_[p];
    Entry x, y, z;
    auto pop = [&](Entry& out) {
      if (stack.empty()) return false;
      out = stack.back();
      stack.pop_back();
      return true;
    };
    auto number = [&](machine::Value v) { stack.push_back({v, SlotNumber, 0}); };
    switch (op.tag) {
      case JitOpTag::PushNum: number(b_.f64const(op.num)); return true;
      case JitOpTag::PushBool: stack.push_back({b_.iconst(Type::I8, op.flag ? 1 : 0), SlotBoolean, 0}); return true;
      case JitOpTag::LoadReg: {
        // Reference kinds push a zero placeholder plus the register number; later ops use the
        // number to find the address and count loaded at entry.
        const uint8_t k = inf_.kinds[op.a];
        if (k == kRegNumber) number(b_.use_var(number_vars_[op.a]));
        else if (k == kRegObject) stack.push_back({object_word_[op.a], SlotObjectRef, op.a});
        else if (k == kRegFunction) stack.push_back({b_.iconst(Type::I64, 0), SlotFunctionRef, op.a});
        else if (k == kRegString) stack.push_back({b_.iconst(Type::I64, 0), SlotStringRef, op.a});
        else if (k == kRegArray || is_typed_array_kind(k)) stack.push_back({b_.iconst(Type::I64, 0), SlotArrayRef, op.a});
        else return false;  // a register of no kind has no variable
        return true;
      }
      // Assignment leaves its value on the stack, unlike the declaring ops below, which pop it.
      // Only the variable changes; memory follows at the commit.
      case JitOpTag::StoreReg:
        if (stack.empty() || stack.back().code != SlotNumber || inf_.kinds[op.a] != kRegNumber) return false;
        b_.def_var(number_vars_[op.a], stack.back().v);
        return true;
      case JitOpTag::DeclareReg:
      case JitOpTag::DeclareLetReg:
        if (!pop(x) || x.code != SlotNumber || inf_.kinds[op.a] != kRegNumber) return false;
        b_.def_var(number_vars_[op.a], x.v);
        return true;
      case JitOpTag::Bin: {
        // The right operand is on top, so `y` comes off first; swapping the pops would turn 5 - 3
        // into 3 - 5.
        if (!pop(y) || !pop(x) || x.code != SlotNumber || y.code != SlotNumber) return false;
        LoweredBinop r = jit_lower_binop(b_, static_cast<BinOp>(op.flag), x.v, y.v, binops_);
        stack.push_back({r.value, r.boolean ? SlotBoolean : SlotNumber, 0});
        return true;
      }
      case JitOpTag::Neg:
        if (!pop(x) || x.code != SlotNumber) return false;
        number(b_.fneg(x.v));
        return true;
      case JitOpTag::BitNot:
        if (!pop(x) || x.code != SlotNumber) return false;
        // The integer is complemented and converted back as signed: 5 gives -6.
        number(b_.fcvt_from_sint(b_.bnot(jit_lower_to_int32(b_, binops_.to_int32, x.v, true))));
        return true;
      case JitOpTag::Not:
        if (!pop(x)) return false;
        // A number needs the falsy test, while a boolean is 0 or 1 and is flipped by its low bit.
        if (x.code == SlotNumber) stack.push_back({falsy_number(x.v), SlotBoolean, 0});
        else if (x.code == SlotBoolean) stack.push_back({b_.bxor(x.v, b_.iconst(Type::I8, 1)), SlotBoolean, 0});
        else return false;
        return true;
      case JitOpTag::ToNumeric:
        // A number is its own numeric value; the update modes add or take one.
        if (!pop(x) || x.code != SlotNumber) return false;
        if (op.flag == kIncrement) number(b_.fadd(x.v, b_.f64const(1.0)));
        else if (op.flag == kDecrement) number(b_.fsub(x.v, b_.f64const(1.0)));
        else number(x.v);
        return true;
      case JitOpTag::Pop: return pop(x);
      case JitOpTag::Dup:
        if (stack.empty()) return false;
        stack.push_back(stack.back());
        return true;
      case JitOpTag::Dup2:
        if (stack.size() < 2) return false;
        stack.push_back(stack[stack.size() - 2]);
        stack.push_back(stack[stack.size() - 2]);
        return true;
      case JitOpTag::Swap: return jit_swap_entries(stack, op.a);
      case JitOpTag::PopCompletion:
        if (!pop(x) || x.code != SlotNumber) return false;
        // The value and state stay in variables until the back edge, so an iteration that leaves
        // early does not alter the reported completion.
        b_.def_var(completion_, x.v);
        b_.def_var(completion_state_, b_.iconst(Type::I32, 1));
        return true;
      case JitOpTag::ClearCompletion: b_.def_var(completion_state_, b_.iconst(Type::I32, 2)); return true;
      case JitOpTag::Nop: return true;
      case JitOpTag::ArrayLen:
        if (!pop(x) || (x.code != SlotArrayRef && x.code != SlotStringRef)) return false;
        // Uses the count loaded at entry, for arrays and strings alike.
        number(b_.fcvt_from_sint(element_count_[x.reg]));
        return true;
      case JitOpTag::GetIndex: return emit_get_index(p, stack);
      case JitOpTag::SetIndex: return emit_set_index(p, stack);
      case JitOpTag::GetProp:
        if (!pop(x) || (x.code != SlotElementObject && x.code != SlotObjectRef) || op.a >= facts_.names.size())
          return false;
        number(read_property(x.v, op.a));
        return true;
      case JitOpTag::SetProp: return emit_set_prop(p, stack);
      case JitOpTag::StrCharCodeAt: {
        if (!pop(y) || !pop(x) || x.code != SlotStringRef || y.code != SlotNumber) return false;
        // ToIntegerOrInfinity of the position (NaN reads 0, fractions
        // truncate); a position outside [0, count) gives NaN.
        machine::Value i = b_.fcvt_to_sint_sat(Type::I64, y.v);
        // The unsigned comparison covers both ends at once: -1 becomes huge and is out of range,
        // while -0.5 truncates to 0 and reads the first unit.
        machine::Value in_range = b_.icmp(IntCC::UnsignedLess, i, element_count_[x.reg]);
        machine::Value j = b_.select(in_range, i, b_.iconst(Type::I64, 0));
        // String units are read as 32-bit words, hence the shift of 2.
        machine::Value code = b_.fcvt_from_uint(b_.load(Type::I32, element_address(x.reg, j, 2), 0));
        number(b_.select(in_range, code, b_.f64const(std::nan(""))));
        return true;
      }
      case JitOpTag::MathCall: return emit_math_call(op, stack);
      case JitOpTag::CallInline:
      case JitOpTag::CallInlineRecv: return emit_inline_call(op, stack);
      case JitOpTag::JumpIfFalseExit:
      case JitOpTag::JumpIfFalseInner: {
        if (stack.empty() || stack.back().code != SlotBoolean) return false;
        machine::Value c = stack.back().v;
        // The condition stays on the stack; on each edge its value is known.
        std::vector<machine::Value> if_false = values_of(stack);
        if_false.back() = b_.iconst(Type::I8, 0);
        machine::Block on_false = normal_exit_;
        if (op.tag == JitOpTag::JumpIfFalseInner) {
          auto t = blocks_.find(op.target);
          if (t == blocks_.end()) return false;
          on_false = t->second;
        } else {
          // The normal exit block has no parameters, so nothing may be passed to it.
          if_false.clear();
        }
        stack.back().v = b_.iconst(Type::I8, 1);
        auto next = blocks_.find(p + 1);
        // When the next op starts a block of its own, the true edge goes straight there with the
        // stack as arguments, and emit() rebuilds the stack from that block's parameters.
        if (next != blocks_.end()) {
          b_.brif(c, next->second, values_of(stack), on_false, if_false);
          ended = true;
          return true;
        }
        // The true edge goes on in a block of its own, which only this
        // branch reaches: the stack's values stay valid there.
        machine::Block go_on = b_.create_block();
        b_.brif(c, go_on, {}, on_false, if_false);
        b_.switch_to_block(go_on);
        return true;
      }
      case JitOpTag::JumpInner: {
        auto t = blocks_.find(op.target);
        if (t == blocks_.end()) return false;
        ended = true;
        // Forward jumps are free. A backward one starts another round of an inner loop and costs
        // one unit of the same budget the back edge uses, so inner loops cannot run without limit.
        if (op.target > p) {
          b_.jump(t->second, values_of(stack));
          return true;
        }
        machine::Value left = b_.isub(b_.use_var(budget_), b_.iconst(Type::I64, 1));
        b_.def_var(budget_, left);
        // Leaving here is in mid-iteration, with nothing committed since the last back edge; that
        // is why it has a status apart from the back edge's.
        b_.brif(b_.icmp(IntCC::SignedLessEqual, left, b_.iconst(Type::I64, 0)), inner_budget_exit_, {}, t->second,
                values_of(stack));
        return true;
      }
      case JitOpTag::Back:
        // Op 0's block is entered without arguments, so leftover entries would have nowhere to go.
        if (!stack.empty()) return false;
        emit_commit();
        ended = true;
        return true;
      default: return false;
    }
  }

  bool emit_get_index(size_t p, std::vector<Entry>& stack) {
    if (stack.size() < 2) return false;
    Entry index = stack.back();
    stack.pop_back();
    Entry array = stack.back();
    stack.pop_back();
    if (index.code != SlotNumber || array.code != SlotArrayRef) return false;
    const uint16_t r = array.reg;
    // A read after a pending store to the same array would not see it.
    if (inf_.set_index_targets[r] && set_index_emitted_ > 0) return false;
    const uint8_t k = inf_.kinds[r];
    if (k == 9 || k == 10) return false;
    machine::Value i = checked_index(index.v, element_count_[r]);
    if (k == kRegArray) {
      machine::Value w = b_.load(Type::I64, element_address(r, i, 3), 0);
      // For reads marked in the facts the word is pushed as loaded, without the number guard, for
      // the property ops to use as an object word.
      if (facts_.element_objects[p]) {
        stack.push_back({w, SlotElementObject, 0});
        return true;
      }
      guard_number_word(w);
      stack.push_back({b_.bitcast(Type::F64, w), SlotNumber, 0});
      return true;
    }
    // The table turns the kind into the shift for its element size.
    stack.push_back({typed_element(k, element_address(r, i, kTypedArrayShift[k])), SlotNumber, 0});
    return true;
  }

  // Returns null when the facts did not list the op as a store site. The pointer stays valid
  // because the slot vectors stop growing after emit_entry.
  PendingSlot* slot_at(std::vector<PendingSlot>& slots, size_t site) {
    for (PendingSlot& s : slots)
      if (s.site == site) return &s;
    return nullptr;
  }

  // Checks the store now and only records it; emit_commit performs it. Both guards belong here
  // because they may still abandon the iteration, whereas the commit may not.
  bool emit_set_index(size_t p, std::vector<Entry>& stack) {
    if (stack.size() < 3) return false;
    Entry v = stack.back();
    stack.pop_back();
    Entry index = stack.back();
    stack.pop_back();
    Entry array = stack.back();
    stack.pop_back();
    if (v.code != SlotNumber || index.code != SlotNumber || array.code != SlotArrayRef) return false;
    const uint16_t r = array.reg;
    const uint8_t k = inf_.kinds[r];
    if (k == 9 || k == 10) return false;
    PendingSlot* slot = slot_at(index_slots_, p);
    if (!slot) return false;
    machine::Value i = checked_index(index.v, element_count_[r]);
    machine::Value word;
    if (k == kRegArray) {
      // Only a number is overwritten in place: its word holds no reference.
      guard_number_word(b_.load(Type::I64, element_address(r, i, 3), 0));
      word = canonical_word(v.v);
    } else {
      // Typed elements are not Value words, so the bits are kept as they are and turned back into
      // the same float for the helper.
      word = number_bits(v.v);
    }
    // These assignments are run-time ones and take effect only on paths that reach the op, while
    // `emitted` and `reg` below are set once during emission.
    b_.def_var(slot->flag, b_.iconst(Type::I8, 1));
    b_.def_var(slot->key, i);
    b_.def_var(slot->value, word);
    slot->emitted = true;
    slot->reg = r;
    ++set_index_emitted_;
    // An assignment is an expression, so the assigned number goes back on the stack.
    stack.push_back(v);
    return true;
  }

  // Records a property store in the same two-step way as emit_set_index, with the object word as
  // the key.
  bool emit_set_prop(size_t p, std::vector<Entry>& stack) {
    if (stack.size() < 2) return false;
    Entry v = stack.back();
    stack.pop_back();
    Entry o = stack.back();
    stack.pop_back();
    const uint16_t id = ops_[p].a;
    if (v.code != SlotNumber || (o.code != SlotElementObject && o.code != SlotObjectRef) || id >= facts_.names.size())
      return false;
    PendingSlot* slot = slot_at(prop_slots_, p);
    if (!slot) return false;
    machine::Value word = canonical_word(v.v);
    // Asks in advance whether the store can be done. emit_commit calls set_prop without looking at
    // a result, so a refusal has to show up here, where the guard exit is still possible.
    std::optional<machine::Value> ok = b_.call(set_prop_ok_, {o.v, b_.iconst(Type::I32, id)});
    if (!ok) return false;
    guard_fails_if(b_.icmp(IntCC::Equal, *ok, b_.iconst(Type::I32, 0)));
    b_.def_var(slot->flag, b_.iconst(Type::I8, 1));
    b_.def_var(slot->key, o.v);
    b_.def_var(slot->value, word);
    slot->emitted = true;
    slot->name = id;
    stack.push_back(v);
    return true;
  }

  // Lowers a Math function to an instruction or a helper call, as jit_math_lowering chooses. Every
  // argument must already be a Number; no coercion is emitted.
  bool emit_math_call(const JitOp& op, std::vector<Entry>& stack) {
    if (op.a >= math_names_.size() || stack.size() < op.b) return false;
    MathLowering how = jit_math_lowering(math_names_[op.a], op.b);
    for (size_t i = stack.size() - op.b; i < stack.size(); ++i)
      if (stack[i].code != SlotNumber) return false;
    machine::Value result;
    if (how.kind == MathLowering::Inline) {
      machine::Value x = stack.back().v;
      stack.pop_back();
      if (how.name == "abs") result = b_.fabs(x);
      else if (how.name == "ceil") result = b_.ceil(x);
      else if (how.name == "floor") result = b_.floor(x);
      else if (how.name == "sqrt") result = b_.sqrt(x);
      else result = b_.trunc(x);
    } else if (how.kind == MathLowering::Helper1 || how.kind == MathLowering::Helper2) {
      auto f = helpers_.find(std::string(how.name));
      if (f == helpers_.end()) return false;
      std::vector<machine::Value> args;
      if (how.kind == MathLowering::Helper2) {
        // The second argument is on top of the stack; the pair is passed in source order.
        machine::Value second = stack.back().v;
        stack.pop_back();
        args = {stack.back().v, second};
      } else {
        args = {stack.back().v};
      }
      stack.pop_back();
      std::optional<machine::Value> r = b_.call(f->second, args);
      if (!r) return false;
      result = *r;
    } else {
      return false;
    }
    stack.push_back({result, SlotNumber, 0});
    return true;
  }

  // A numeric callee's body in place of the call, over a stack and locals
  // of its own.
  bool emit_inline_call(const JitOp& op, std::vector<Entry>& stack) {
    const bool recv = op.tag == JitOpTag::CallInlineRecv;
    const size_t argc = recv ? op.c : op.b;
    if (op.a >= calls_.size() || !calls_[op.a].body || stack.size() < argc + 1) return false;
    const JitFunction& body = *calls_[op.a].body;
    // The callee or receiver lies beneath its arguments. They are copied before the stack shrinks,
    // in call order, so args[0] is the first argument.
    std::vector<Entry> args(stack.end() - static_cast<ptrdiff_t>(argc), stack.end());
    stack.resize(stack.size() - argc);
    Entry callee = stack.back();
    stack.pop_back();
    if (recv ? callee.code != SlotObjectRef : callee.code != SlotFunctionRef) return false;
    for (const Entry& a : args)
      if (a.code != SlotNumber) return false;
    // Kinds are tracked only while emitting. An undefined entry has no machine value, so only ops
    // that never read `v` may take one.
    enum : uint8_t { kNum, kBool, kUndef };
    struct Own {
      machine::Value v;
      uint8_t kind = kUndef;
    };
    // Locals start out undefined, which is the default kind of Own.
    std::vector<Own> s, locals(body.locals);
    // Arguments past the parameter count are ignored and missing ones read as undefined: with one
    // argument and two parameters, index 0 is readable and index 1 gives undefined.
    const size_t readable = std::min(argc, calls_[op.a].params);
    auto pop = [&](Own& out) {
      if (s.empty()) return false;
      out = s.back();
      s.pop_back();
      return true;
    };
    for (const JitOp& c : body.ops) {
      Own x, y;
      switch (c.tag) {
        case JitOpTag::PushNum: s.push_back({b_.f64const(c.num), kNum}); break;
        case JitOpTag::PushBool: s.push_back({b_.iconst(Type::I8, c.flag ? 1 : 0), kBool}); break;
        case JitOpTag::Bin: {
          if (!pop(y) || !pop(x) || x.kind != kNum || y.kind != kNum) return false;
          LoweredBinop r = jit_lower_binop(b_, static_cast<BinOp>(c.flag), x.v, y.v, binops_);
          s.push_back({r.value, r.boolean ? kBool : kNum});
          break;
        }
        case JitOpTag::Neg:
          if (!pop(x) || x.kind != kNum) return false;
          s.push_back({b_.fneg(x.v), kNum});
          break;
        case JitOpTag::BitNot:
          if (!pop(x) || x.kind != kNum) return false;
          s.push_back({b_.fcvt_from_sint(b_.bnot(jit_lower_to_int32(b_, binops_.to_int32, x.v, true))), kNum});
          break;
        case JitOpTag::ToNumeric:
          if (!pop(x) || x.kind != kNum) return false;
          if (c.flag == kIncrement) x.v = b_.fadd(x.v, b_.f64const(1.0));
          else if (c.flag == kDecrement) x.v = b_.fsub(x.v, b_.f64const(1.0));
          s.push_back(x);
          break;
        case JitOpTag::Not:
          if (!pop(x)) return false;
          // `!undefined` is true, known without any run-time test.
          if (x.kind == kUndef) s.push_back({b_.iconst(Type::I8, 1), kBool});
          else if (x.kind == kBool) s.push_back({b_.bxor(x.v, b_.iconst(Type::I8, 1)), kBool});
          else s.push_back({falsy_number(x.v), kBool});
          break;
        case JitOpTag::LoadArg:
          if (c.a < readable) s.push_back({args[c.a].v, kNum});
          else s.push_back({{}, kUndef});
          break;
        case JitOpTag::LoadLocal:
          if (c.a >= locals.size()) return false;
          s.push_back(locals[c.a]);
          break;
        case JitOpTag::StoreLocal:
          if (c.a >= locals.size() || s.empty()) return false;
          locals[c.a] = s.back();
          break;
        case JitOpTag::DeclareLocal:
          if (c.a >= locals.size() || !pop(x)) return false;
          locals[c.a] = x;
          break;
        case JitOpTag::PushUndef: s.push_back({{}, kUndef}); break;
        case JitOpTag::PopVal:
          if (!pop(x)) return false;
          break;
        // Reads a property of the receiver, whose word is in `callee`. A missing property leaves
        // the whole loop through the guard exit; the accepted body ops store nothing outside the
        // body's own stack and locals, so nothing needs undoing.
        case JitOpTag::LoadThisProp: {
          if (!recv || op.a >= facts_.this_prop_ids.size() || c.a >= facts_.this_prop_ids[op.a].size()) return false;
          s.push_back({read_property(callee.v, facts_.this_prop_ids[op.a][c.a]), kNum});
          break;
        }
        case JitOpTag::Nop: break;
        default: return false;
      }
    }
    Own result;
    // Only a number may come back to the caller's stack; a body ending in a boolean or undefined
    // declines the loop.
    if (!pop(result) || result.kind != kNum) return false;
    stack.push_back({result.v, SlotNumber, 0});
    return true;
  }

  // The inputs are held by reference and have to outlive the emitter.
  machine::FunctionBuilder& b_;
  const std::unordered_map<std::string, machine::FuncRef>& helpers_;
  const std::vector<JitOp>& ops_;
  const LoopFacts& facts_;
  const KindInference& inf_;
  const std::vector<std::string>& math_names_;
  const std::vector<LoopCallTarget>& calls_;
  BinopHelpers binops_{};
  machine::FuncRef ta_store_, get_prop_, set_prop_ok_, set_prop_;
  machine::Value regs_, completion_out_, state_out_;
  std::vector<machine::Variable> number_vars_;
  // Indexed by register, and filled in only for registers of the matching kind; other entries stay
  // default and must not be used.
  std::vector<machine::Value> element_address_, element_count_, object_word_;
  machine::Variable iterations_, budget_, completion_, completion_state_;
  std::vector<PendingSlot> index_slots_, prop_slots_;
  machine::Block normal_exit_, back_budget_exit_, inner_budget_exit_, guard_exit_;
  // From op index to the block that begins there. Ops without an entry are reached only from the
  // op before them.
  std::map<uint64_t, machine::Block> blocks_;
  std::optional<machine::StackSlot> prop_slot_;
  // Counts SetIndex ops emitted so far, for the read check in emit_get_index.
  size_t set_index_emitted_ = 0;
};

}  // namespace

// Builds a fresh emitter for each function, since its tables and blocks belong to one builder. On
// false the caller must discard what the builder holds.
bool emit_loop_function(machine::FunctionBuilder& builder, const std::unordered_map<std::string, machine::FuncRef>& helpers,
                        const std::vector<JitOp>& ops, const LoopFacts& facts, const KindInference& inference,
                        const std::vector<std::string>& math_names, const std::vector<LoopCallTarget>& calls) {
  LoopEmitter emitter(builder, helpers, ops, facts, inference, math_names, calls);
  return emitter.emit();
}

}  // namespace js::loop_lowering
