// Release of syntax trees. A script can nest expressions and statements very
// deeply (long operator chains, template concatenations), so a node's children
// are never destroyed by recursion: the outermost release keeps a work list and
// each node it frees hands its children's nodes to that list.
#include <vector>

#include "js/ast.h"
#include "parser/ast_nodes.h"

namespace js {
namespace {

struct PendingNode {
  void* node;
  uint8_t kind;
  bool is_stmt;
};

// The release in progress on this thread, if any (a plain pointer: it needs no
// destruction at thread exit).
thread_local std::vector<PendingNode>* active_release = nullptr;

template <class H>
void free_node(uint8_t kind, void* node) {
  on_node_type<H>(kind, [&](auto t) {
    using T = typename decltype(t)::type;
    static_cast<T*>(node)->~T();
    detail::node_free(node);
  });
}

void free_pending(const PendingNode& n) {
  if (n.is_stmt) free_node<Stmt>(n.kind, n.node);
  else free_node<Expr>(n.kind, n.node);
}

// Nodes that hold no child nodes are freed at once.
bool holds_no_children(uint8_t kind, bool is_stmt) {
  if (is_stmt) {
    auto k = static_cast<StmtKind>(kind);
    return k == StmtKind::Import || k == StmtKind::ExportAll || k == StmtKind::Break || k == StmtKind::Continue;
  }
  auto k = static_cast<ExprKind>(kind);
  return k == ExprKind::BigIntLit || k == ExprKind::RegexLit || k == ExprKind::Str || k == ExprKind::Ident;
}

void release_node(PendingNode n) {
  if (holds_no_children(n.kind, n.is_stmt)) {
    free_pending(n);
    return;
  }
  if (active_release) {
    active_release->push_back(n);
    return;
  }
  std::vector<PendingNode> pending;
  active_release = &pending;
  pending.push_back(n);
  while (!pending.empty()) {
    PendingNode next = pending.back();
    pending.pop_back();
    free_pending(next);
  }
  active_release = nullptr;
}

}  // namespace

Expr::~Expr() {
  if (void* p = allocated()) release_node({p, raw_kind(), false});
}

Stmt::~Stmt() {
  if (void* p = allocated()) release_node({p, raw_kind(), true});
}

}  // namespace js
