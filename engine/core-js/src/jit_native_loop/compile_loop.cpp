// jit_native_compile_loop: the acceptance passes over a translated loop,
// the register-kind inference, and the generator set-up, emission and
// finalization of its `ombrix_loop` function.
#include <algorithm>
#include <cstdio>
#include <set>

#include "jit_native_loop/loop_lowering.h"

namespace js {

namespace {

using loop_lowering::LoopFacts;

// Which GetIndex results are objects: those a GetProp or SetProp takes as
// its object, found by a pass with a model of the operand stack whose
// entries are plain or the result of a GetIndex at some position.
std::vector<uint8_t> mark_element_objects(const std::vector<JitOp>& ops) {
  // Positions are never negative, so -1 cannot be mistaken for a GetIndex.
  constexpr int64_t kPlain = -1;
  std::vector<uint8_t> flagged(ops.size(), 0);
  std::vector<int64_t> model;
  auto pop = [&]() -> int64_t {
    // Popping an empty model gives a plain entry, so the pass can go on after it has lost track of
    // the stack.
    if (model.empty()) return kPlain;
    int64_t e = model.back();
    model.pop_back();
    return e;
  };
  auto flag_object = [&](int64_t e) {
    if (e != kPlain) flagged[static_cast<size_t>(e)] = 1;
  };
  // One walk in op order that does not follow jumps; the default case below drops the model at
  // them.
  for (size_t p = 0; p < ops.size(); ++p) {
    switch (ops[p].tag) {
      case JitOpTag::PushNum:
      case JitOpTag::PushBool:
      case JitOpTag::PushStrVal:
      case JitOpTag::LoadReg:
      case JitOpTag::ArrayLen:
      case JitOpTag::StrCharCodeAt:
      case JitOpTag::LoadArg:
      case JitOpTag::LoadLocal:
      case JitOpTag::PushUndef:
      case JitOpTag::LoadUpvalue:
      case JitOpTag::LoadThisProp: model.push_back(kPlain); break;
      case JitOpTag::TypeOf:
      case JitOpTag::Neg:
      case JitOpTag::BitNot:
      case JitOpTag::Not:
      case JitOpTag::ToNumeric:
        pop();
        model.push_back(kPlain);
        break;
      case JitOpTag::Pop:
      case JitOpTag::PopCompletion:
      case JitOpTag::StoreLocal:
      case JitOpTag::PopVal:
      case JitOpTag::DeclareReg:
      case JitOpTag::DeclareLetReg:
      case JitOpTag::DeclareLocal: pop(); break;
      // The stored value stays on the stack, so the model does not change, while the declaring
      // forms above pop it.
      case JitOpTag::StoreReg: break;
      case JitOpTag::Bin:
        pop();
        pop();
        model.push_back(kPlain);
        break;
      case JitOpTag::GetIndex:
        pop();
        pop();
        // The entry remembers where the element was read, so a later property access can mark that
        // very op.
        model.push_back(static_cast<int64_t>(p));
        break;
      case JitOpTag::SetProp:
        pop();
        // The value lies above the object, so the second pop is the object. For a GetIndex at 4
        // followed by PushNum and SetProp, the first pop is plain and the second marks op 4.
        flag_object(pop());
        model.push_back(kPlain);
        break;
      case JitOpTag::GetProp:
        flag_object(pop());
        model.push_back(kPlain);
        break;
      // The copy keeps its origin, so using either copy as an object marks the same GetIndex.
      case JitOpTag::Dup: model.push_back(model.empty() ? kPlain : model.back()); break;
      case JitOpTag::Dup2:
        while (model.size() < 2) model.insert(model.begin(), kPlain);
        // The same expression copies both entries because the model grows in between: [o, i]
        // becomes [o, i, o], and then the second entry from the top is i, giving [o, i, o, i].
        model.push_back(model[model.size() - 2]);
        model.push_back(model[model.size() - 2]);
        break;
      case JitOpTag::Swap: jit_swap_entries(model, ops[p].a); break;
      // Any other op, jumps and calls included, empties the model. Results read before it are no
      // longer marked by uses after it.
      default: model.clear(); break;
    }
  }
  return flagged;
}

// The ops that change something beyond the operand stack. The acceptance scan compares the first
// of them with the last exit test, so an op with such an effect belongs in this list.
bool is_storing(JitOpTag t) {
  switch (t) {
    case JitOpTag::StoreReg:
    case JitOpTag::DeclareReg:
    case JitOpTag::DeclareLetReg:
    case JitOpTag::PopCompletion:
    case JitOpTag::ClearCompletion:
    case JitOpTag::SetIndex:
    case JitOpTag::SetProp: return true;
    default: return false;
  }
}

// The tag has to be tested along with the number, because the same field holds a name id or a
// table index in other ops.
bool writes_register(const JitOp& op, uint16_t r) {
  return op.a == r &&
         (op.tag == JitOpTag::StoreReg || op.tag == JitOpTag::DeclareReg || op.tag == JitOpTag::DeclareLetReg);
}

// The acceptance scan, the order rules, the name table and the removal of
// value-less let declarations; none rejects. `ops` becomes the ops to lower.
std::optional<LoopFacts> accept_loop(std::vector<JitOp>& ops, const std::vector<std::string>& math_names,
                                     const std::vector<LoopCallTarget>& calls,
                                     const std::vector<std::string>& prop_names) {
  // 1. Shape.
  if (ops.empty() || ops.back().tag != JitOpTag::Back) return std::nullopt;
  LoopFacts facts;
  // 2. The object-use marking.
  facts.element_objects = mark_element_objects(ops);
  // 3. The acceptance scan.
  const size_t last = ops.size() - 1;
  std::optional<size_t> first_store, last_exit, first_inner;
  std::vector<uint16_t> set_prop_ids;
  std::vector<std::pair<uint16_t, size_t>> undef_pairs;
  // Position 0 is a target from the start, as the loop's own back edge leads there.
  std::set<uint64_t> targets{0};
  bool recv_this_props = false;
  for (size_t i = 0; i <= last; ++i) {
    const JitOp& op = ops[i];
    if (is_storing(op.tag) && !first_store) first_store = i;
    switch (op.tag) {
      case JitOpTag::PushNum:
      case JitOpTag::PushBool:
      case JitOpTag::LoadReg:
      case JitOpTag::Bin:
      case JitOpTag::Neg:
      case JitOpTag::BitNot:
      case JitOpTag::Not:
      case JitOpTag::GetIndex:
      case JitOpTag::ArrayLen:
      case JitOpTag::Pop:
      case JitOpTag::Dup:
      case JitOpTag::StrCharCodeAt:
      case JitOpTag::Nop:
      case JitOpTag::ToNumeric:
      case JitOpTag::Dup2:
      case JitOpTag::Swap:
      case JitOpTag::StoreReg:
      case JitOpTag::DeclareReg:
      case JitOpTag::DeclareLetReg:
      case JitOpTag::PopCompletion:
      case JitOpTag::ClearCompletion: break;
      case JitOpTag::SetIndex:
        // Tested before the site is added, so exactly kMaxLoopSetIndex sites are still accepted
        // and the next one refuses the loop.
        if (facts.set_index_sites.size() == kMaxLoopSetIndex) return std::nullopt;
        facts.set_index_sites.push_back(i);
        break;
      case JitOpTag::SetProp:
        if (facts.set_prop_sites.size() == kMaxLoopSetProp) return std::nullopt;
        facts.set_prop_sites.push_back(i);
        // Kept in step with set_prop_sites: entry k of both describes the same store, which the
        // name check below relies on.
        set_prop_ids.push_back(op.a);
        break;
      case JitOpTag::GetProp:
        // The object must come from the op directly before, a register load or an element read;
        // any other source is refused.
        if (i == 0 || (ops[i - 1].tag != JitOpTag::LoadReg && ops[i - 1].tag != JitOpTag::GetIndex)) return std::nullopt;
        break;
      case JitOpTag::JumpIfFalseExit: last_exit = i; break;
      case JitOpTag::JumpIfFalseInner:
        // A conditional inner jump may only go forward, at most to the closing Back; the plain
        // jump below may also go backward.
        if (!(i < op.target && op.target <= last)) return std::nullopt;
        if (!first_inner) first_inner = i;
        targets.insert(op.target);
        break;
      case JitOpTag::JumpInner:
        if (!first_inner) first_inner = i;
        if (op.target > last) return std::nullopt;
        // The sites found so far are enough, because the body of the inner loop lies wholly before
        // this op. For a jump at 12 back to 5, a store at 8 refuses the loop and one at 3 does
        // not.
        if (op.target <= i) {
          // The back edge of an inner loop: no store may lie in its body,
          // as one site could then store twice in one iteration.
          for (size_t s : facts.set_index_sites)
            if (op.target <= s && s < i) return std::nullopt;
          for (size_t s : facts.set_prop_sites)
            if (op.target <= s && s < i) return std::nullopt;
        }
        targets.insert(op.target);
        break;
      case JitOpTag::Back:
        if (i != last) return std::nullopt;
        break;
      case JitOpTag::PushUndef:
        // An undefined value is accepted only as the operand of the declaration right after it.
        // Both are turned into Nop at the end, so none reaches the lowering.
        if (i == last || (ops[i + 1].tag != JitOpTag::DeclareReg && ops[i + 1].tag != JitOpTag::DeclareLetReg))
          return std::nullopt;
        undef_pairs.emplace_back(ops[i + 1].a, i);
        break;
      case JitOpTag::MathCall:
        if (op.a >= math_names.size() || jit_math_lowering(math_names[op.a], op.b).kind == MathLowering::Refused)
          return std::nullopt;
        break;
      case JitOpTag::CallInline:
      case JitOpTag::CallInlineRecv: {
        const bool recv = op.tag == JitOpTag::CallInlineRecv;
        // The argument count sits in a different field for each form of call.
        const size_t argc = recv ? op.c : op.b;
        if (op.a >= calls.size() || !calls[op.a].body) return std::nullopt;
        // The callee is judged for this call's argument count, so one body may pass at one site
        // and fail at another.
        if (!jit_callee_is_numeric(*calls[op.a].body, calls[op.a].params, argc)) return std::nullopt;
        if (recv && !calls[op.a].body->this_props.empty()) recv_this_props = true;
        break;
      }
      default: return std::nullopt;
    }
  }
  // 4. Every exit test before every store; property stores apart from
  // element stores, from later reads of the same name and from method
  // callees that read their receiver's properties.
  if (last_exit && first_store && *last_exit > *first_store) return std::nullopt;
  if (!facts.set_prop_sites.empty()) {
    if (!facts.set_index_sites.empty() || recv_this_props) return std::nullopt;
    for (size_t p = 0; p <= last; ++p) {
      if (ops[p].tag != JitOpTag::GetProp) continue;
      // Only a store earlier in op order counts: with a SetProp of name 2 at position 4, a GetProp
      // of name 2 at 9 refuses the loop and one at 2 does not.
      for (size_t k = 0; k < facts.set_prop_sites.size(); ++k)
        if (facts.set_prop_sites[k] < p && set_prop_ids[k] == ops[p].a) return std::nullopt;
    }
  }
  // 5. The name table: the loop's names, then each callee's this-property
  // names (an equal text shares its id).
  facts.names = prop_names;
  for (const LoopCallTarget& c : calls) {
    std::vector<uint16_t> ids;
    if (c.body) {
      for (const std::string& name : c.body->this_props) {
        auto at = std::find(facts.names.begin(), facts.names.end(), name);
        // Taken before the push below, which may invalidate the iterator. For a new name the
        // distance to the end is the index it is about to get: with three names present, 3.
        size_t id = static_cast<size_t>(at - facts.names.begin());
        if (at == facts.names.end()) facts.names.push_back(name);
        // Ids are stored in 16 bits, so a larger one would wrap around to another name.
        if (id > 65535) return std::nullopt;
        ids.push_back(static_cast<uint16_t>(id));
      }
    }
    // An entry is added even for a call without a body, so that the index matches the one in
    // calls.
    facts.this_prop_ids.push_back(std::move(ids));
  }
  // 6. A let declared without a value goes when the register is assigned
  // before any read of it (and before any inner jump).
  // The declarations of these pairs assign no value: with two of them for
  // one register (a let's hoisted slot and its statement), neither counts
  // as the other's assignment.
  std::vector<uint8_t> value_less(ops.size(), 0);
  for (const auto& pair : undef_pairs) value_less[pair.second + 1] = 1;
  for (const auto& [r, p] : undef_pairs) {
    std::optional<size_t> s;
    // Finds the first op that really assigns the register, if there is one.
    for (size_t q = 0; q <= last && !s; ++q)
      if (!value_less[q] && writes_register(ops[q], r)) s = q;
    for (size_t q = 0; q <= last; ++q) {
      if (ops[q].tag != JitOpTag::LoadReg || ops[q].a != r) continue;
      // A read with no assignment before it would see undefined, which a removed declaration could
      // no longer supply. A register neither read nor assigned passes.
      if (!s || q < *s) return std::nullopt;
    }
    // An assignment after the first inner jump might be skipped on some path, so its place in op
    // order would prove nothing.
    if (s && first_inner && *s > *first_inner) return std::nullopt;
  }
  // A separate loop, so nothing is rewritten until all pairs have passed. The ops are replaced and
  // not erased, because jump targets, store sites and element marks are positions in this vector.
  for (const auto& [r, p] : undef_pairs) {
    ops[p] = JitOp(JitOpTag::Nop);
    ops[p + 1] = JitOp(JitOpTag::Nop);
  }
  // The set has already sorted the positions and dropped duplicates.
  facts.jump_targets.assign(targets.begin(), targets.end());
  return facts;
}

}  // namespace

// Follows a callee's ops in a straight line with one kind for each operand. Jumps and calls fall
// to the default case and refuse the body, so one walk sees the exact state at each op.
bool jit_callee_is_numeric(const JitFunction& body, size_t params, size_t argc) {
  enum : uint8_t { kNum, kBool, kUndef };
  std::vector<uint8_t> s, locals(body.locals, kUndef);
  // Only arguments that are both passed and declared count as numbers. With 3 parameters and 2
  // arguments, argument 2 is undefined, and adding to it refuses the body.
  const size_t readable = std::min(argc, params);
  auto pop = [&](uint8_t& out) {
    if (s.empty()) return false;
    out = s.back();
    s.pop_back();
    return true;
  };
  for (const JitOp& op : body.ops) {
    uint8_t x = kUndef, y = kUndef;
    switch (op.tag) {
      case JitOpTag::PushNum: s.push_back(kNum); break;
      case JitOpTag::PushBool: s.push_back(kBool); break;
      case JitOpTag::Bin:
        if (op.flag > static_cast<uint8_t>(BinOp::UShr) || !pop(y) || !pop(x) || x != kNum || y != kNum) return false;
        s.push_back(loop_lowering::is_comparison(op.flag) ? kBool : kNum);
        break;
      case JitOpTag::Neg:
      case JitOpTag::BitNot:
      case JitOpTag::ToNumeric:
        if (!pop(x) || x != kNum) return false;
        s.push_back(kNum);
        break;
      // Accepts any kind, an undefined operand included, as the result is a boolean in each case.
      case JitOpTag::Not:
        if (!pop(x)) return false;
        s.push_back(kBool);
        break;
      case JitOpTag::LoadArg: s.push_back(op.a < readable ? kNum : kUndef); break;
      case JitOpTag::LoadLocal:
        if (op.a >= locals.size()) return false;
        // Loading an undefined local is allowed in itself; the body is refused only when
        // arithmetic takes it or it ends up as the result.
        s.push_back(locals[op.a]);
        break;
      case JitOpTag::StoreLocal:
        if (op.a >= locals.size() || s.empty()) return false;
        locals[op.a] = s.back();
        break;
      case JitOpTag::DeclareLocal:
        if (op.a >= locals.size() || !pop(x)) return false;
        locals[op.a] = x;
        break;
      case JitOpTag::PushUndef: s.push_back(kUndef); break;
      case JitOpTag::PopVal:
        if (!pop(x)) return false;
        break;
      // The property is taken as a number without a look at the receiver, so this answer does not
      // cover what the property really holds.
      case JitOpTag::LoadThisProp: s.push_back(kNum); break;
      case JitOpTag::Nop: break;
      default: return false;
    }
  }
  // Only the top entry is the result; entries left below it do no harm, but an empty stack refuses
  // the body.
  return !s.empty() && s.back() == kNum;
}

std::optional<CompiledLoop> jit_native_compile_loop(const std::vector<JitOp>& original, size_t reg_count,
                                                    const std::vector<std::string>& math_names,
                                                    const std::vector<LoopCallTarget>& calls,
                                                    const std::vector<uint8_t>& hints,
                                                    const std::vector<std::string>& prop_names) {
  // Register numbers are 16 bits wide, so 65536 is the most an op can name.
  if (jit_native_disabled() || reg_count > 65536) return std::nullopt;
  // A copy, because the acceptance pass blanks out declarations in place while the caller's ops
  // must stay as they are.
  std::vector<JitOp> ops = original;
  std::optional<LoopFacts> facts = accept_loop(ops, math_names, calls, prop_names);
  if (!facts) return std::nullopt;
  // 7-8. The register kinds, from the caller's hints on.
  std::vector<uint8_t> kinds(reg_count, kRegUnknown);
  // The hints may be shorter than the register list, and a hint above 8 is ignored; such registers
  // start as unknown.
  for (size_t r = 0; r < reg_count && r < hints.size(); ++r)
    if (hints[r] <= 8) kinds[r] = hints[r];
  std::optional<loop_lowering::KindInference> inference =
      loop_lowering::infer_register_kinds(ops, reg_count, *facts, calls, prop_names, std::move(kinds));
  if (!inference) return std::nullopt;
  // 9. The generator, every helper imported.
  std::optional<NativeModule> native = jit_native_setup();
  if (!native) return std::nullopt;
  if (loop_lowering::lowering_trace_on()) std::fputs("  [native] code generator set up\n", stderr);
  machine::Module& module = *native->module;
  using machine::Type;
  // Has to agree with CompiledLoopFn, as the later cast is unchecked: six words in, one word out.
  machine::Signature sig{{Type::I64, Type::I64, Type::I64, Type::I64, Type::I64, Type::I64}, Type::I64};
  // 10-11. The function, declared, built, defined and mapped.
  std::optional<machine::FuncRef> fn = module.declare_function("ombrix_loop", sig);
  if (!fn) {
    jit_native_report_failure("function declaration");
    return std::nullopt;
  }
  const void* address = define_and_map_function(module, *fn, [&](machine::FunctionBuilder& builder) {
    // Emission reads the facts and the inference by reference, so their parts may be moved into
    // the result only after this call.
    return loop_lowering::emit_loop_function(builder, native->helpers, ops, *facts, *inference, math_names, calls);
  });
  if (!address) return std::nullopt;
  CompiledLoop out;
  out.entry = reinterpret_cast<CompiledLoopFn>(const_cast<void*>(address));
  if (!out.entry) return std::nullopt;
  // The loop's code lives in the module's memory, so the module has to travel with the entry
  // pointer.
  out.module = std::move(native->module);
  out.kinds = std::move(inference->kinds);
  out.set_index_targets = std::move(inference->set_index_targets);
  out.callee_bound = std::move(inference->callee_bound);
  out.callee_of = std::move(inference->callee_of);
  out.names = std::move(facts->names);
  out.receivers = std::move(inference->receivers);
  return out;
}

}  // namespace js
