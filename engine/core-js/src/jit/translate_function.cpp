// Bytecode to the JIT's ops, one function body at a time: the body is walked
// from its entry in instruction order, one op per instruction (a `this.name`
// read takes two), forward jumps only, until the Return that no jump passes.
// Anything the function tiers do not run refuses the whole body.
#include <algorithm>
#include <unordered_map>

#include "base/debug_quote.h"
#include "jit/loop_ir.h"

namespace js {

namespace {

constexpr uint32_t kMaxTranslationSteps = 256;

struct FunctionTranslator {
  const std::vector<Op>& code;
  const FnDef& def;
  bool self_calls, this_props_allowed;
  JitFunction out;
  NameTable locals, free, this_props;
  // A parameter name to its position; a repeated name binds the last one, as
  // the call's parameter binding does.
  std::unordered_map<std::string_view, uint16_t> params;
  std::vector<uint64_t> op_at;  // by position from the entry: ops made before it
  std::vector<std::pair<size_t, uint64_t>> jumps;  // (op index, target position)
  uint64_t farthest = 0;
  int32_t scope_depth = 0;

  FunctionTranslator(const std::vector<Op>& c, const FnDef& d, bool self, bool this_allowed)
      : code(c), def(d), self_calls(self), this_props_allowed(this_allowed) {}

  std::string_view own_name() const { return def.name ? std::string_view(def.name->text) : std::string_view(); }

  bool emit_named(JitOpTag tag, NameTable& table, std::string_view name) {
    std::optional<uint16_t> index = table.intern(name);
    if (!index) return false;
    out.ops.emplace_back(tag, *index);
    return true;
  }

  bool translate_load(uint64_t at, const Op& op, uint64_t& consumed) {
    std::string_view name = op.name();
    // Inside a with body or eval code a name may be the with-object's.
    if (op.slot == kSlotNeverCache) return false;
    // A local read where it may still be uninitialized is the interpreter's.
    if ((op.small & kChecksUninitialized) && local_slot(name)) return false;
    if (name == "this") {
      if (!this_props_allowed || at + 1 >= code.size() || code[at + 1].op != OpCode::GetMember) return false;
      consumed = 2;
      return emit_named(JitOpTag::LoadThisProp, this_props, code[at + 1].name());
    }
    if (name == "arguments") return false;
    if (auto p = params.find(name); p != params.end()) {
      out.ops.emplace_back(JitOpTag::LoadArg, p->second);
      return true;
    }
    if (std::optional<uint16_t> slot = local_slot(name)) {
      out.ops.emplace_back(JitOpTag::LoadLocal, *slot);
      return true;
    }
    return emit_named(JitOpTag::LoadUpvalue, free, name);
  }

  std::optional<uint16_t> local_slot(std::string_view name) const { return locals.find(name); }

  bool translate_declare(const Op& op) {
    std::string_view name = op.name();
    if (params.count(name) || (op.op == OpCode::DeclareLet && op.small == kDeclareUninitialized)) return false;
    // A name read from outside before its declaration would change meaning
    // halfway through the body.
    if (free.find(name)) return false;
    // A block's own let would share the slot of a same-named outer binding
    // and outlive its block: only the body's top-level lets are locals.
    if (op.op == OpCode::DeclareLet && scope_depth != 0) return false;
    return emit_named(JitOpTag::DeclareLocal, locals, name);
  }

  bool translate_jump(uint64_t pos, const Op& op) {
    if (op.n < def.entry) return false;
    uint64_t target = op.n - def.entry;
    if (target <= pos) return false;
    jumps.emplace_back(out.ops.size(), target);
    farthest = std::max(farthest, target);
    out.ops.emplace_back(op.op == OpCode::Jump ? JitOpTag::JumpInner : JitOpTag::JumpIfFalseInner);
    return true;
  }

  // A call of the function's own name, read as a free variable: a parameter
  // or local of that name is some other value.
  bool translate_call(const Op& op) {
    std::string_view name = own_name();
    if (!self_calls || name.empty() || !op.text() || op.name() != name || op.n >= 65536) return false;
    if (params.count(name) || local_slot(name) || !free.find(name)) return false;
    out.ops.emplace_back(JitOpTag::SelfCall, static_cast<uint16_t>(op.n));
    return true;
  }

  void patch_jumps() {
    for (auto [index, target] : jumps) out.ops[index].target = op_at[target];
  }

  // One instruction at `pos`; `consumed` becomes the instructions it took,
  // `done` is set at the body's last Return.
  bool translate_one(uint64_t pos, uint64_t& consumed, bool& done) {
    uint64_t at = def.entry + pos;
    const Op& op = code[at];
    consumed = 1;
    switch (op.op) {
      case OpCode::Load: return translate_load(at, op, consumed);
      case OpCode::Store: {
        if (op.slot == kSlotNeverCache || (op.small & kChecksUninitialized)) return false;
        std::optional<uint16_t> slot = local_slot(op.name());
        if (!slot) return false;
        out.ops.emplace_back(JitOpTag::StoreLocal, *slot);
        return true;
      }
      case OpCode::Declare:
      case OpCode::DeclareLet: return translate_declare(op);
      case OpCode::PushScope:
        ++scope_depth;
        out.ops.emplace_back(JitOpTag::Nop);
        return true;
      case OpCode::PopScope:
        --scope_depth;
        out.ops.emplace_back(JitOpTag::Nop);
        return true;
      case OpCode::ClearCompletion: out.ops.emplace_back(JitOpTag::Nop); return true;
      case OpCode::Pop:
      case OpCode::PopCompletion: out.ops.emplace_back(JitOpTag::PopVal); return true;
      case OpCode::Dup: out.ops.emplace_back(op.small == kDupTwo ? JitOpTag::Dup2 : JitOpTag::Dup); return true;
      case OpCode::JumpIfFalse:
      case OpCode::Jump: return translate_jump(pos, op);
      case OpCode::Call: return translate_call(op);
      case OpCode::Return:
        if (out.ops.empty()) return false;
        if (pos >= farthest) {
          done = true;
          return true;
        }
        // An early return: a jump to the end.
        jumps.emplace_back(out.ops.size(), ~uint64_t{0});
        out.ops.emplace_back(JitOpTag::JumpInner);
        return true;
      default: {
        std::optional<JitOp> value = jit_value_op(op);
        if (!value) return false;
        out.ops.push_back(std::move(*value));
        return true;
      }
    }
  }

  std::optional<JitFunction> run() {
    if (def.is_async || def.is_generator || !def.params || def.params->size() >= 65536) return std::nullopt;
    for (size_t i = 0; i < def.params->size(); ++i) {
      const std::string& p = (*def.params)[i];
      if (!p.empty() && p[0] == '\0') return std::nullopt;
      params[p] = static_cast<uint16_t>(i);
    }
    // The body's top-level names the call binds (undefined) before it runs.
    if (def.call_names)
      for (const auto& [name, hash] : def.call_names->locals) {
        out.ops.emplace_back(JitOpTag::PushUndef);
        if (params.count(name->text) || !emit_named(JitOpTag::DeclareLocal, locals, name->text)) return std::nullopt;
      }
    uint64_t pos = 0;
    for (uint32_t step = 1;; ++step) {
      if (step > kMaxTranslationSteps || def.entry + pos >= code.size()) return std::nullopt;
      while (op_at.size() <= pos) op_at.push_back(out.ops.size());
      uint64_t consumed = 1;
      bool done = false;
      if (!translate_one(pos, consumed, done)) return std::nullopt;
      if (done) break;
      pos += consumed;
    }
    for (auto& [index, target] : jumps)
      if (target == ~uint64_t{0}) target = pos;
    patch_jumps();
    if (locals.names().size() > 0xFFFF) return std::nullopt;
    out.free = free.take();
    out.locals = static_cast<uint16_t>(locals.names().size());
    out.this_props = this_props.take();
    return std::move(out);
  }
};

}  // namespace

std::optional<JitFunction> jit_translate_function(const std::vector<Op>& ops, const FnDef& def, bool self_calls,
                                                  bool this_props) {
  FunctionTranslator t(ops, def, self_calls, this_props);
  return t.run();
}

std::string translated_function_listing(const JitFunction& fn) {
  std::string out;
  for (size_t i = 0; i < fn.ops.size(); ++i) out += std::to_string(i) + " " + jit_op_text(fn.ops[i]) + "\n";
  out += "locals: " + std::to_string(fn.locals) + "\n";
  auto names = [&](const char* label, const std::vector<std::string>& list) {
    if (list.empty()) return;
    out += label;
    for (const std::string& name : list) out += " " + base::debug_quoted(name);
    out += "\n";
  };
  names("free:", fn.free);
  names("this:", fn.this_props);
  return out;
}

}  // namespace js
