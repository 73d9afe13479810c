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

const PrivateName* declared_name(const PrivateKeys& keys, std::string_view name) {
  if (name.empty() || name[0] != '#') return nullptr;
  auto it = keys.find(std::string(name));
  return it == keys.end() ? nullptr : &it->second;
}

const PrivateName* private_member(const PrivateKeys& keys, const Expr& e) {
  if (auto* m = e.get_if<expr::Member>(); m && !m->engine_key) return declared_name(keys, m->property);
  return nullptr;
}

bool is_this(const Expr& e) { return e.is<expr::Ident>() && e.as<expr::Ident>().name == "this"; }

// `this.#x` of an instance field, whose key only the class's instances hold
// as their own: the cached member read answers while the field holds a
// value, the full check (and its TypeError) otherwise.
bool cached_field(const PrivateName& name, const Expr& object) { return name.instance_field && is_this(object); }

Expr cached_read(const std::string& key) { return engine_member(ident("this"), key); }

Expr while_held(const std::string& key, Expr cached, Expr checked) {
  return expr::Conditional{binary("!==", cached_read(key), expr::Undefined{}), std::move(cached), std::move(checked)};
}

}  // namespace

void rename_private_names(Expr& e, const PrivateKeys& keys) {
  if (auto* c = e.get_if<expr::Call>()) {
    if (const PrivateName* name = private_member(keys, *c->callee)) {
      // o.#m(args): the method called with o as this, o evaluated once.
      Expr object = std::move(*c->callee->as<expr::Member>().object);
      rename_private_names(object, keys);
      Exprs args = exprs_of(std::move(object), str(name->key));
      for (auto& a : c->args) {
        rename_private_names(a, keys);
        args.push_back(std::move(a));
      }
      e = call(ident("__private_call"), std::move(args));
      return;
    }
  }
  if (auto* u = e.get_if<expr::Update>()) {
    if (const PrivateName* name = private_member(keys, *u->target)) {
      Expr object = std::move(*u->target->as<expr::Member>().object);
      rename_private_names(object, keys);
      const bool cached = cached_field(*name, object);
      Exprs args = exprs_of(std::move(object), str(name->key), num(u->op == "--" ? -1 : 1));
      args.push_back(expr::Bool{u->prefix});
      Expr checked = call(ident("__private_update"), std::move(args));
      if (cached) {
        expr::Update update{u->op, u->prefix, cached_read(name->key)};
        e = while_held(name->key, std::move(update), std::move(checked));
      } else {
        e = std::move(checked);
      }
      return;
    }
  }
  each_child_of_expr(e, [&](Expr& x) { rename_private_names(x, keys); },
                     [&](Stmt& x) { rename_private_names(x, keys); });
  if (const PrivateName* name = private_member(keys, e)) {
    Expr object = std::move(*e.as<expr::Member>().object);
    const bool cached = cached_field(*name, object);
    Expr checked = call(ident("__private_get"), exprs_of(std::move(object), str(name->key)));
    e = cached ? while_held(name->key, cached_read(name->key), std::move(checked)) : std::move(checked);
  } else if (auto* a = e.get_if<expr::AssignMember>(); a && !a->engine_key) {
    if (const PrivateName* name = declared_name(keys, a->property)) {
      const bool cached = cached_field(*name, *a->object);
      if (cached && a->form == expr::StoreForm::Plain) {
        // One branch runs, so the value is evaluated once; a field cannot
        // be removed, so a held one is found the same after it.
        Expr value = std::move(*a->value);
        Expr store = assign_engine_member(ident("this"), name->key, value);
        e = while_held(name->key, std::move(store),
                       call(ident("__private_set"), exprs_of(ident("this"), str(name->key), std::move(value))));
        return;
      }
      if (cached) {
        // o.#x op= v: the read in the value was checked above; the store follows it.
        e = assign_engine_member(ident("this"), name->key, std::move(*a->value));
        return;
      }
      e = call(ident("__private_set"), exprs_of(std::move(*a->object), str(name->key), std::move(*a->value)));
    }
  } else if (auto* b = e.get_if<expr::Binary>(); b && b->op == "in" && b->left->is<expr::Ident>()) {
    if (const PrivateName* name = declared_name(keys, b->left->as<expr::Ident>().name))
      e = call(ident("__private_in"), exprs_of(std::move(*b->right), str(name->key)));
  }
}

void rename_private_names(Stmt& s, const PrivateKeys& keys) {
  each_child_of_stmt(s, [&](Expr& x) { rename_private_names(x, keys); },
                     [&](Stmt& x) { rename_private_names(x, keys); });
}

Res<void> check_private_uses_outside_classes(const Parser& p) {
  const std::vector<std::string>& outside = p.private_uses.front();
  if (outside.empty()) return {};
  return base::fail("Private field '" + outside.front() + "' must be declared in an enclosing class");
}

std::string private_key_text(std::string_view name, const Parser& p) {
  return "__" + std::string(name) + "@" + pos_text(p) + "__";
}

}  // namespace js
