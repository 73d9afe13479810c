#pragma once
// The bindings the compiler knows while it compiles: each scope's declared
// names, found before its code is compiled (a function's parameters, vars,
// functions and top-level lexical names; a block's lexical names), so a
// name used anywhere in the scope, a nested function's body included, is
// resolved against every declaration it could meet. The answers decide two
// things: whether a read or write needs the run-time check of an
// uninitialized binding (ECMA-262 §9.1.1.1.6 GetBindingValue step 2), and
// whether an assignment targets a const (§9.1.1.1.5 SetMutableBinding
// step 5).
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "js/ast.h"
#include "parser/tree_walk.h"

namespace js {

// How a name was declared in its scope.
enum class StaticBinding : uint8_t {
  Plain,  // a var or function: never uninitialized
  Param,
  CatchParam,
  Let,
  Const,
};

// What the compiler can tell of a name where it is used.
struct StaticName {
  // False only where the binding is a plain one, or a let or const whose
  // declaration ran earlier in the same scope of the same function on
  // every path to here.
  bool may_be_uninitialized = true;
  // The nearest binding is a const (no with-object or eval can come between).
  bool constant = false;
};

class StaticScopes {
 public:
  enum class Region : uint8_t {
    Function,  // a function's or script's own scope: a closure's use may run before any of its code
    Block,
    Switch,  // case clauses: control may enter past a declaration
    Dynamic,  // a with body: any name may be the object's
  };
  // `extensible`: a function whose direct eval may add var names to it.
  void enter(Region region, bool extensible = false);
  void leave();
  void declare(const std::string& name, StaticBinding kind);
  // The let and const names `body` declares at its top level, and its
  // function and nested block function names as plain ones.
  void declare_lexical_names(const std::vector<Stmt>& body);
  // The innermost let or const of `name` in this function now holds its value.
  void mark_initialized(std::string_view name);
  StaticName resolve(std::string_view name) const;
  // Whether a function declared in the innermost block may also set the
  // function's var of its name (ECMA-262 §B.3.2.1): no let, const or
  // parameter of the name lies between.
  bool block_function_reaches_var(std::string_view name) const;
  // Whether the nearest binding of `name` in this function is a catch
  // parameter (a var statement's initializer assigns it, §B.3.4).
  bool names_catch_parameter(std::string_view name) const;
  bool empty() const { return scopes_.empty(); }
  bool innermost_is(Region region) const { return !scopes_.empty() && scopes_.back().region == region; }

 private:
  struct Binding {
    StaticBinding kind;
    bool initialized = false;
  };
  struct Scope {
    Region region;
    bool extensible;
    std::unordered_map<std::string, Binding> names;
  };
  std::vector<Scope> scopes_;
};

// The names a statement list's own let and const declarations bind.
std::vector<std::pair<std::string, StaticBinding>> let_and_const_names(std::span<const Stmt> body);
std::unordered_set<std::string> let_and_const_name_set(std::span<const Stmt> body);

// What a search of a tree does at one node.
enum class NodeSearch : uint8_t { Descend, Skip, Found };

// Whether some node under the given roots answers Found: `at_expr` and
// `at_stmt` answer for each node met (Skip leaves its children out). An
// explicit work list: no recursion sized by the input.
template <class AtExpr, class AtStmt>
bool search_tree(std::vector<const Stmt*> stmts, std::vector<const Expr*> exprs, AtExpr&& at_expr, AtStmt&& at_stmt) {
  auto on_expr = [&](const Expr& e) { exprs.push_back(&e); };
  auto on_stmt = [&](const Stmt& s) { stmts.push_back(&s); };
  while (!stmts.empty() || !exprs.empty()) {
    if (!exprs.empty()) {
      const Expr* e = exprs.back();
      exprs.pop_back();
      NodeSearch at = at_expr(*e);
      if (at == NodeSearch::Found) return true;
      if (at == NodeSearch::Descend) each_child_of_expr(*e, on_expr, on_stmt);
      continue;
    }
    const Stmt* s = stmts.back();
    stmts.pop_back();
    NodeSearch at = at_stmt(*s);
    if (at == NodeSearch::Found) return true;
    if (at == NodeSearch::Descend) each_child_of_stmt(*s, on_expr, on_stmt);
  }
  return false;
}

// Whether a body holds a direct eval (`eval(...)`) outside nested functions.
bool holds_direct_eval(const std::vector<Stmt>& body);

}  // namespace js
