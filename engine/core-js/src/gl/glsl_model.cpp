// The type keywords and the text dump of a parsed program (one node per
// line, two spaces per level), which `ombrix-cli glsl-parse` prints.
#include <charconv>
#include <string>

#include "js/glsl.h"

namespace js {

namespace {

// Maps GLSL type keywords to enum values and back through one table, and turns a parsed program
// into indented text. The table is indexed by the numeric value of GlslType, so its order must
// match the enum; moving a keyword here alone would rename types in both directions. glsl_dump
// writes the program's sections in a fixed order and hands statements and expressions to a Dumper,
// which recurses through the tree and appends lines to one string. Depth travels as an argument,
// so no indentation state has to be restored on the way back up.
constexpr std::string_view kTypeNames[kGlslTypeCount] = {
    "void", "bool", "int", "float", "vec2", "vec3", "vec4", "ivec2", "ivec3",
    "ivec4", "bvec2", "bvec3", "bvec4", "mat2", "mat3", "mat4", "sampler2D",
};

std::string float_text(float v) {
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, end);
  if (s.find_first_of(".eni") == std::string::npos) s += ".0";
  return s;
}

class Dumper {
 public:
  std::string out;

  void line(int depth, std::string_view text) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
  }

  void expr(const GlslExpr& e, int depth) {
    switch (e.kind) {
      case GlslExprKind::FloatLit: line(depth, "FloatLit " + float_text(e.fvalue)); break;
      case GlslExprKind::IntLit: line(depth, "IntLit " + std::to_string(e.ivalue)); break;
      case GlslExprKind::BoolLit: line(depth, e.ivalue ? "BoolLit true" : "BoolLit false"); break;
      case GlslExprKind::Var: line(depth, "Var " + e.text); break;
      case GlslExprKind::Swizzle: line(depth, "Swizzle " + e.text); break;
      case GlslExprKind::Call: line(depth, "Call " + e.text); break;
      case GlslExprKind::Unary: line(depth, std::string("Unary ") + e.unary_op); break;
      case GlslExprKind::Binary: line(depth, "Binary " + e.text); break;
      case GlslExprKind::Ternary: line(depth, "Ternary"); break;
      case GlslExprKind::Index: line(depth, "Index"); break;
    }
    // Children follow their parent in stored order, and that order carries meaning: left before
    // right for a Binary, condition first for a Ternary, base before index for an Index.
    for (const GlslExprPtr& k : e.kids) expr(*k, depth + 1);
  }

  void stmts(const GlslStmtList& list, int depth) {
    for (const GlslStmtPtr& s : list) stmt(*s, depth);
  }

  void group(std::string_view name, const GlslStmtList& list, int depth) {
    line(depth, name);
    stmts(list, depth + 1);
  }

  void stmt(const GlslStmt& s, int depth) {
    std::string type(glsl_type_name(s.type));
    switch (s.kind) {
      case GlslStmtKind::DeclInit:
        line(depth, "DeclInit " + type + " " + s.name);
        expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::Decl: line(depth, "Decl " + type + " " + s.name); break;
      case GlslStmtKind::ArrayDecl:
        line(depth, "ArrayDecl " + type + " " + s.name + "[" + std::to_string(s.size) + "]");
        break;
      case GlslStmtKind::Assign:
        line(depth, "Assign " + s.op);
        expr(*s.target, depth + 1);
        expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::ExprStmt:
        line(depth, "ExprStmt");
        expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::If:
        line(depth, "If");
        expr(*s.value, depth + 1);
        group("Then", s.body, depth + 1);
        // An empty else list prints nothing, so "else {}" and no else at all give the same dump.
        if (!s.else_body.empty()) group("Else", s.else_body, depth + 1);
        break;
      case GlslStmtKind::For:
        line(depth, "For");
        // Printed in source order: start, condition, step, then body. The three clauses are
        // dereferenced without a test because the parser fills them in for each For it builds.
        stmt(*s.init, depth + 1);
        expr(*s.value, depth + 1);
        stmt(*s.step, depth + 1);
        group("Body", s.body, depth + 1);
        break;
      case GlslStmtKind::While:
        line(depth, "While");
        expr(*s.value, depth + 1);
        group("Body", s.body, depth + 1);
        break;
      case GlslStmtKind::Return:
        line(depth, "Return");
        // A bare "return;" leaves the value pointer null, hence the test.
        if (s.value) expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::Block: group("Block", s.body, depth); break;
      case GlslStmtKind::Break: line(depth, "Break"); break;
      case GlslStmtKind::Continue: line(depth, "Continue"); break;
      case GlslStmtKind::Discard: line(depth, "Discard"); break;
    }
  }
};

}  // namespace

std::optional<GlslType> glsl_type_from_name(std::string_view name) {
  for (size_t i = 0; i < kGlslTypeCount; ++i)
    if (kTypeNames[i] == name) return static_cast<GlslType>(i);
  return std::nullopt;
}

std::string_view glsl_type_name(GlslType type) { return kTypeNames[static_cast<size_t>(type)]; }

// Counts columns for a matrix, not its floats: mat3 gives 3, not 9. The scalars, void and
// sampler2D fall to the default of 1.
uint8_t glsl_type_components(GlslType type) {
  switch (type) {
    case GlslType::Vec2: case GlslType::IVec2: case GlslType::BVec2: case GlslType::Mat2: return 2;
    case GlslType::Vec3: case GlslType::IVec3: case GlslType::BVec3: case GlslType::Mat3: return 3;
    case GlslType::Vec4: case GlslType::IVec4: case GlslType::BVec4: case GlslType::Mat4: return 4;
    default: return 1;
  }
}

// Sections come out grouped by kind, not in source order: a uniform written before an attribute
// still prints after it.
std::string glsl_dump(const GlslProgram& p) {
  Dumper d;
  d.line(0, "Program");
  for (const GlslGlobal& g : p.attributes) d.line(1, "Attribute " + std::string(glsl_type_name(g.type)) + " " + g.name);
  for (const GlslGlobal& g : p.uniforms) d.line(1, "Uniform " + std::string(glsl_type_name(g.type)) + " " + g.name);
  for (const GlslGlobal& g : p.varyings) d.line(1, "Varying " + std::string(glsl_type_name(g.type)) + " " + g.name);
  for (const GlslConst& c : p.constants) {
    d.line(1, "Const " + std::string(glsl_type_name(c.type)) + " " + c.name);
    d.expr(*c.value, 2);
  }
  for (const GlslFunction& f : p.functions) {
    d.line(1, "Function " + std::string(glsl_type_name(f.return_type)) + " " + f.name);
    // param_types and param_names run in parallel; the parser pushes to both for each parameter it
    // reads.
    for (size_t i = 0; i < f.param_names.size(); ++i)
      d.line(2, "Param " + std::string(glsl_type_name(f.param_types[i])) + " " + f.param_names[i]);
    d.group("Body", f.body, 2);
  }
  d.group("Main", p.main_body, 1);
  return d.out;
}

}  // namespace js
