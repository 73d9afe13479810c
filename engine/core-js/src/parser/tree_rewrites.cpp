// Tree functions shared by the class and method lowerings: `super` accesses
// rewritten through the home object of their method (ECMA-262 §10.2.7
// MakeMethod's [[HomeObject]]), the constructor chain, and the
// self-reference test of named function expressions.
#include "parser/parser_state.h"
#include "parser/tree_walk.h"

namespace js {
namespace {

bool is_super(const Expr& e) { return e.is<expr::Ident>() && e.as<expr::Ident>().name == "super"; }

// `super.key` through the home object: "__super_get"(this, home, key).
// The this binding is read first (ECMA-262 §13.3.7.1), then the key.
Expr super_read(const Expr& home, Expr key) { return call(ident("__super_get"), exprs_of(ident("this"), home, std::move(key))); }

// The key a super access names: a plain name as a string, a computed key as written.
Expr super_key(Expr& e) {
  if (auto* m = e.get_if<expr::Member>()) return str(std::move(m->property));
  return std::move(*e.as<expr::Index>().index);
}

bool is_super_access(const Expr& e) {
  return (e.is<expr::Member>() && is_super(*e.as<expr::Member>().object)) ||
         (e.is<expr::Index>() && is_super(*e.as<expr::Index>().object));
}

bool uses_super(const Expr& e);
bool uses_super(const Stmt& s) {
  bool found = false;
  each_child_of_stmt(s, [&](const Expr& x) { found = found || uses_super(x); },
                     [&](const Stmt& x) { found = found || uses_super(x); });
  return found;
}

// Whether the rewrite would change the expression: some member or index access
// reads or writes `super` itself.
bool uses_super(const Expr& e) {
  if (is_super_access(e)) return true;
  if (e.is<expr::AssignMember>() && is_super(*e.as<expr::AssignMember>().object)) return true;
  if (e.is<expr::AssignIndex>() && is_super(*e.as<expr::AssignIndex>().object)) return true;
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

void rewrite_super_expr(Expr& e, const Expr& home) {
  if (auto* c = e.get_if<expr::Call>(); c && is_super_access(*c->callee)) {
    // `super.m(args)`: the method found through the home object, called with this.
    for (auto& a : c->args) rewrite_super_expr(a, home);
    if (auto* ix = c->callee->get_if<expr::Index>()) rewrite_super_expr(*ix->index, home);
    c->callee = member(super_read(home, super_key(*c->callee)), "call");
    c->args.insert(c->args.begin(), ident("this"));
    return;
  }
  if (auto* c = e.get_if<expr::OptionalCall>(); c && is_super_access(*c->callee)) {
    // `super.m?.(args)`: the method, when there is one, called with this.
    Exprs args = exprs_of(ident("this"));
    for (auto& a : c->args) {
      rewrite_super_expr(a, home);
      args.push_back(std::move(a));
    }
    if (auto* ix = c->callee->get_if<expr::Index>()) rewrite_super_expr(*ix->index, home);
    e = call(expr::OptionalMember{super_read(home, super_key(*c->callee)), "call"}, std::move(args));
    return;
  }
  each_child_of_expr(e, [&](Expr& x) { rewrite_super_expr(x, home); },
                     [&](Stmt& x) { rewrite_super_stmt(x, home); });
  if (is_super_access(e)) {
    e = super_read(home, super_key(e));
  } else if (auto* a = e.get_if<expr::AssignMember>(); a && is_super(*a->object)) {
    Exprs args = exprs_of(ident("this"), home, str(std::move(a->property)));
    args.push_back(std::move(*a->value));
    e = call(ident("__super_set"), std::move(args));
  } else if (auto* ix = e.get_if<expr::AssignIndex>(); ix && is_super(*ix->object)) {
    Exprs args = exprs_of(ident("this"), home, std::move(*ix->index));
    args.push_back(std::move(*ix->value));
    e = call(ident("__super_set"), std::move(args));
  }
}

void rewrite_super_stmt(Stmt& s, const Expr& home) {
  each_child_of_stmt(s, [&](Expr& x) { rewrite_super_expr(x, home); },
                     [&](Stmt& x) { rewrite_super_stmt(x, home); });
}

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
    if (value.is<expr::Generator>() && stmts_use_super(value.as<expr::Generator>().body)) return true;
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
