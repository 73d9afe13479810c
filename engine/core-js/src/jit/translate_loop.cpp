// Bytecode to the JIT's ops, one hot loop at a time. Anything the tiers do
// not run refuses the whole loop; a refusal leaves nothing behind.
#include <climits>

#include "js/object.h"
#include "jit/loop_ir.h"
#include "realm/global_natives.h"

namespace js {

std::optional<uint16_t> NameTable::intern(std::string_view name) {
  auto it = index_.find(std::string(name));
  if (it != index_.end()) return it->second;
  if (names_.size() >= 65536) return std::nullopt;
  auto at = static_cast<uint16_t>(names_.size());
  index_.emplace(std::string(name), at);
  names_.emplace_back(name);
  return at;
}

std::optional<uint16_t> NameTable::find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::pair<std::string, std::string>> jit_split_member_path(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view receiver = name.substr(0, dot), method = name.substr(dot + 1);
  auto plain = [](std::string_view part) {
    if (part.empty() || (part[0] >= '0' && part[0] <= '9')) return false;
    return part.find_first_of(" .[]()") == std::string_view::npos;
  };
  if (!plain(receiver) || !plain(method)) return std::nullopt;
  return std::make_pair(std::string(receiver), std::string(method));
}

std::optional<JitOp> jit_value_op(const Op& op) {
  JitOp out;
  switch (op.op) {
    case OpCode::PushNum:
      out.tag = JitOpTag::PushNum;
      out.num = op.num();
      return out;
    case OpCode::PushBool:
      out.tag = JitOpTag::PushBool;
      out.flag = op.small ? 1 : 0;
      return out;
    case OpCode::PushUndef: return JitOp(JitOpTag::PushUndef);
    case OpCode::Neg: return JitOp(JitOpTag::Neg);
    case OpCode::Not: return JitOp(JitOpTag::Not);
    case OpCode::IterArr:
      if (op.small) return std::nullopt;  // the steps on an open iterator stay in the interpreter
      return JitOp(JitOpTag::IterArr);
    case OpCode::BitNot: return JitOp(JitOpTag::BitNot);
    case OpCode::Bin:
      out.tag = JitOpTag::Bin;
      out.flag = op.small;
      return out;
    case OpCode::ToNum:
      if (op.small > kDecrement) return std::nullopt;  // ToString is not numeric
      out.tag = JitOpTag::ToNumeric;
      out.flag = op.small;
      return out;
    case OpCode::Swap: return JitOp(JitOpTag::Swap, op.small);
    default: return std::nullopt;
  }
}

bool jit_math_inlinable(std::string_view name) { return name != "random" && math_function_by_name(name); }

namespace {

constexpr int32_t kUnknownDepth = INT_MIN;
// How far the operand-stack walks of a key or a method call look ahead: a
// bound on the translation's work for a loop of any size.
constexpr uint64_t kMaxStackWalk = 4096;

struct LoopTranslator {
  const std::vector<Op>& code;
  uint64_t h, p, n;
  TranslatedLoop out;
  NameTable regs, math, props, calls;
  std::vector<uint8_t> drop;
  std::vector<int32_t> read_key, write_key;
  // For a CallMethod: the GetMember of its dropped receiver pair (the
  // method's name), and whether the pair was the Math pattern's.
  std::vector<int64_t> method_of;
  std::vector<uint8_t> math_call;
  std::vector<int32_t> depth;  // scope depth before each instruction
  std::vector<uint16_t> declared_vars;
  std::vector<uint8_t> let_seen;  // by register
  bool inner_branch = false;
  // How the checks before a private field's uses translate (see
  // mark_private_field_checks), by instruction.
  enum FieldCheckRole : uint8_t { kAsIs, kAsNop, kOverCheckedBranch };
  std::vector<uint8_t> field_check;

  LoopTranslator(const std::vector<Op>& c, uint64_t header, uint64_t jump)
      : code(c), h(header), p(jump), n(jump - header + 1), drop(n, 0), read_key(n, -1), write_key(n, -1),
        method_of(n, -1), math_call(n, 0), depth(n, kUnknownDepth), field_check(n, kAsIs) {}

  const Op& at(uint64_t i) const { return code[h + i]; }

  // The scope depth before every reachable instruction, along the jumps;
  // refuses when two paths disagree, a path leaves scopes it did not enter,
  // or the back edge is not at the header's depth.
  bool compute_scope_depths() {
    std::vector<uint64_t> work{0};
    depth[0] = 0;
    auto reach = [&](uint64_t i, int32_t d) {
      if (i >= n) return false;
      if (depth[i] == kUnknownDepth) {
        depth[i] = d;
        work.push_back(i);
        return true;
      }
      return depth[i] == d;
    };
    while (!work.empty()) {
      uint64_t i = work.back();
      work.pop_back();
      const Op& op = at(i);
      int32_t d = depth[i];
      if (op.op == OpCode::PushScope) ++d;
      if (op.op == OpCode::PopScope) --d;
      if (d < 0) return false;
      switch (op.op) {
        case OpCode::Jump:
          if (op.n == h && i == n - 1) {
            if (d != 0) return false;
          } else if (op.n >= h && op.n <= p && !reach(op.n - h, d)) {
            return false;
          }
          break;
        case OpCode::JumpIfFalse:
          if (op.n >= h && op.n <= p && !reach(op.n - h, d)) return false;
          if (!reach(i + 1, d)) return false;
          break;
        case OpCode::Return:
        case OpCode::Throw: break;
        default:
          if (!reach(i + 1, d)) return false;
      }
    }
    return true;
  }

  // The CallMethod that takes the receiver and method left by the
  // instruction at `g` (absolute), found by following the operand stack
  // through plain instructions; none when anything else comes first.
  std::optional<uint64_t> method_consumer(uint64_t g) const {
    int64_t d = 0;
    for (uint64_t j = g + 1; j <= p && j <= g + kMaxStackWalk; ++j) {
      const Op& op = code[j];
      switch (op.op) {
        case OpCode::CallMethod:
          if (d == static_cast<int64_t>(op.n)) return j;
          d -= static_cast<int64_t>(op.n) + 1;
          break;
        case OpCode::PushNum:
        case OpCode::PushStr:
        case OpCode::PushBool:
        case OpCode::PushUndef:
        case OpCode::PushNull:
        case OpCode::Load:
        case OpCode::LoadOrUndefined: ++d; break;
        case OpCode::Dup: d += op.small == kDupTwo ? 2 : 1; break;
        case OpCode::Store:
        case OpCode::GetMember:
        case OpCode::Neg:
        case OpCode::Not:
        case OpCode::BitNot:
        case OpCode::ToNum:
        case OpCode::Typeof:
        case OpCode::IterArr:
          break;
        case OpCode::Swap:
          if (d < static_cast<int64_t>(op.small) + 2) return std::nullopt;
          break;
        case OpCode::Bin:
        case OpCode::GetIndex:
        case OpCode::SetMember: --d; break;
        case OpCode::SetIndex: d -= 2; break;
        case OpCode::Call: d -= static_cast<int64_t>(op.n); break;
        case OpCode::MakeObject: d += 1 - static_cast<int64_t>(op.list()->keys.size()); break;
        default: return std::nullopt;
      }
      if (d < 0) return std::nullopt;
    }
    return std::nullopt;
  }

  // The SetIndex that consumes a key pushed at `k` (absolute) when one
  // plain value expression lies between them.
  std::optional<uint64_t> store_key_target(uint64_t k) const {
    int64_t d = 0;
    for (uint64_t j = k + 1; j <= p && j <= k + kMaxStackWalk; ++j) {
      switch (code[j].op) {
        case OpCode::SetIndex:
          if (d == 1) return j;
          return std::nullopt;
        case OpCode::PushNum:
        case OpCode::PushStr:
        case OpCode::PushBool:
        case OpCode::PushUndef:
        case OpCode::Load: ++d; break;
        case OpCode::Store:
        case OpCode::Neg:
        case OpCode::Not:
        case OpCode::IterArr:
        case OpCode::BitNot:
        case OpCode::GetMember: break;
        case OpCode::DeclareLet:
          if (code[j].small != kDeclareUninitialized) --d;
          break;
        case OpCode::Declare:
        case OpCode::Bin:
        case OpCode::SetMember:
        case OpCode::GetIndex: --d; break;
        default: return std::nullopt;
      }
      if (d < 0) return std::nullopt;
    }
    return std::nullopt;
  }

  static bool is_private_step(std::string_view name) {
    return name == "__private_get" || name == "__private_set" || name == "__private_update";
  }

  // Whether the use of this.K in [u, end) starts by reading it as a member
  // (a read, or an update's read after a Dup of this), or, for a store, ends
  // by writing it: the tiers' read refuses what the check refuses (no own
  // value, or undefined), their write a private key the object lacks.
  bool use_refuses_what_check_refuses(uint64_t u, uint64_t end, std::string_view key, std::string_view step) const {
    if (u >= end || at(u).op != OpCode::Load || at(u).name() != "this") return false;
    if (step == "__private_set") {
      const Op& store = at(end - 1);
      return store.op == OpCode::SetMember && store.name() == key;
    }
    uint64_t g = u + 1;
    if (g < end && at(g).op == OpCode::Dup && at(g).small == 0) ++g;
    return g < end && at(g).op == OpCode::GetMember && at(g).name() == key;
  }

  // A class's use of its own private field on `this` is lowered as
  //   Load this; GetMember K; PushUndef; Bin StrictNe; JumpIfFalse X; Pop;
  //   <the use, reading or writing this.K as a member>; Jump Y;
  //   X: Pop; <the checked step, __private_get/set/update(this, K, ...)>; Y:
  // The tiers' own access of this.K in the use hands the iteration back
  // where the check would fail, and the interpreter then takes the checked
  // branch: the check is left out (Nops in its place, so each path counts
  // the interpreter's steps) and so is the checked branch when no other
  // jump enters it.
  void mark_private_field_checks() {
    std::vector<uint32_t> entries(n, 0);  // jumps landing on each instruction
    for (uint64_t j = 0; j < n; ++j) {
      const Op& op = at(j);
      if ((op.op == OpCode::Jump || op.op == OpCode::JumpIfFalse) && op.n >= h && op.n <= p) ++entries[op.n - h];
    }
    for (uint64_t i = 0; i + 7 < n; ++i) {
      if (field_check[i] != kAsIs || at(i).op != OpCode::Load || at(i).name() != "this") continue;
      const Op& read = at(i + 1);
      if (read.op != OpCode::GetMember || !is_private_key(read.name())) continue;
      if (at(i + 2).op != OpCode::PushUndef || at(i + 3).op != OpCode::Bin ||
          at(i + 3).small != static_cast<uint8_t>(BinOp::StrictNe) || at(i + 5).op != OpCode::Pop)
        continue;
      const Op& branch = at(i + 4);
      if (branch.op != OpCode::JumpIfFalse || branch.n < h + i + 7 || branch.n > p) continue;
      const uint64_t x = branch.n - h;
      const Op& over = at(x - 1);
      if (over.op != OpCode::Jump || over.n < h + x + 3 || over.n > p) continue;
      const uint64_t y = over.n - h;
      const Op& step = at(x + 1);
      const Op& call = at(y - 1);
      if (at(x).op != OpCode::Pop || step.op != OpCode::Load || !is_private_step(step.name())) continue;
      if (call.op != OpCode::Call || !call.text() || call.name() != step.name() || entries[x] != 1) continue;
      // Jumps landing inside the checked branch come from inside it (its own
      // checks of other fields) or it is entered from elsewhere.
      uint64_t landing = 0, inner = 0;
      for (uint64_t j = x; j < y; ++j) {
        if (j > x) landing += entries[j];
        const Op& op = at(j);
        if ((op.op == OpCode::Jump || op.op == OpCode::JumpIfFalse) && op.n > h + x && op.n < h + y) ++inner;
      }
      if (landing != inner) continue;
      if (!use_refuses_what_check_refuses(i + 6, x - 1, read.name(), step.name())) continue;
      for (uint64_t j = i; j < i + 6; ++j) field_check[j] = kAsNop;
      field_check[x - 1] = kOverCheckedBranch;
      for (uint64_t j = x; j < y; ++j) field_check[j] = kAsNop;
    }
  }

  bool emit_named(JitOpTag tag, NameTable& table, std::string_view name) {
    std::optional<uint16_t> index = table.intern(name);
    if (!index) return false;
    out.ops.emplace_back(tag, *index);
    return true;
  }

  bool translate_method_call(uint64_t i, const Op& op) {
    if (method_of[i] < 0 || !op.text() || op.n >= 65536) return false;
    auto argc = static_cast<uint16_t>(op.n);
    std::string_view method = code[static_cast<uint64_t>(method_of[i])].name();
    std::string_view callee = op.name();
    if (math_call[i]) {
      if (callee != "Math." + std::string(method)) return false;
      std::optional<uint16_t> m = math.intern(method);
      if (!m) return false;
      JitOp call(JitOpTag::MathCall, *m);
      call.b = argc;
      out.ops.push_back(std::move(call));
      return true;
    }
    if (argc == 1 && method == "charCodeAt") {
      out.ops.emplace_back(JitOpTag::StrCharCodeAt);
      return true;
    }
    if (argc >= 1 && method == "push") {
      out.ops.emplace_back(JitOpTag::ArrayPush, argc);
      return true;
    }
    auto split = jit_split_member_path(callee);
    if (!split || split->second != method) return false;
    std::optional<uint16_t> c = calls.intern(callee), prop = props.intern(method);
    if (!c || !prop) return false;
    JitOp call(JitOpTag::CallInlineRecv, *c);
    call.b = *prop;
    call.c = argc;
    out.ops.push_back(std::move(call));
    return true;
  }

  bool translate_one(uint64_t i) {
    const Op& op = at(i);
    bool has_next = i + 1 < n;
    switch (field_check[i]) {
      case kAsNop: out.ops.emplace_back(JitOpTag::Nop); return true;
      case kOverCheckedBranch: {
        // Jumps over code no path runs: no branch a let could depend on.
        JitOp jump(JitOpTag::JumpInner);
        jump.target = op.n - h;
        out.ops.push_back(std::move(jump));
        return true;
      }
      default: break;
    }
    switch (op.op) {
      case OpCode::PushStr: {
        std::string_view s = op.name();
        if (is_identifier(s) && has_next && at(i + 1).op == OpCode::GetIndex) {
          std::optional<uint16_t> k = props.intern(script_key(s));
          if (!k) return false;
          read_key[i + 1] = *k;
          out.ops.emplace_back(JitOpTag::Nop);
          return true;
        }
        if (is_identifier(s)) {
          if (std::optional<uint64_t> target = store_key_target(h + i)) {
            std::optional<uint16_t> k = props.intern(script_key(s));
            if (!k) return false;
            write_key[*target - h] = *k;
            out.ops.emplace_back(JitOpTag::Nop);
            return true;
          }
        }
        JitOp push(JitOpTag::PushStrVal);
        push.text = Rc<StrData>::share(op.text());
        if (!push.text) push.text = make_str("");
        out.ops.push_back(std::move(push));
        return true;
      }
      case OpCode::Load: {
        std::string_view name = op.name();
        if (name == "Math" && i + 2 < n && at(i + 1).op == OpCode::Dup && at(i + 1).small == 0 &&
            at(i + 2).op == OpCode::GetMember && jit_math_inlinable(at(i + 2).name())) {
          if (std::optional<uint64_t> c = method_consumer(h + i + 2)) {
            drop[i + 1] = drop[i + 2] = 1;
            method_of[*c - h] = static_cast<int64_t>(h + i + 2);
            math_call[*c - h] = 1;
            out.ops.emplace_back(JitOpTag::Nop);
            return true;
          }
        }
        return emit_named(JitOpTag::LoadReg, regs, name);
      }
      case OpCode::Store: return emit_named(JitOpTag::StoreReg, regs, op.name());
      case OpCode::Declare: {
        // A hoisting declaration creates bindings: the interpreter's work.
        if (op.small == kDeclareIfMissing) return false;
        if (!emit_named(JitOpTag::DeclareReg, regs, op.name())) return false;
        declared_vars.push_back(out.ops.back().a);
        return true;
      }
      case OpCode::DeclareLet: {
        // A let hoisted uninitialized: its register is made by the
        // declaration itself, and no use comes before that (see
        // let_uses_stay_in_their_blocks).
        if (op.small == kDeclareUninitialized) {
          out.ops.emplace_back(JitOpTag::Nop);
          return true;
        }
        if (!emit_named(JitOpTag::DeclareLetReg, regs, op.name())) return false;
        uint16_t r = out.ops.back().a;
        if (let_seen.size() <= r) let_seen.resize(r + 1, 0);
        if (!let_seen[r] && (depth[i] == kUnknownDepth || depth[i] >= 2 || inner_branch)) return false;
        let_seen[r] = 1;
        return true;
      }
      case OpCode::PushScope:
      case OpCode::PopScope: out.ops.emplace_back(JitOpTag::Nop); return true;
      case OpCode::Pop: out.ops.emplace_back(JitOpTag::Pop); return true;
      case OpCode::PopCompletion: out.ops.emplace_back(JitOpTag::PopCompletion); return true;
      case OpCode::ClearCompletion: out.ops.emplace_back(JitOpTag::ClearCompletion); return true;
      case OpCode::Typeof: out.ops.emplace_back(JitOpTag::TypeOf); return true;
      case OpCode::JumpIfFalse: {
        if (op.n > p) {
          out.ops.emplace_back(JitOpTag::JumpIfFalseExit);
          return true;
        }
        if (op.n < h) return false;
        JitOp jump(JitOpTag::JumpIfFalseInner);
        jump.target = op.n - h;
        out.ops.push_back(std::move(jump));
        inner_branch = true;
        return true;
      }
      case OpCode::Jump: {
        if (op.n == h && i == n - 1) {
          out.ops.emplace_back(JitOpTag::Back);
          return true;
        }
        if (op.n < h || op.n > p) return false;
        JitOp jump(JitOpTag::JumpInner);
        jump.target = op.n - h;
        out.ops.push_back(std::move(jump));
        inner_branch = true;
        return true;
      }
      case OpCode::Call: {
        if (!op.text() || op.n >= 65536) return false;
        if (!emit_named(JitOpTag::CallInline, calls, op.name())) return false;
        out.ops.back().b = static_cast<uint16_t>(op.n);
        return true;
      }
      case OpCode::CallMethod: return translate_method_call(i, op);
      case OpCode::Dup: {
        if (op.small == kDupTwo) {
          out.ops.emplace_back(JitOpTag::Dup2);
          return true;
        }
        if (drop[i]) {
          out.ops.emplace_back(JitOpTag::Nop);
          return true;
        }
        // A receiver and its method, the pair a method call takes: the
        // tiers keep only the receiver, so the pair is dropped only when the
        // walk finds the CallMethod that consumes it (a compound member
        // update such as `o.x += 1` duplicates its object the same way).
        if (has_next && at(i + 1).op == OpCode::GetMember) {
          if (std::optional<uint64_t> c = method_consumer(h + i + 1)) {
            drop[i + 1] = 1;
            method_of[*c - h] = static_cast<int64_t>(h + i + 1);
            out.ops.emplace_back(JitOpTag::Nop);
            return true;
          }
        }
        out.ops.emplace_back(JitOpTag::Dup);
        return true;
      }
      case OpCode::GetMember: {
        if (drop[i]) {
          out.ops.emplace_back(JitOpTag::Nop);
          return true;
        }
        // The prototype alias is no own property.
        if (op.name() == "__proto__") return false;
        return emit_named(op.name() == "length" ? JitOpTag::ArrayLen : JitOpTag::GetProp, props, op.name());
      }
      case OpCode::SetMember:
        if (op.name() == "__proto__") return false;
        return emit_named(JitOpTag::SetProp, props, op.name());
      case OpCode::GetIndex:
        if (read_key[i] >= 0) {
          out.ops.emplace_back(JitOpTag::GetProp, static_cast<uint16_t>(read_key[i]));
          return true;
        }
        out.ops.emplace_back(JitOpTag::GetIndex);
        return true;
      case OpCode::SetIndex:
        // An accessor-key write (a class's computed getter) is no plain store.
        if (op.small & kAccessorKeyWrite) return false;
        if (write_key[i] >= 0) {
          out.ops.emplace_back(JitOpTag::SetProp, static_cast<uint16_t>(write_key[i]));
          return true;
        }
        out.ops.emplace_back(JitOpTag::SetIndex);
        return true;
      case OpCode::MakeObject: return translate_object_literal(*op.list());
      default: {
        std::optional<JitOp> value = jit_value_op(op);
        if (!value) return false;
        out.ops.push_back(std::move(*value));
        return true;
      }
    }
  }

  bool translate_object_literal(const OpList& list) {
    auto keys = std::make_shared<LiteralKeys>();
    bool simple = true;
    for (size_t k = 0; k < list.keys.size(); ++k) {
      if (k >= list.kinds.size() || list.kinds[k] != PropKind::Named || !list.keys[k]) return false;
      if (k < list.flags.size() && list.flags[k]) return false;
      std::string_view key = list.keys[k]->text;
      if (key == "__proto__" || is_accessor_or_proxy_key(key) || is_write_mark_key(key)) simple = false;
      for (const Rc<StrData>& earlier : *keys)
        if (earlier->text == key) simple = false;
      keys->push_back(list.keys[k]);
    }
    if (list.kinds.size() != list.keys.size()) return false;
    JitOp make(JitOpTag::MakeObject);
    make.keys = std::move(keys);
    make.flag = simple ? 1 : 0;
    out.ops.push_back(std::move(make));
    return true;
  }

  // Every use of a let register lies inside the block of its latest
  // declaration: from that DeclareLet to the PopScope that closes the block.
  // One pass: the end of each instruction's block comes from a backward
  // walk that keeps the nearest PopScope by depth.
  bool let_uses_stay_in_their_blocks() const {
    std::vector<uint64_t> block_end(n, n);
    std::vector<uint64_t> nearest_pop;  // by depth
    for (uint64_t j = n; j-- > 0;) {
      int32_t d = depth[j];
      if (d == kUnknownDepth) continue;
      auto du = static_cast<size_t>(d);
      if (nearest_pop.size() <= du) nearest_pop.resize(du + 1, n);
      block_end[j] = nearest_pop[du];
      if (at(j).op == OpCode::PopScope) nearest_pop[du] = j;
    }
    std::vector<uint64_t> open_until(out.regs.size(), 0);
    for (uint64_t u = 0; u < n; ++u) {
      const JitOp& op = out.ops[u];
      bool reg_op = op.tag == JitOpTag::LoadReg || op.tag == JitOpTag::StoreReg || op.tag == JitOpTag::DeclareReg ||
                    op.tag == JitOpTag::DeclareLetReg;
      if (!reg_op || !out.let_regs[op.a]) continue;
      if (op.tag == JitOpTag::DeclareLetReg) open_until[op.a] = depth[u] == kUnknownDepth ? 0 : block_end[u];
      if (u >= open_until[op.a]) return false;
    }
    return true;
  }

  std::optional<TranslatedLoop> run() {
    if (!compute_scope_depths()) return std::nullopt;
    mark_private_field_checks();
    out.ops.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
      if (!translate_one(i)) return std::nullopt;
    out.regs = regs.take();
    out.var_regs.assign(out.regs.size(), false);
    out.let_regs.assign(out.regs.size(), false);
    for (uint16_t r : declared_vars) out.var_regs[r] = true;
    for (const JitOp& op : out.ops)
      if (op.tag == JitOpTag::DeclareLetReg) out.let_regs[op.a] = true;
    for (size_t r = 0; r < out.regs.size(); ++r)
      if (out.let_regs[r] && out.var_regs[r]) return std::nullopt;
    if (!let_uses_stay_in_their_blocks()) return std::nullopt;
    out.math_names = math.take();
    out.prop_names = props.take();
    out.call_names = calls.take();
    for (uint64_t i = 0; i < n; ++i) {
      OpCode c = at(i).op;
      if (c == OpCode::Store || c == OpCode::Declare || c == OpCode::DeclareLet) out.written_names.emplace(at(i).name());
    }
    return std::move(out);
  }
};

}  // namespace

std::optional<TranslatedLoop> jit_translate_loop(const std::vector<Op>& ops, uint64_t header, uint64_t jump) {
  if (header >= jump || jump >= ops.size()) return std::nullopt;
  LoopTranslator t(ops, header, jump);
  return t.run();
}

}  // namespace js
