// Release of syntax trees. A script can nest expressions and statements very
// deeply (long operator chains, template concatenations), so a node's children
// are never destroyed by recursion: the outermost release keeps a work list and
// each node it frees hands its children to that list.
#include "js/ast.h"
#include "parser/tree_walk.h"

namespace js {
namespace {

struct WorkList {
  std::vector<Expr::Node> exprs;
  std::vector<Stmt::Node> stmts;
};

// The release in progress on this thread, if any (a plain pointer: it needs no
// destruction at thread exit).
thread_local WorkList* active_release = nullptr;

// A node without child nodes (a literal, or one whose children were moved
// away) is released in place; so is a statement whose only children are
// expressions held by value, since each of those defers its own children.
bool is_leaf(const Expr& e) {
  if (e.node.index() <= static_cast<size_t>(ExprKind::Ident)) return true;
  bool any = false;
  each_child_of_expr(e, [&](const Expr&) { any = true; }, [&](const Stmt&) { any = true; });
  return !any;
}

bool is_leaf(const Stmt& s) {
  bool any = false;
  each_child_of_stmt(s, [&](const Expr&) {}, [&](const Stmt&) { any = true; });
  return !any;
}

void drain(WorkList& w) {
  while (!w.exprs.empty() || !w.stmts.empty()) {
    if (!w.exprs.empty()) {
      Expr::Node n = std::move(w.exprs.back());
      w.exprs.pop_back();
    } else {
      Stmt::Node n = std::move(w.stmts.back());
      w.stmts.pop_back();
    }
  }
}

template <class Node>
void defer(Node& node, std::vector<Node> WorkList::*list) {
  if (active_release) {
    (active_release->*list).push_back(std::move(node));
    return;
  }
  WorkList w;
  active_release = &w;
  (w.*list).push_back(std::move(node));
  drain(w);
  active_release = nullptr;
}

}  // namespace

Expr::~Expr() {
  if (!is_leaf(*this)) defer(node, &WorkList::exprs);
}

Stmt::~Stmt() {
  if (!is_leaf(*this)) defer(node, &WorkList::stmts);
}

}  // namespace js
