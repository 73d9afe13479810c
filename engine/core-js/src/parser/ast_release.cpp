// Release of syntax trees. A script can nest expressions and statements very
// deeply (long operator chains, template concatenations), so a node's children
// are never destroyed by recursion: the outermost release keeps a work list and
// each node it frees hands its children to that list.
#include "js/ast.h"

namespace js {
namespace {

struct WorkList {
  std::vector<Expr::Node> exprs;
  std::vector<Stmt::Node> stmts;
};

// The release in progress on this thread, if any (a plain pointer: it needs no
// destruction at thread exit).
thread_local WorkList* active_release = nullptr;

bool is_leaf(const Expr::Node& n) { return n.index() <= static_cast<size_t>(ExprKind::Ident); }

bool is_leaf(const Stmt::Node& n) {
  switch (static_cast<StmtKind>(n.index())) {
    case StmtKind::Break: case StmtKind::Continue: case StmtKind::Debugger: case StmtKind::Line:
    case StmtKind::Empty: case StmtKind::ExprStmt: case StmtKind::Import: case StmtKind::ExportAll:
      return true;
    default:
      return false;
  }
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
  if (!is_leaf(node)) defer(node, &WorkList::exprs);
}

Stmt::~Stmt() {
  if (!is_leaf(node)) defer(node, &WorkList::stmts);
}

}  // namespace js
