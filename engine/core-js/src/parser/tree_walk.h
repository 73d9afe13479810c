/*
 * Keeps in one place the knowledge of which fields of each node kind hold children, so a tree pass
 * supplies only its callbacks. visit_node hands over the concrete node and a compile-time chain
 * picks the branch for its type. Neither function descends by itself: a callback that wants the
 * whole subtree calls back into each_child_of_expr or each_child_of_stmt with what it receives. A
 * node kind with no branch yields no calls and no error, so a new kind with children needs a
 * branch here.
 */
#pragma once
// Visits the direct children of a node: `fe` for each child expression, `fs`
// for each child statement, in field order; absent (or moved-from) boxes are
// skipped. Works on const and mutable trees.
#include <type_traits>

#include "js/ast.h"
#include "parser/ast_nodes.h"

namespace js {

// The callbacks receive references into the tree, so a pass over a mutable tree can rewrite a
// child in place. Their results are ignored, so a callback cannot stop the visit of the remaining
// siblings.
template <class E, class FE, class FS>
void each_child_of_expr(E& e, FE&& fe, FS&& fs) {
  visit_node(e,
      [&](auto& n) {
        using N = std::decay_t<decltype(n)>;
        // if constexpr is required, not just faster: untaken branches are not instantiated, where
        // a plain if would fail to compile on a field the node type lacks.
        if constexpr (std::is_same_v<N, expr::Seq> || std::is_same_v<N, expr::Array>) {
          for (auto& x : n.items) fe(x);
        } else if constexpr (std::is_same_v<N, expr::Unary>) {
          if (n.expr) fe(*n.expr);
        } else if constexpr (std::is_same_v<N, expr::IterArr> || std::is_same_v<N, expr::Await> ||
                             std::is_same_v<N, expr::Spread>) {
          if (n.value) fe(*n.value);
        } else if constexpr (std::is_same_v<N, expr::Update>) {
          if (n.target) fe(*n.target);
        } else if constexpr (std::is_same_v<N, expr::Yield>) {
          if (n.arg) fe(*n.arg);
        } else if constexpr (std::is_same_v<N, expr::Binary> || std::is_same_v<N, expr::Logical>) {
          if (n.left) fe(*n.left);
          if (n.right) fe(*n.right);
        } else if constexpr (std::is_same_v<N, expr::Assign>) {
          if (n.value) fe(*n.value);
        } else if constexpr (std::is_same_v<N, expr::AssignMember>) {
          if (n.object) fe(*n.object);
          if (n.value) fe(*n.value);
        } else if constexpr (std::is_same_v<N, expr::AssignIndex>) {
          if (n.object) fe(*n.object);
          if (n.index) fe(*n.index);
          if (n.value) fe(*n.value);
        } else if constexpr (std::is_same_v<N, expr::Conditional>) {
          if (n.test) fe(*n.test);
          if (n.cons) fe(*n.cons);
          if (n.alt) fe(*n.alt);
        } else if constexpr (std::is_same_v<N, expr::Member> || std::is_same_v<N, expr::OptionalMember>) {
          if (n.object) fe(*n.object);
        } else if constexpr (std::is_same_v<N, expr::Index> || std::is_same_v<N, expr::OptionalIndex>) {
          if (n.object) fe(*n.object);
          if (n.index) fe(*n.index);
        } else if constexpr (std::is_same_v<N, expr::Call> || std::is_same_v<N, expr::New> ||
                             std::is_same_v<N, expr::OptionalCall>) {
          if (n.callee) fe(*n.callee);
          for (auto& x : n.args) fe(x);
        } else if constexpr (std::is_same_v<N, expr::Object>) {
          for (auto& [key, value] : n.entries) {
            // A computed key comes before its value: { [k]: v, x: 1 } calls fe with k, v, then 1.
            // For other key forms get_if gives null and only the value is visited.
            if (auto* c = std::get_if<PropKey::Computed>(&key.key); c && c->key) fe(*c->key);
            fe(value);
          }
        } else if constexpr (std::is_same_v<N, expr::Function> || std::is_same_v<N, expr::Generator>) {
          // A nested function's body is handed over like a block's, so a pass that must stay
          // within one function has to stop at this node itself.
          for (auto& s : n.body) fs(s);
        }
      });
}

template <class S, class FE, class FS>
void each_child_of_stmt(S& s, FE&& fe, FS&& fs) {
  visit_node(s,
      [&](auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, stmt::Labeled>) {
          if (n.body) fs(*n.body);
        } else if constexpr (std::is_same_v<N, stmt::VarDecl>) {
          if (n.init) fe(*n.init);
        } else if constexpr (std::is_same_v<N, stmt::Return>) {
          if (n.value) fe(*n.value);
        } else if constexpr (std::is_same_v<N, stmt::VarSeq>) {
          for (auto& x : n.items) fs(x);
        } else if constexpr (std::is_same_v<N, stmt::Block>) {
          for (auto& x : n.body) fs(x);
        } else if constexpr (std::is_same_v<N, stmt::ExprStmt>) {
          fe(n.expr);
        } else if constexpr (std::is_same_v<N, stmt::Throw>) {
          fe(n.value);
        } else if constexpr (std::is_same_v<N, stmt::If>) {
          fe(n.test);
          if (n.cons) fs(*n.cons);
          if (n.alt) fs(*n.alt);
        } else if constexpr (std::is_same_v<N, stmt::While>) {
          fe(n.test);
          if (n.body) fs(*n.body);
        } else if constexpr (std::is_same_v<N, stmt::DoWhile>) {
          // The test comes first although a do-while runs its body first, so the call order must
          // not be taken for evaluation order.
          fe(n.test);
          if (n.body) fs(*n.body);
        } else if constexpr (std::is_same_v<N, stmt::For>) {
          // The init part is a statement and goes to fs, while test and update go to fe.
          if (n.init) fs(*n.init);
          if (n.test) fe(*n.test);
          if (n.update) fe(*n.update);
          if (n.body) fs(*n.body);
        } else if constexpr (std::is_same_v<N, stmt::FunctionDecl> || std::is_same_v<N, stmt::GeneratorDecl>) {
          for (auto& x : n.body) fs(x);
        } else if constexpr (std::is_same_v<N, stmt::Export>) {
          if (n.decl) fs(*n.decl);
        } else if constexpr (std::is_same_v<N, stmt::Switch>) {
          fe(n.disc);
          for (auto& c : n.clauses) {
            // A clause without a test is visited through its body alone: switch (d) { case 1: a;
            // default: b; } gives d, 1, a, b.
            if (c.test) fe(*c.test);
            for (auto& x : c.body) fs(x);
          }
        } else if constexpr (std::is_same_v<N, stmt::With>) {
          fe(n.object);
          if (n.body) fs(*n.body);
        } else if constexpr (std::is_same_v<N, stmt::Try>) {
          for (auto& x : n.block) fs(x);
          // Tested before the dereference because either block may be missing.
          if (n.catch_block)
            for (auto& x : *n.catch_block) fs(x);
          if (n.finally_block)
            for (auto& x : *n.finally_block) fs(x);
        }
      });
}

}  // namespace js
