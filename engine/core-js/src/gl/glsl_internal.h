#pragma once
// The linked form of a GLSL program, shared by the linker and the
// interpreter: flat node vectors with child indices, names resolved to
// slots, calls to function or built-in indices, operators to codes.
#include <cstring>
#include <string>
#include <vector>

#include "js/glsl.h"

namespace js {

enum class GlslBinOp : uint8_t { Or, And, Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div };
std::optional<GlslBinOp> glsl_binop_from_text(std::string_view op);
// The operator on evaluated operands; never fails.
GlslValue glsl_apply_binop(GlslBinOp op, const GlslValue& lhs, const GlslValue& rhs);

enum class LOp : uint8_t {
  Const,       // consts[ref]
  Var,         // vars[ref]
  Swizzle,     // a: base; lanes, nlanes (error when ref != 0: errors[ref - 1])
  CallUser,    // ref: function index; args list
  CallBuiltin, // ref: built-in index; args list
  CallUnknown, // errors[ref]: the unsupported-function text
  Negate,      // a
  Binary,      // a, b; binop
  Ternary,     // a, b, c
  Index,       // a, b
};

struct LExpr {
  LOp op = LOp::Const;
  GlslBinOp binop = GlslBinOp::Add;
  bool pure = true;  // no user-function call inside: evaluating it writes nothing
  uint8_t nlanes = 0;
  uint8_t lanes[4] = {0, 0, 0, 0};
  uint32_t a = 0, b = 0, c = 0;
  uint32_t list = 0, list_len = 0;  // into LinkedExprLists
  uint32_t ref = 0;
};

// How a name reads: the special slot, or the local slot (when bound), the
// input, the uniform and the written varying, in that order.
enum class LSpecial : uint8_t { None, Position, FragColor, FragCoord, PointSize };
struct LVar {
  LSpecial special = LSpecial::None;
  int32_t local = -1, konst = -1, input = -1, uniform = -1, varying = -1;
  std::string name;
  uint8_t swizzle_count = 4;  // the count a swizzle write gives when no local is bound
};

enum class LStmtOp : uint8_t {
  DeclInit, Decl, ArrayDecl, Assign, ExprStmt, If, For, While, Return, Discard, Block, Break, Continue,
};
enum class LTarget : uint8_t { Var, Swizzle, Index, Invalid, SwizzleNotVar, IndexNotVar };

struct LStmt {
  LStmtOp op = LStmtOp::Break;
  GlslType type = GlslType::Float;
  bool has_value = false;
  bool compound = false;       // Assign: op is not "="
  GlslBinOp binop = GlslBinOp::Add;
  LTarget target = LTarget::Var;
  uint32_t slot = 0;           // DeclInit, Decl, ArrayDecl: the local slot
  uint32_t var = 0;            // Assign: vars[var] of the target's name
  uint32_t value = 0;          // expression
  uint32_t target_expr = 0;    // Assign: the target as an expression (compound reads)
  uint32_t aux = 0;            // Assign Swizzle: the swizzle expression; Index: the index expression
  uint8_t wsrc[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // Assign Swizzle: the value lane each base lane takes
  uint32_t werror = 0;         // Assign Swizzle: errors[werror - 1] when the selector is bad
  // Assign: where a plain write goes.
  LSpecial wspecial = LSpecial::None;
  int32_t wlocal = -1, wvarying = -1;
  uint32_t body = 0, body_len = 0;      // into stmt_lists
  uint32_t else_body = 0, else_len = 0;
  uint32_t init = 0, step = 0;          // For
  uint64_t size = 0;                    // ArrayDecl
};

struct LFunction {
  uint32_t body = 0, body_len = 0;
  uint32_t nparams = 0;
  uint32_t nlocals = 0;
  std::vector<GlslType> param_types;
};

struct GlslLinked {
  GlslStage stage = GlslStage::Vertex;
  std::vector<LExpr> exprs;
  std::vector<uint32_t> expr_lists;
  std::vector<LStmt> stmts;
  std::vector<uint32_t> stmt_lists;
  std::vector<LVar> vars;
  std::vector<GlslValue> consts;
  std::vector<std::string> errors;
  std::vector<LFunction> functions;  // [0] is main
  std::vector<GlslGlobal> inputs, uniforms, varyings;
};

// The type mark of a local slot no declaration has typed.
inline constexpr uint8_t kGlslUntyped = 0xFF;
// A value stored in a local of a declared type (a GlslType, or
// kGlslUntyped): a scalar keeps the local's scalar type.
void glsl_coerce_local(uint8_t type, GlslValue& v);

// A float or a vector stored straight into a value, as assigning
// GlslValue::of_float or GlslValue::vec would, without the temporary: the
// hot built-ins and operators write their results in place this way.
[[gnu::always_inline]] inline void glsl_store_float(GlslValue& out, float v) {
  if (out.kind == GlslKind::Array) out.elems = GlslElements();
  out.kind = GlslKind::Float;
  out.count = 1;
  out.b = false;
  out.i = 0;
  out.f[0] = v, out.f[1] = 0.0f, out.f[2] = 0.0f, out.f[3] = 0.0f;
}
[[gnu::always_inline]] inline void glsl_store_vec(GlslValue& out, const std::array<float, 4>& lanes, uint8_t count) {
  if (out.kind == GlslKind::Array) out.elems = GlslElements();
  out.kind = GlslKind::Vec;
  out.count = count;
  out.b = false;
  out.i = 0;
  for (size_t k = 0; k < 4; ++k) out.f[k] = lanes[k];
}

// Four float lanes as one SIMD value (GCC vector extension).
typedef float GlslLanes __attribute__((vector_size(16)));

inline GlslLanes glsl_lanes_of(const GlslValue& v, bool broadcast) {
  if (broadcast) return GlslLanes{v.f[0], v.f[0], v.f[0], v.f[0]};
  GlslLanes l;
  std::memcpy(&l, v.f.data(), sizeof l);
  return l;
}

// The arithmetic of floats and vectors (a vector with a vector of its count
// or with a float) written straight into `out`, as glsl_apply_binop computes
// it: all four lanes at once, those past the count cleared. False for every
// other shape, operator or target.
inline bool glsl_lanes_in_place(GlslBinOp op, const GlslValue& a, const GlslValue& b, GlslValue& out) {
  if (op < GlslBinOp::Add || out.kind == GlslKind::Array) return false;
  const bool af = a.kind == GlslKind::Float, bf = b.kind == GlslKind::Float;
  uint8_t n = 0;
  if (af && bf) n = 1;
  else if (a.kind == GlslKind::Vec && a.count >= 2 && a.count <= 4 &&
           (bf || (b.kind == GlslKind::Vec && b.count == a.count)))
    n = a.count;
  else if (af && b.kind == GlslKind::Vec && b.count >= 2 && b.count <= 4) n = b.count;
  else return false;
  const GlslLanes x = glsl_lanes_of(a, af), y = glsl_lanes_of(b, bf);
  GlslLanes r;
  switch (op) {
    case GlslBinOp::Add: r = x + y; break;
    case GlslBinOp::Sub: r = x - y; break;
    case GlslBinOp::Mul: r = x * y; break;
    default: r = x / y; break;
  }
  static constexpr float kKeep[5][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}};
  GlslLanes keep;
  std::memcpy(&keep, kKeep[n], sizeof keep);
  r = keep != 0 ? r : GlslLanes{0, 0, 0, 0};
  out.kind = n == 1 ? GlslKind::Float : GlslKind::Vec;
  out.count = n;
  out.b = false;
  out.i = 0;
  std::memcpy(out.f.data(), &r, sizeof r);
  return true;
}

// The evaluated arguments of a built-in call, each by pointer: the
// interpreter hands literals and names over in place, without copies.
class GlslArgs {
 public:
  GlslArgs(const GlslValue* const* values, size_t n) : values_(values), n_(n) {}
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  const GlslValue& operator[](size_t i) const { return *values_[i]; }

  struct Iterator {
    const GlslValue* const* at;
    const GlslValue& operator*() const { return **at; }
    Iterator& operator++() { return ++at, *this; }
    bool operator!=(const Iterator& o) const { return at != o.at; }
  };
  Iterator begin() const { return {values_}; }
  Iterator end() const { return {values_ + n_}; }

 private:
  const GlslValue* const* values_;
  size_t n_;
};

// A built-in by index on its arguments, its value stored in `result`.
base::Result<void> glsl_call_builtin_args(int32_t index, GlslArgs args, const GlslInvocation& inv, GlslValue& result);

// Evaluates a linked expression outside any function (the linker's const
// evaluation).
base::Result<GlslValue> glsl_eval_linked(const GlslLinked& linked, uint32_t e, GlslInvocation& inv);

}  // namespace js
