// Fragment programs of straight-line statements run over a span of
// fragments at once: each statement and each expression node is walked once
// per span, and its operation applied to every fragment of the span in one
// loop. Every fragment computes with the very functions a single run uses
// (the operators, glsl_call_builtin_args, the local coercion), so the span
// gives the bytes the one-by-one runs give; it only takes the tree walk, the
// name lookups and the statement dispatch out of the per-fragment cost.
//
// Only programs whose main is declarations and plain stores (to locals and
// gl_FragColor) of expressions without user calls qualify: there every
// fragment runs the same statements, and the kinds of all values are the
// same for all of them. Any failure (an error a run would report, a budget
// the span would exhaust) makes run() refuse the span, and the caller runs
// its fragments one by one, which reports exactly what a single run does.
#include "gl/glsl_span.h"

namespace js {

namespace {

// Bounds on what a span stores per fragment, so its storage stays small
// whatever the shader's size (larger programs run one fragment at a time).
constexpr size_t kMaxNodes = 512;
constexpr size_t kMaxLocals = 64;
constexpr size_t kMaxInputs = 32;
constexpr uint32_t kMaxArgs = 4;

bool plain_local_store(const LStmt& s) {
  return s.target == LTarget::Var && !s.compound && s.wspecial == LSpecial::None && s.wvarying < 0 && s.wlocal >= 0;
}
bool frag_color_store(const LStmt& s) {
  return s.target == LTarget::Var && !s.compound && s.wspecial == LSpecial::FragColor && s.wvarying < 0;
}

// Whether the expression tree under `index` has only the node kinds a span
// evaluates.
bool span_expression(const GlslLinked& L, uint32_t index, uint32_t depth) {
  if (index >= L.exprs.size() || depth > kGlslMaxNesting + 8) return false;
  const LExpr& e = L.exprs[index];
  if (!e.pure) return false;
  switch (e.op) {
    case LOp::Const: case LOp::Var: return true;
    case LOp::Swizzle: return e.ref == 0 && span_expression(L, e.a, depth + 1);
    case LOp::Negate: return span_expression(L, e.a, depth + 1);
    case LOp::Binary: return span_expression(L, e.a, depth + 1) && span_expression(L, e.b, depth + 1);
    case LOp::CallBuiltin:
      if (e.list_len > kMaxArgs) return false;
      for (uint32_t i = 0; i < e.list_len; ++i)
        if (!span_expression(L, L.expr_lists[e.list + i], depth + 1)) return false;
      return true;
    default: return false;
  }
}

}  // namespace

std::unique_ptr<GlslSpan> GlslSpan::for_program(const GlslLinked& L, const GlslInvocation& inv) {
  if (L.stage != GlslStage::Fragment || L.functions.empty() || inv.linked != &L) return nullptr;
  const LFunction& main = L.functions[0];
  if (L.exprs.size() > kMaxNodes || main.nlocals > kMaxLocals || L.inputs.size() > kMaxInputs) return nullptr;
  if (main.body_len == 0 || main.body_len > kGlslStepBudget) return nullptr;
  bool writes_color = false;
  for (uint32_t i = 0; i < main.body_len; ++i) {
    const LStmt& s = L.stmts[L.stmt_lists[main.body + i]];
    switch (s.op) {
      case LStmtOp::Decl: break;
      case LStmtOp::DeclInit:
        if (!span_expression(L, s.value, 0)) return nullptr;
        break;
      case LStmtOp::Assign:
        if (!(plain_local_store(s) || frag_color_store(s)) || !span_expression(L, s.value, 0)) return nullptr;
        writes_color = writes_color || frag_color_store(s);
        break;
      default: return nullptr;
    }
  }
  if (!writes_color) return nullptr;
  return std::unique_ptr<GlslSpan>(new GlslSpan(L));
}

GlslSpan::GlslSpan(const GlslLinked& linked)
    : L(linked),
      nodes_(L.exprs.size() * kWidth),
      locals_(size_t{L.functions[0].nlocals} * kWidth),
      inputs_(L.inputs.size() * kWidth),
      fed_(L.inputs.size(), 0),
      bound_(L.functions[0].nlocals, 0),
      types_(L.functions[0].nlocals, kGlslUntyped) {}

void GlslSpan::feed_input(int32_t slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < fed_.size()) fed_[static_cast<size_t>(slot)] = 1;
}

GlslSpan::Source GlslSpan::variable(const LVar& v, const GlslInvocation& inv) const {
  // The order a single run reads a name in.
  switch (v.special) {
    case LSpecial::FragColor: return color_written_ ? Source{frag_color_, 1} : Source{};
    case LSpecial::FragCoord: return {frag_coord_, 1};
    case LSpecial::None: break;
    default: return {};
  }
  if (v.local >= 0 && static_cast<size_t>(v.local) < bound_.size() && bound_[static_cast<size_t>(v.local)])
    return {&locals_[static_cast<size_t>(v.local) * kWidth], 1};
  if (v.konst >= 0) return {&L.consts[static_cast<size_t>(v.konst)], 0};
  if (v.input >= 0 && inv.input_present[static_cast<size_t>(v.input)]) {
    if (fed_[static_cast<size_t>(v.input)]) return {&inputs_[static_cast<size_t>(v.input) * kWidth], 1};
    return {&inv.inputs[static_cast<size_t>(v.input)], 0};
  }
  if (v.uniform >= 0) return {&inv.uniforms[static_cast<size_t>(v.uniform)], 0};
  return {};  // a varying this stage never writes, or an undefined name
}

GlslSpan::Source GlslSpan::eval(uint32_t index, size_t n, const GlslInvocation& inv) {
  const LExpr& e = L.exprs[index];
  GlslValue* out = &nodes_[size_t{index} * kWidth];
  switch (e.op) {
    case LOp::Const: return {&L.consts[e.ref], 0};
    case LOp::Var: return variable(L.vars[e.ref], inv);
    case LOp::Swizzle: {
      const Source b = eval(e.a, n, inv);
      if (!b.at) return {};
      for (size_t k = 0; k < n; ++k) {
        const std::array<float, 4> l = glsl_value_to_vec4(b[k]);
        if (e.nlanes == 1) {
          glsl_store_float(out[k], l[e.lanes[0]]);
          continue;
        }
        std::array<float, 4> r{};
        for (uint8_t i = 0; i < e.nlanes; ++i) r[i] = l[e.lanes[i]];
        glsl_store_vec(out[k], r, e.nlanes);
      }
      return {out, 1};
    }
    case LOp::Negate: {
      const Source v = eval(e.a, n, inv);
      if (!v.at) return {};
      for (size_t k = 0; k < n; ++k) out[k] = glsl_negate(v[k]);
      return {out, 1};
    }
    case LOp::Binary: {
      const Source a = eval(e.a, n, inv);
      if (!a.at) return {};
      const Source b = eval(e.b, n, inv);
      if (!b.at) return {};
      for (size_t k = 0; k < n; ++k)
        if (!glsl_lanes_in_place(e.binop, a[k], b[k], out[k])) out[k] = glsl_apply_binop(e.binop, a[k], b[k]);
      return {out, 1};
    }
    case LOp::CallBuiltin: {
      Source args[kMaxArgs];
      for (uint32_t i = 0; i < e.list_len; ++i) {
        args[i] = eval(L.expr_lists[e.list + i], n, inv);
        if (!args[i].at) return {};
      }
      const GlslValue* values[kMaxArgs];
      for (size_t k = 0; k < n; ++k) {
        for (uint32_t i = 0; i < e.list_len; ++i) values[i] = &args[i][k];
        if (!glsl_call_builtin_args(static_cast<int32_t>(e.ref), GlslArgs(values, e.list_len), inv, out[k]))
          return {};
      }
      return {out, 1};
    }
    default: return {};
  }
}

bool GlslSpan::run(size_t n, const GlslInvocation& inv, uint64_t& draw_steps_left) {
  const LFunction& main = L.functions[0];
  if (n == 0) return true;
  if (n > kWidth) return false;
  // Every fragment runs every statement: the span fits the draw's budget
  // whole, or its fragments run one by one to the step that stops them.
  const uint64_t steps = uint64_t{main.body_len} * n;
  if (draw_steps_left < steps) return false;
  std::fill(bound_.begin(), bound_.end(), 0);
  std::fill(types_.begin(), types_.end(), kGlslUntyped);
  color_written_ = false;
  for (uint32_t i = 0; i < main.body_len; ++i) {
    const LStmt& s = L.stmts[L.stmt_lists[main.body + i]];
    if (s.op == LStmtOp::Decl) {
      GlslValue* slot = &locals_[size_t{s.slot} * kWidth];
      for (size_t k = 0; k < n; ++k) slot[k] = GlslValue::zero_of(s.type);
      bound_[s.slot] = 1;
      types_[s.slot] = static_cast<uint8_t>(s.type);
      continue;
    }
    const Source v = eval(s.value, n, inv);
    if (!v.at) return false;
    if (frag_color_store(s) && s.op == LStmtOp::Assign) {
      for (size_t k = 0; k < n; ++k) frag_color_[k] = v[k];
      color_written_ = true;
      continue;
    }
    const uint32_t local = s.op == LStmtOp::DeclInit ? s.slot : static_cast<uint32_t>(s.wlocal);
    if (s.op == LStmtOp::DeclInit) types_[local] = static_cast<uint8_t>(s.type);
    GlslValue* slot = &locals_[size_t{local} * kWidth];
    for (size_t k = 0; k < n; ++k) {
      slot[k] = v[k];
      glsl_coerce_local(types_[local], slot[k]);
    }
    bound_[local] = 1;
  }
  if (!color_written_) return false;
  draw_steps_left -= steps;
  return true;
}

}  // namespace js
