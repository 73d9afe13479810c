// Private names (`#x`) of a class body, bound to keys of their own class:
// each use the body makes of a name the class declares becomes a call of the
// private element steps ("__private_get" and its kin), which check the brand
// (ECMA-262 §7.3.30 PrivateGet, §7.3.31 PrivateSet, §13.10.1 `#x in o`).
// A nested class renames its own names first, so what is left for an outer
// class are the names the nested one did not declare (§9.2 private
// environments nest).
#include "parser/parser_state.h"
#include "parser/tree_walk.h"

namespace js {
namespace {

const std::string* declared_key(const PrivateKeys& keys, std::string_view name) {
  if (name.empty() || name[0] != '#') return nullptr;
  auto it = keys.find(std::string(name));
  return it == keys.end() ? nullptr : &it->second;
}

const std::string* private_member_key(const PrivateKeys& keys, const Expr& e) {
  if (auto* m = e.get_if<expr::Member>(); m && !m->engine_key) return declared_key(keys, m->property);
  return nullptr;
}

}  // namespace

void rename_private_names(Expr& e, const PrivateKeys& keys) {
  if (auto* c = e.get_if<expr::Call>()) {
    if (const std::string* key = private_member_key(keys, *c->callee)) {
      // o.#m(args): the method called with o as this, o evaluated once.
      Expr object = std::move(*c->callee->as<expr::Member>().object);
      rename_private_names(object, keys);
      Exprs args = exprs_of(std::move(object), str(*key));
      for (auto& a : c->args) {
        rename_private_names(a, keys);
        args.push_back(std::move(a));
      }
      e = call(ident("__private_call"), std::move(args));
      return;
    }
  }
  if (auto* u = e.get_if<expr::Update>()) {
    if (const std::string* key = private_member_key(keys, *u->target)) {
      Expr object = std::move(*u->target->as<expr::Member>().object);
      rename_private_names(object, keys);
      Exprs args = exprs_of(std::move(object), str(*key), num(u->op == "--" ? -1 : 1));
      args.push_back(expr::Bool{u->prefix});
      e = call(ident("__private_update"), std::move(args));
      return;
    }
  }
  each_child_of_expr(e, [&](Expr& x) { rename_private_names(x, keys); },
                     [&](Stmt& x) { rename_private_names(x, keys); });
  if (const std::string* key = private_member_key(keys, e)) {
    e = call(ident("__private_get"), exprs_of(std::move(*e.as<expr::Member>().object), str(*key)));
  } else if (auto* a = e.get_if<expr::AssignMember>(); a && !a->engine_key) {
    if (const std::string* k = declared_key(keys, a->property))
      e = call(ident("__private_set"), exprs_of(std::move(*a->object), str(*k), std::move(*a->value)));
  } else if (auto* b = e.get_if<expr::Binary>(); b && b->op == "in" && b->left->is<expr::Ident>()) {
    if (const std::string* k = declared_key(keys, b->left->as<expr::Ident>().name))
      e = call(ident("__private_in"), exprs_of(std::move(*b->right), str(*k)));
  }
}

void rename_private_names(Stmt& s, const PrivateKeys& keys) {
  each_child_of_stmt(s, [&](Expr& x) { rename_private_names(x, keys); },
                     [&](Stmt& x) { rename_private_names(x, keys); });
}

std::string private_key_text(std::string_view name, const Parser& p) {
  return "__" + std::string(name) + "@" + pos_text(p) + "__";
}

}  // namespace js
