// The register-kind inference of the loop lowering: an abstract run of the
// loop's ops over slot types, in sweeps until no register kind changes. A
// kind only ever moves from unknown to a known one, so the sweeps end; a
// request that conflicts with a kind fixed earlier fails softly (a new sweep
// when this one changed something) and rejects once nothing changes.
#include <algorithm>
#include <cstdio>

#include "jit_native_loop/loop_lowering.h"
#include "js/jit.h"

namespace js::loop_lowering {

namespace {

// Types registers by simulating the operand stack: infer_register_kinds builds an Inference, whose
// run repeats sweep, and sweep passes each op it reaches to apply with that op's entry stack. A
// value loaded from a register of unknown kind stays on the stack as a slot naming that register,
// so the op that finally uses it can fix the kind. Register kinds, callee bindings, receiver
// bindings and deferred registers carry over from sweep to sweep, while entry states and SetIndex
// marks are rebuilt each time. The result is usable only after run returns true, and take must
// come last because it moves the result out.
Slot slot_of_kind(uint8_t kind, uint16_t r) {
  if (kind == kRegUnknown) return {SlotUnknown, r};
  if (kind == kRegNumber) return {SlotNumber, 0};
  if (kind == kRegFunction) return {SlotFunctionRef, r};
  if (kind == kRegString) return {SlotStringRef, r};
  if (kind == kRegObject) return {SlotObjectRef, r};
  return {SlotArrayRef, r};  // the typed-array kinds and Array
}

// Both jump forms that stay in the loop, and the exit test, refuse a stack for which this is true:
// such entries must be consumed before control splits or merges.
bool holds_reference(const SlotStack& s) {
  for (const Slot& e : s)
    if (e.code == SlotArrayRef || e.code == SlotFunctionRef || e.code == SlotStringRef) return true;
  return false;
}

// One per call target: the register and property index through which CallInlineRecv reaches that
// target.
struct ReceiverBinding {
  bool set = false;
  uint16_t reg = 0, prop = 0;
};

class Inference {
 public:
  // Keeps references to ops, facts and calls, so they must outlive this object. `kinds` needs at
  // least n entries, since registers are checked against n alone before it is indexed.
  Inference(const std::vector<JitOp>& ops, size_t n, const LoopFacts& facts, const std::vector<LoopCallTarget>& calls,
            std::vector<uint8_t> kinds)
      : ops_(ops), n_(n), facts_(facts), calls_(calls), receiver_(calls.size()) {
    out_.kinds = std::move(kinds);
    // Sized once and not cleared between sweeps; a repeated sweep meets the same call op again and
    // finds its own binding.
    out_.callee_bound.assign(n, 0);
    out_.callee_of.assign(n, 0);
  }

  // The whole fixpoint; false rejects.
  bool run() {
    for (;;) {
      // Sweeps forced by deferred arrays count as well: with a limit of 5, a loop that would need
      // a sixth sweep is refused.
      if (sweeps_ == kMaxInferenceSweeps) return false;
      ++sweeps_;
      Outcome o = sweep();
      // A hard reject ends the run even if this sweep typed a register. A soft failure is tested
      // after changed_, because the new kind may resolve it next time.
      if (o == Outcome::Reject) return false;
      if (changed_) continue;
      if (o == Outcome::Soft) return false;
      // No change: the deferred array registers (lengths read of registers
      // nothing else typed) become Arrays, and the sweep runs again.
      bool set = false;
      // Waiting until the kinds are stable lets another op, such as StrCharCodeAt, claim the
      // register as a string first. A further sweep is then needed because the recorded entry
      // states still show these registers as unknown.
      for (uint16_t r : deferred_) {
        if (out_.kinds[r] == kRegUnknown) {
          out_.kinds[r] = kRegArray;
          set = true;
        }
      }
      if (!set) return true;
    }
  }

  KindInference take() { return std::move(out_); }
  const std::vector<ReceiverBinding>& receivers() const { return receiver_; }
  KindInference& result() { return out_; }

 private:
  enum class Outcome { Done, Soft, Reject };

  // require number: a Number, or an unknown register that becomes one.
  bool require_number(const Slot& t) {
    if (t.code == SlotNumber) return true;
    if (t.code != SlotUnknown) return false;
    // The slot may be older than the kind. For x * x with x unknown, both slots are pushed as
    // SlotUnknown; the first check makes the register a Number, and the second finds that kind
    // here and passes.
    uint8_t& k = out_.kinds[t.reg];
    if (k == kRegUnknown) {
      k = kRegNumber;
      changed_ = true;
      return true;
    }
    return k == kRegNumber;
  }
  // Sets an unknown kind or tests a known one, which it never overwrites. A typed-array kind
  // satisfies a request for kRegArray and is kept, being the more exact of the two: kind 3 stays
  // 3.
  bool refine(uint16_t r, uint8_t want) {
    uint8_t& k = out_.kinds[r];
    if (k == kRegUnknown) {
      k = want;
      changed_ = true;
      return true;
    }
    return k == want || (want == kRegArray && is_typed_array_kind(k));
  }
  // The array operand of GetIndex and SetIndex.
  bool array_operand(const Slot& a) {
    if (a.code == SlotArrayRef) return true;
    return a.code == SlotUnknown && refine(a.reg, kRegArray);
  }

  // Walks the reachable ops from op 0 with an empty stack, applying each at most once, so inner
  // jumps cannot make it run forever. It stops at the first outcome other than Done; kinds set up
  // to then remain for the next sweep.
  Outcome sweep() {
    changed_ = false;
    out_.entry_states.assign(ops_.size(), std::nullopt);
    out_.set_index_targets.assign(n_, 0);
    struct Item {
      size_t p;
      SlotStack s;
    };
    std::vector<Item> work;
    work.push_back({0, {}});
    while (!work.empty()) {
      Item item = std::move(work.back());
      work.pop_back();
      // Catches both running past the last op and a jump target outside the loop.
      if (item.p >= ops_.size()) return Outcome::Reject;
      std::optional<SlotStack>& seen = out_.entry_states[item.p];
      if (seen) {
        // Paths that meet must bring identical stacks, register names included, because one entry
        // state per op is recorded.
        if (*seen != item.s) return Outcome::Reject;
        continue;
      }
      // Copied before apply, which changes the stack in place and moves it on to the next op.
      seen = item.s;
      Outcome o = apply(item.p, item.s, work);
      if (o != Outcome::Done) return o;
    }
    return Outcome::Done;
  }

  // Checks one op against its entry stack and queues its successors. A malformed stack or an
  // impossible operand type returns Reject at once; a failed kind request sets `soft`, leaves the
  // switch and queues no fall-through.
  template <class Work>
  Outcome apply(size_t p, SlotStack& s, Work& work) {
    const JitOp& op = ops_[p];
    bool soft = false;
    auto pop = [&](Slot& out) {
      if (s.empty()) return false;
      out = s.back();
      s.pop_back();
      return true;
    };
    auto need = [&](bool ok) {
      if (!ok) soft = true;
      return ok;
    };
    Slot a, b;
    bool go_on = true;
    switch (op.tag) {
      case JitOpTag::PushNum: s.push_back({SlotNumber, 0}); break;
      case JitOpTag::PushBool: s.push_back({SlotBoolean, 0}); break;
      case JitOpTag::LoadReg:
        if (op.a >= n_) return Outcome::Reject;
        s.push_back(slot_of_kind(out_.kinds[op.a], op.a));
        break;
      case JitOpTag::StoreReg:
        if (op.a >= n_ || s.empty()) return Outcome::Reject;
        // The stored value stays on the stack, unlike in the declare ops below, which pop it.
        if (!need(require_number(s.back())) || !need(refine(op.a, kRegNumber))) break;
        // Replaces a possible unknown slot by a plain number: after storing unknown register 1,
        // the top goes from {SlotUnknown, 1} to {SlotNumber, 0}.
        s.back() = {SlotNumber, 0};
        break;
      case JitOpTag::DeclareReg:
      case JitOpTag::DeclareLetReg:
        if (op.a >= n_ || !pop(a)) return Outcome::Reject;
        if (need(require_number(a))) need(refine(op.a, kRegNumber));
        break;
      case JitOpTag::Bin:
        // The right operand is on top, so it is popped first.
        if (op.flag > static_cast<uint8_t>(BinOp::UShr) || !pop(b) || !pop(a)) return Outcome::Reject;
        if (!need(require_number(b)) || !need(require_number(a))) break;
        s.push_back({is_comparison(op.flag) ? SlotBoolean : SlotNumber, 0});
        break;
      case JitOpTag::Neg:
      case JitOpTag::BitNot:
      case JitOpTag::ToNumeric:
        if (!pop(a)) return Outcome::Reject;
        if (need(require_number(a))) s.push_back({SlotNumber, 0});
        break;
      case JitOpTag::Not:
        if (!pop(a)) return Outcome::Reject;
        // Numbers and booleans can both be negated; an unknown register is taken to be a number.
        if (a.code == SlotUnknown) {
          if (!need(refine(a.reg, kRegNumber))) break;
        } else if (a.code != SlotNumber && a.code != SlotBoolean) {
          return Outcome::Reject;
        }
        s.push_back({SlotBoolean, 0});
        break;
      case JitOpTag::GetIndex:
        if (!pop(b) || !pop(a)) return Outcome::Reject;
        if (!need(require_number(b))) break;
        if (a.code != SlotArrayRef && a.code != SlotUnknown) return Outcome::Reject;
        if (!need(array_operand(a))) break;
        // The stack cannot tell whether the element is an object, so the answer comes from the
        // earlier marking of this op position.
        s.push_back({facts_.element_objects[p] ? SlotElementObject : SlotNumber, 0});
        break;
      case JitOpTag::SetIndex: {
        Slot v;
        if (!pop(v) || !pop(b) || !pop(a)) return Outcome::Reject;
        if (!need(require_number(v)) || !need(require_number(b))) break;
        if (a.code != SlotArrayRef && a.code != SlotUnknown) return Outcome::Reject;
        if (!need(array_operand(a))) break;
        // a.reg is a real register here, since array and unknown slots both carry theirs.
        out_.set_index_targets[a.reg] = 1;
        s.push_back({SlotNumber, 0});
        break;
      }
      case JitOpTag::SetProp:
      case JitOpTag::GetProp: {
        Slot v;
        // SetProp has the value above the object; once it is popped, both ops treat the object
        // alike and leave a number.
        if (op.tag == JitOpTag::SetProp) {
          if (!pop(v)) return Outcome::Reject;
          if (!need(require_number(v))) break;
        }
        if (!pop(a)) return Outcome::Reject;
        if (a.code == SlotUnknown) {
          if (!need(refine(a.reg, kRegObject))) break;
        } else if (a.code != SlotElementObject && a.code != SlotObjectRef) {
          return Outcome::Reject;
        }
        s.push_back({SlotNumber, 0});
        break;
      }
      case JitOpTag::ArrayLen:
        if (!pop(a)) return Outcome::Reject;
        if (a.code == SlotUnknown) {
          // A length fits arrays and strings alike, so no kind is fixed yet; run decides once
          // nothing else has typed the register.
          if (std::find(deferred_.begin(), deferred_.end(), a.reg) == deferred_.end()) deferred_.push_back(a.reg);
        } else if (a.code != SlotArrayRef && a.code != SlotStringRef) {
          return Outcome::Reject;
        }
        s.push_back({SlotNumber, 0});
        break;
      case JitOpTag::StrCharCodeAt:
        if (!pop(b) || !pop(a)) return Outcome::Reject;
        if (!need(require_number(b))) break;
        if (a.code == SlotUnknown) {
          if (!need(refine(a.reg, kRegString))) break;
        } else if (a.code != SlotStringRef) {
          return Outcome::Reject;
        }
        s.push_back({SlotNumber, 0});
        break;
      case JitOpTag::MathCall:
        // Checked up front, so the pops in the loop cannot fail.
        if (s.size() < op.b) return Outcome::Reject;
        for (size_t i = 0; i < op.b && !soft; ++i) {
          pop(a);
          need(require_number(a));
        }
        if (!soft) s.push_back({SlotNumber, 0});
        break;
      case JitOpTag::CallInline:
      case JitOpTag::CallInlineRecv: {
        const bool recv = op.tag == JitOpTag::CallInlineRecv;
        // With a receiver, op.b is the property index and the argument count moves to op.c.
        const size_t argc = recv ? op.c : op.b;
        // The extra entry is the callee or receiver below the arguments: two arguments need three
        // entries.
        if (s.size() < argc + 1 || op.a >= calls_.size()) return Outcome::Reject;
        for (size_t i = 0; i < argc && !soft; ++i) {
          pop(a);
          need(require_number(a));
        }
        if (soft) break;
        pop(a);
        if (!recv) {
          if (a.code == SlotUnknown) {
            if (!need(refine(a.reg, kRegFunction))) break;
          } else if (a.code != SlotFunctionRef) {
            return Outcome::Reject;
          }
          // A register stands for one call target throughout the loop; calling register 4 as
          // target 0 and later as target 1 rejects.
          if (out_.callee_bound[a.reg] && out_.callee_of[a.reg] != op.a) return Outcome::Reject;
          out_.callee_bound[a.reg] = 1;
          out_.callee_of[a.reg] = op.a;
        } else {
          if (a.code == SlotUnknown) {
            if (!need(refine(a.reg, kRegObject))) break;
          } else if (a.code != SlotObjectRef) {
            return Outcome::Reject;
          }
          ReceiverBinding& rb = receiver_[op.a];
          // Call ops may share a target only if they read the same property of the same register.
          if (rb.set && (rb.reg != a.reg || rb.prop != op.b)) return Outcome::Reject;
          rb = {true, a.reg, op.b};
        }
        s.push_back({SlotNumber, 0});
        break;
      }
      case JitOpTag::Pop:
        if (!pop(a)) return Outcome::Reject;
        break;
      case JitOpTag::Dup:
        if (s.empty()) return Outcome::Reject;
        s.push_back(s.back());
        break;
      case JitOpTag::Dup2:
        if (s.size() < 2) return Outcome::Reject;
        s.push_back(s[s.size() - 2]);
        s.push_back(s[s.size() - 2]);
        break;
      case JitOpTag::Swap:
        if (!jit_swap_entries(s, op.a)) return Outcome::Reject;
        break;
      case JitOpTag::PopCompletion:
        if (!pop(a)) return Outcome::Reject;
        need(require_number(a));
        break;
      case JitOpTag::ClearCompletion:
      case JitOpTag::Nop: break;
      case JitOpTag::JumpIfFalseExit:
      case JitOpTag::JumpIfFalseInner:
        // The condition is tested but not popped, so both successors start with the boolean still
        // on top. For the exit form no target is queued, as it leaves the loop.
        if (s.empty() || s.back().code != SlotBoolean || holds_reference(s)) return Outcome::Reject;
        if (op.tag == JitOpTag::JumpIfFalseInner) work.push_back({static_cast<size_t>(op.target), s});
        break;
      case JitOpTag::JumpInner:
        if (holds_reference(s)) return Outcome::Reject;
        work.push_back({static_cast<size_t>(op.target), s});
        // Control goes only to the target, so the next op is reached only if some other path leads
        // there.
        go_on = false;
        break;
      case JitOpTag::Back:
        // The next iteration starts at op 0, whose entry stack is empty, so nothing may be left
        // over.
        if (!s.empty()) return Outcome::Reject;
        go_on = false;
        break;
      default: return Outcome::Reject;
    }
    if (soft) return Outcome::Soft;
    // Must come after the switch's own pushes, which copy the stack that is moved away here.
    if (go_on) work.push_back({p + 1, std::move(s)});
    return Outcome::Done;
  }

  const std::vector<JitOp>& ops_;
  size_t n_;
  const LoopFacts& facts_;
  const std::vector<LoopCallTarget>& calls_;
  KindInference out_;
  // Indexed by call target, in the order of `calls`.
  std::vector<ReceiverBinding> receiver_;
  // May hold registers typed since they were added; run skips those by checking the kind again.
  std::vector<uint16_t> deferred_;
  int sweeps_ = 0;
  bool changed_ = false;
};

}  // namespace

bool lowering_trace_on() { return jit_debug_level() == 2; }

std::optional<KindInference> infer_register_kinds(const std::vector<JitOp>& ops, size_t reg_count,
                                                  const LoopFacts& facts, const std::vector<LoopCallTarget>& calls,
                                                  const std::vector<std::string>& prop_names,
                                                  std::vector<uint8_t> kinds) {
  Inference inference(ops, reg_count, facts, calls, std::move(kinds));
  if (!inference.run()) return std::nullopt;
  KindInference& out = inference.result();
  // The receivers, in call-target order.
  const std::vector<ReceiverBinding>& bound = inference.receivers();
  for (size_t c = 0; c < bound.size(); ++c) {
    // Targets that no CallInlineRecv reached have no receiver to report.
    if (!bound[c].set) continue;
    // The property index is first checked here; apply only recorded it.
    if (out.kinds[bound[c].reg] != kRegObject || bound[c].prop >= prop_names.size()) return std::nullopt;
    out.receivers.push_back({prop_names[bound[c].prop], bound[c].reg, static_cast<uint16_t>(c)});
  }
  if (lowering_trace_on()) std::fputs("  [native] reached after fixpoint\n", stderr);
  // Every jump target needs the entry stack recorded by the last sweep, so a target the sweep
  // never reached rejects the loop.
  for (uint64_t t : facts.jump_targets)
    if (t >= out.entry_states.size() || !out.entry_states[t]) return std::nullopt;
  if (lowering_trace_on()) std::fputs("  [native] reached targets ok\n", stderr);
  return inference.take();
}

}  // namespace js::loop_lowering
