// Tree functions shared by the class and method lowerings: `super` accesses
// rewritten through an explicit base object, the constructor chain, and the
// self-reference test of named function expressions.
#include "parser/parser_state.h"
#include "parser/tree_walk.h"

namespace js {
namespace {

bool is_super(const Expr& e) { return e.is<expr::Ident>() && e.as<expr::Ident>().name == "super"; }

// `super.m(args)` / `super[k](args)`: the method read from the base, called with this.
void rewrite_super_call(expr::Call& c, const Expr& base) {
  for (auto& a : c.args) rewrite_super_expr(a, base);
  Expr method;
  if (c.callee->is<expr::Member>()) {
    method = member(base, std::move(c.callee->as<expr::Member>().property));
  } else {
    auto& ix = c.callee->as<expr::Index>();
    rewrite_super_expr(*ix.index, base);
    method = expr::Index{base, std::move(*ix.index)};
  }
  c.callee = member(std::move(method), "call");
  c.args.insert(c.args.begin(), ident("this"));
}

bool uses_super(const Expr& e);
bool uses_super(const Stmt& s) {
  bool found = false;
  each_child_of_stmt(s, [&](const Expr& x) { found = found || uses_super(x); },
                     [&](const Stmt& x) { found = found || uses_super(x); });
  return found;
}

// Whether the rewrite would change the expression: some member or index access
// reads from `super` itself.
bool uses_super(const Expr& e) {
  if (e.is<expr::Member>() && is_super(*e.as<expr::Member>().object)) return true;
  if (e.is<expr::Index>() && is_super(*e.as<expr::Index>().object)) return true;
  bool found = false;
  each_child_of_expr(e, [&](const Expr& x) { found = found || uses_super(x); },
                     [&](const Stmt& x) { found = found || uses_super(x); });
  return found;
}

}  // namespace

Expr path_expr(std::string_view path) {
  size_t dot = path.find('.');
  Expr e = ident(std::string(path.substr(0, dot)));
  while (dot != std::string_view::npos) {
    size_t next = path.find('.', dot + 1);
    std::string name(path.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1));
    // A "__" segment is one of the lowerings' own slots ("C.__staticbase__").
    e = name.starts_with("__") ? engine_member(std::move(e), std::move(name)) : member(std::move(e), std::move(name));
    dot = next;
  }
  return e;
}

void rewrite_super_expr(Expr& e, const Expr& base) {
  if (auto* c = e.get_if<expr::Call>()) {
    const Expr& callee = *c->callee;
    if ((callee.is<expr::Member>() && is_super(*callee.as<expr::Member>().object)) ||
        (callee.is<expr::Index>() && is_super(*callee.as<expr::Index>().object))) {
      rewrite_super_call(*c, base);
      return;
    }
  } else if (auto* m = e.get_if<expr::Member>()) {
    if (is_super(*m->object)) {
      m->object = base;
      return;
    }
  } else if (auto* ix = e.get_if<expr::Index>()) {
    if (is_super(*ix->object)) {
      rewrite_super_expr(*ix->index, base);
      ix->object = base;
      return;
    }
  }
  each_child_of_expr(e, [&](Expr& x) { rewrite_super_expr(x, base); },
                     [&](Stmt& x) { rewrite_super_stmt(x, base); });
}

void rewrite_super_stmt(Stmt& s, const Expr& base) {
  each_child_of_stmt(s, [&](Expr& x) { rewrite_super_expr(x, base); },
                     [&](Stmt& x) { rewrite_super_stmt(x, base); });
}

void rewrite_super_in(Expr& e, std::string_view path) { rewrite_super_expr(e, path_expr(path)); }

bool stmts_use_super(const Stmts& list) {
  for (const Stmt& s : list)
    if (uses_super(s)) return true;
  return false;
}

bool object_has_super_method(const std::vector<std::pair<PropKey, Expr>>& entries) {
  for (const auto& [key, value] : entries) {
    if (value.is<expr::Function>() && !value.as<expr::Function>().is_arrow &&
        stmts_use_super(value.as<expr::Function>().body))
      return true;
  }
  return false;
}

Expr ctor_chain_expr() { return engine_member(ident("this"), "__ctorchain__"); }

Expr accessor_key_call(const std::string& prefix, Expr key) {
  return call(ident("__accessor_key"), exprs_of(str(prefix), std::move(key)));
}

Stmt ctor_chain_push(Expr e) { return expr_stmt(call(member(ctor_chain_expr(), "push"), exprs_of(std::move(e)))); }

bool function_refers_to_name(const Expr& fn, std::string_view name, const Parser& p, size_t start, size_t end) {
  const std::vector<std::string>* params = nullptr;
  if (fn.is<expr::Function>()) params = &fn.as<expr::Function>().params;
  if (fn.is<expr::Generator>()) params = &fn.as<expr::Generator>().params;
  if (params) {
    for (const auto& q : *params)
      if (q == name) return false;
  }
  end = std::min(end, p.token_count());
  for (size_t i = start; i < end; ++i)
    if (p.tokens[i].is(TokenKind::Identifier, name)) return true;
  return false;
}

std::string default_class_name() { return "_class"; }

}  // namespace js
