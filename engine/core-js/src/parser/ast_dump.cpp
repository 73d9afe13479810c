// Readable indented dump of a syntax tree: one node per line, children two
// spaces deeper, labelled where a node has several child lists.
#include "base/float_text.h"
#include "js/ast.h"
#include "parser/ast_nodes.h"

#include <cmath>

namespace js {
namespace {

// Walks a syntax tree depth first and builds its text form in one string. dump_ast creates a
// Dumper and hands it each top-level statement at depth 0; stmt and expr then call each other,
// because statements hold expressions and function expressions hold statement bodies. Both select
// a branch from the node type that visit_node supplies, write the node's own line first and then
// its children at a greater depth. Text reaches the result only through line, so the depth passed
// down alone decides the indentation. Call stack use grows with the nesting of the tree.
class Dumper {
 public:
  // Grows by appending and is never cleared, so a second walk with the same object would add to
  // the text of the first.
  std::string out;

  void line(int depth, const std::string& text) {
    // Depth must not be negative: the cast would turn -1 into a huge count and append would throw.
    // Depth 3 gives 6 spaces.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
  }

  static std::string number(double v) {
    // Infinities and NaN get fixed spellings here and never reach format_f64. The sign test is
    // enough for an infinity, so negative infinity gives "-inf".
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (std::isnan(v)) return "NaN";
    return base::format_f64(v);
  }

  // Joins the quoted names inside brackets, with the separator written before each item except the
  // first. An empty list gives "[]", so a function without parameters still shows its parameter
  // list.
  static std::string names(const std::vector<std::string>& list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) s += ", ";
      s += quote_text(list[i]);
    }
    return s + "]";
  }

  // The label is written even when the list is empty, which keeps an empty block distinguishable
  // from one that is not there.
  void list(int depth, const char* label, const std::vector<Stmt>& stmts) {
    line(depth, label);
    for (const auto& s : stmts) stmt(depth + 1, s);
  }

  void labelled(int depth, const char* label, const Expr& e) {
    line(depth, label);
    expr(depth + 1, e);
  }

  // The branches are resolved at compile time for each node type, so each may use fields that only
  // its own type has. There is no final else: a node type without a branch compiles and prints
  // nothing, so a new type needs a branch here. An absent handle also prints nothing, because
  // visit_node then makes no call.
  void expr(int d, const Expr& e) {
    visit_node(e,
        [&](const auto& n) {
          using N = std::decay_t<decltype(n)>;
          // Names before :: are looked up among scopes and types only, so expr::Number is found
          // even though this class has a method called expr.
          if constexpr (std::is_same_v<N, expr::Number>) line(d, "Number " + number(n.value));
          else if constexpr (std::is_same_v<N, expr::BigIntLit>) line(d, "BigIntLit " + i128_to_string(n.value));
          else if constexpr (std::is_same_v<N, expr::Seq>) {
            line(d, "Seq");
            for (const auto& x : n.items) expr(d + 1, x);
          } else if constexpr (std::is_same_v<N, expr::RegexLit>)
            line(d, "RegexLit " + quote_text(n.pattern) + " " + quote_text(n.flags));
          else if constexpr (std::is_same_v<N, expr::Str>) line(d, "Str " + quote_text(n.value));
          else if constexpr (std::is_same_v<N, expr::Bool>) line(d, n.value ? "Bool true" : "Bool false");
          else if constexpr (std::is_same_v<N, expr::Null>) line(d, "Null");
          else if constexpr (std::is_same_v<N, expr::Undefined>) line(d, "Undefined");
          else if constexpr (std::is_same_v<N, expr::Ident>) line(d, "Ident " + quote_text(n.name));
          else if constexpr (std::is_same_v<N, expr::Unary>) {
            line(d, "Unary " + quote_text(n.op));
            expr(d + 1, *n.expr);
          } else if constexpr (std::is_same_v<N, expr::Binary> || std::is_same_v<N, expr::Logical>) {
            // Both types have the same fields and share one branch; the prefix keeps them apart in
            // the output.
            line(d, std::string(std::is_same_v<N, expr::Binary> ? "Binary " : "Logical ") + quote_text(n.op));
            expr(d + 1, *n.left);
            expr(d + 1, *n.right);
          } else if constexpr (std::is_same_v<N, expr::Assign>) {
            line(d, "Assign " + quote_text(n.name));
            expr(d + 1, *n.value);
          } else if constexpr (std::is_same_v<N, expr::Conditional>) {
            line(d, "Conditional");
            // The three children carry no labels because all are written each time, so their
            // position tells test, consequent and alternative apart.
            expr(d + 1, *n.test);
            expr(d + 1, *n.cons);
            expr(d + 1, *n.alt);
          } else if constexpr (std::is_same_v<N, expr::Call> || std::is_same_v<N, expr::New> ||
                               std::is_same_v<N, expr::OptionalCall>) {
            line(d, std::is_same_v<N, expr::Call> ? "Call" : std::is_same_v<N, expr::New> ? "New" : "OptionalCall");
            expr(d + 1, *n.callee);
            // The callee sits directly under the node and the arguments one level below a label.
            // At d = 0 the callee is indented 2 spaces, "args:" 2 and each argument 4. Without
            // arguments the label is left out, so a bare callee means an empty argument list.
            if (!n.args.empty()) {
              line(d + 1, "args:");
              for (const auto& x : n.args) expr(d + 2, x);
            }
          } else if constexpr (std::is_same_v<N, expr::IterArr>) {
            line(d, "IterArr");
            expr(d + 1, *n.value);
          } else if constexpr (std::is_same_v<N, expr::Member> || std::is_same_v<N, expr::OptionalMember>) {
            line(d, std::string(std::is_same_v<N, expr::Member> ? "Member " : "OptionalMember ") +
                        quote_text(n.property));
            expr(d + 1, *n.object);
          } else if constexpr (std::is_same_v<N, expr::Index> || std::is_same_v<N, expr::OptionalIndex>) {
            line(d, std::is_same_v<N, expr::Index> ? "Index" : "OptionalIndex");
            expr(d + 1, *n.object);
            expr(d + 1, *n.index);
          } else if constexpr (std::is_same_v<N, expr::AssignMember>) {
            line(d, "AssignMember " + quote_text(n.property));
            expr(d + 1, *n.object);
            expr(d + 1, *n.value);
          } else if constexpr (std::is_same_v<N, expr::AssignIndex>) {
            line(d, "AssignIndex");
            expr(d + 1, *n.object);
            expr(d + 1, *n.index);
            expr(d + 1, *n.value);
          } else if constexpr (std::is_same_v<N, expr::Array>) {
            line(d, "Array");
            for (const auto& x : n.items) expr(d + 1, x);
          } else if constexpr (std::is_same_v<N, expr::Object>) {
            line(d, "Object");
            for (const auto& [key, value] : n.entries) {
              // The key is a variant, and get_if returns null for the alternatives it does not
              // hold. Whatever is neither Static nor Computed falls to the last branch as a
              // spread.
              if (auto* s = std::get_if<PropKey::Static>(&key.key)) {
                line(d + 1, "Static " + quote_text(s->text));
              } else if (auto* c = std::get_if<PropKey::Computed>(&key.key)) {
                line(d + 1, "Computed");
                // The key expression goes one level deeper than the value so the two cannot be
                // confused. At d = 0 "Computed" is indented 2 spaces, its key 6 and the value 4.
                expr(d + 3, *c->key);
              } else {
                line(d + 1, "Spread");
              }
              // Shared by all three kinds of entry; for a spread, this is the expression being
              // spread.
              expr(d + 2, value);
            }
          } else if constexpr (std::is_same_v<N, expr::Function>) {
            // Shows parameters and flags but not expected_args, own_name or is_method, which
            // Function's operator== does compare. Two functions can therefore dump alike and still
            // be unequal.
            line(d, std::string("Function ") + names(n.params) + (n.is_async ? " async" : "") +
                        (n.is_arrow ? " arrow" : ""));
            for (const auto& s : n.body) stmt(d + 1, s);
          } else if constexpr (std::is_same_v<N, expr::Generator>) {
            line(d, std::string("Generator ") + names(n.params) + (n.is_async ? " async" : ""));
            for (const auto& s : n.body) stmt(d + 1, s);
          } else if constexpr (std::is_same_v<N, expr::Yield>) {
            line(d, n.delegate ? "Yield delegate" : "Yield");
            // A yield may have no operand, so the pointer is tested before it is followed.
            if (n.arg) expr(d + 1, *n.arg);
          } else if constexpr (std::is_same_v<N, expr::Await>) {
            line(d, "Await");
            expr(d + 1, *n.value);
          } else if constexpr (std::is_same_v<N, expr::Update>) {
            line(d, "Update " + quote_text(n.op) + (n.prefix ? " prefix" : " postfix"));
            expr(d + 1, *n.target);
          } else if constexpr (std::is_same_v<N, expr::Spread>) {
            line(d, "Spread");
            expr(d + 1, *n.value);
          }
        });
  }

  // Works as expr does, including the silent result for a type without a branch. Optional children
  // are tested before they are dereferenced.
  void stmt(int d, const Stmt& s) {
    visit_node(s,
        [&](const auto& n) {
          using N = std::decay_t<decltype(n)>;
          if constexpr (std::is_same_v<N, stmt::Labeled>) {
            line(d, "Labeled " + quote_text(n.label));
            stmt(d + 1, *n.body);
          } else if constexpr (std::is_same_v<N, stmt::VarDecl>) {
            // The kind is written without quotes, unlike the name, which sets the keyword apart
            // from the identifier.
            line(d, "VarDecl " + n.kind + " " + quote_text(n.name));
            if (n.init) expr(d + 1, *n.init);
          } else if constexpr (std::is_same_v<N, stmt::VarSeq>) {
            line(d, "VarSeq");
            for (const auto& x : n.items) stmt(d + 1, x);
          } else if constexpr (std::is_same_v<N, stmt::ExprStmt>) {
            line(d, "ExprStmt");
            expr(d + 1, n.expr);
          } else if constexpr (std::is_same_v<N, stmt::Block>) {
            line(d, "Block");
            for (const auto& x : n.body) stmt(d + 1, x);
          } else if constexpr (std::is_same_v<N, stmt::If>) {
            line(d, "If");
            expr(d + 1, n.test);
            stmt(d + 1, *n.cons);
            if (n.alt) {
              // Only the else part is labelled, since it is the one that may be missing. Its
              // statement goes to d + 2, under the label.
              line(d + 1, "else:");
              stmt(d + 2, *n.alt);
            }
          } else if constexpr (std::is_same_v<N, stmt::While>) {
            line(d, "While");
            expr(d + 1, n.test);
            stmt(d + 1, *n.body);
          } else if constexpr (std::is_same_v<N, stmt::DoWhile>) {
            line(d, "DoWhile");
            // Body before test, the order in which they run; While above has them the other way
            // round.
            stmt(d + 1, *n.body);
            expr(d + 1, n.test);
          } else if constexpr (std::is_same_v<N, stmt::For>) {
            line(d, "For");
            // All four labels are written even when a part is missing. A for (;;) loop shows
            // "init:", "test:" and "update:" with nothing beneath them, so a lone expression can
            // be assigned to its slot.
            line(d + 1, "init:");
            if (n.init) stmt(d + 2, *n.init);
            line(d + 1, "test:");
            if (n.test) expr(d + 2, *n.test);
            line(d + 1, "update:");
            if (n.update) expr(d + 2, *n.update);
            line(d + 1, "body:");
            stmt(d + 2, *n.body);
          } else if constexpr (std::is_same_v<N, stmt::FunctionDecl> || std::is_same_v<N, stmt::GeneratorDecl>) {
            line(d, std::string(std::is_same_v<N, stmt::FunctionDecl> ? "FunctionDecl " : "GeneratorDecl ") +
                        quote_text(n.name) + " " + names(n.params) + (n.is_async ? " async" : ""));
            for (const auto& x : n.body) stmt(d + 1, x);
          } else if constexpr (std::is_same_v<N, stmt::Import>) {
            line(d, "Import " + quote_text(n.source));
            // The local name stands left of the arrow and the name in the source module right of
            // it. A binding with no imported name shows "*".
            for (const auto& binding : n.specs)
              line(d + 1, quote_text(binding.local) + " <- " + (binding.imported ? quote_text(*binding.imported) : "*"));
          } else if constexpr (std::is_same_v<N, stmt::Export>) {
            line(d, "Export");
            // Here the exported name is on the left and the local one on the right, following the
            // order of the pair.
            for (const auto& [exported, local] : n.names) line(d + 1, quote_text(exported) + " <- " + quote_text(local));
            if (n.decl) stmt(d + 1, *n.decl);
          } else if constexpr (std::is_same_v<N, stmt::ExportAll>) {
            line(d, "ExportAll " + quote_text(n.source));
          } else if constexpr (std::is_same_v<N, stmt::Switch>) {
            line(d, "Switch");
            expr(d + 1, n.disc);
            for (const auto& c : n.clauses) {
              if (c.test) {
                line(d + 1, "case:");
                // The case expression is indented one level more than the clause's statements. At
                // d = 0 "case:" has 2 spaces, the test 6 and the body 4, so an expression cannot
                // be read as part of the body.
                expr(d + 3, *c.test);
              } else {
                line(d + 1, "default:");
              }
              for (const auto& x : c.body) stmt(d + 2, x);
            }
          } else if constexpr (std::is_same_v<N, stmt::Return>) {
            line(d, "Return");
            if (n.value) expr(d + 1, *n.value);
          } else if constexpr (std::is_same_v<N, stmt::Break> || std::is_same_v<N, stmt::Continue>) {
            line(d, std::string(std::is_same_v<N, stmt::Break> ? "Break" : "Continue") +
                        (n.label ? " " + quote_text(*n.label) : ""));
          } else if constexpr (std::is_same_v<N, stmt::Throw>) {
            line(d, "Throw");
            expr(d + 1, n.value);
          } else if constexpr (std::is_same_v<N, stmt::With>) {
            line(d, "With");
            expr(d + 1, n.object);
            stmt(d + 1, *n.body);
          } else if constexpr (std::is_same_v<N, stmt::Try>) {
            line(d, "Try");
            for (const auto& x : n.block) stmt(d + 1, x);
            // Catch and finally are tested separately, so either can appear without the other. The
            // protected statements come first without a label; a catch without a parameter prints
            // "catch:".
            if (n.catch_block) {
              line(d + 1, "catch" + (n.catch_param ? " " + quote_text(*n.catch_param) : std::string()) + ":");
              for (const auto& x : *n.catch_block) stmt(d + 2, x);
            }
            if (n.finally_block) list(d + 1, "finally:", *n.finally_block);
          } else if constexpr (std::is_same_v<N, stmt::Debugger>) {
            line(d, "Debugger");
          } else if constexpr (std::is_same_v<N, stmt::Line>) {
            line(d, "Line " + std::to_string(n.line));
          } else if constexpr (std::is_same_v<N, stmt::Empty>) {
            line(d, "Empty");
          }
        });
  }
};

}  // namespace

std::string dump_ast(const std::vector<Stmt>& program) {
  // A fresh Dumper per call keeps dumps independent; an empty program gives an empty string.
  Dumper d;
  for (const auto& s : program) d.stmt(0, s);
  return d.out;
}

}  // namespace js
