// The early error of `delete` of a bare name in strict code (ECMA-262
// §13.5.1.1: "It is a Syntax Error if the UnaryExpression is contained in
// strict mode code and the derived UnaryExpression is an IdentifierReference",
// parenthesised or not). Strictness comes from each body's directive
// prologue and is inherited by every function inside it. The walk keeps its
// own stack, so a tree at the parser's nesting bound needs no deep recursion.
#include <utility>
#include <vector>

#include "js/bytecode.h"
#include "js/parser.h"
#include "parser/tree_walk.h"

namespace js {

namespace {

struct PendingNode {
  const Expr* expr = nullptr;
  const Stmt* stmt = nullptr;
  bool strict = false;
};

// Whether the body of a function node makes its code strict.
template <class Node>
bool body_strict(const Node& n, bool outer) {
  return outer || !body_is_sloppy(n.body);
}

bool deletes_a_bare_name(const Expr& e) {
  if (!e.is<expr::Unary>()) return false;
  const expr::Unary& u = e.as<expr::Unary>();
  return u.op == "delete" && u.expr && u.expr->is<expr::Ident>();
}

}  // namespace

std::optional<std::string> strict_delete_error(const std::vector<Stmt>& program, bool strict_caller) {
  static constexpr const char* kMessage = "Delete of an unqualified identifier in strict mode.";
  const bool top_strict = strict_caller || !body_is_sloppy(program);
  std::vector<PendingNode> pending;
  for (auto it = program.rbegin(); it != program.rend(); ++it) pending.push_back({nullptr, &*it, top_strict});
  while (!pending.empty()) {
    const PendingNode at = pending.back();
    pending.pop_back();
    bool strict = at.strict;
    auto push_expr = [&](const Expr& x) { pending.push_back({&x, nullptr, strict}); };
    auto push_stmt = [&](const Stmt& x) { pending.push_back({nullptr, &x, strict}); };
    if (at.expr) {
      const Expr& e = *at.expr;
      if (strict && deletes_a_bare_name(e)) return std::string(kMessage);
      if (const auto* f = e.get_if<expr::Function>()) strict = body_strict(*f, strict);
      else if (const auto* g = e.get_if<expr::Generator>()) strict = body_strict(*g, strict);
      each_child_of_expr(e, push_expr, push_stmt);
    } else {
      const Stmt& s = *at.stmt;
      if (const auto* f = s.get_if<stmt::FunctionDecl>()) strict = body_strict(*f, strict);
      else if (const auto* g = s.get_if<stmt::GeneratorDecl>()) strict = body_strict(*g, strict);
      each_child_of_stmt(s, push_expr, push_stmt);
    }
  }
  return std::nullopt;
}

}  // namespace js
