// Release of syntax trees. A script can nest expressions and statements very
// deeply (long operator chains, template concatenations), so a node's children
// are never destroyed by recursion: the outermost release keeps a work list and
// each node it frees hands its children's nodes to that list.
#include <vector>

#include "js/ast.h"
#include "parser/ast_nodes.h"
#include "parser/node_blocks.h"

namespace js {
namespace {

struct PendingNode {
  void* node;
  uint8_t kind;
  bool is_stmt;
};

// The release in progress on this thread: the nodes whose children are still
// to be freed, and the frees not yet handed to their blocks.
struct ActiveRelease {
  std::vector<PendingNode> pending;
  detail::NodeFrees frees;
};

// A plain pointer: it needs no destruction at thread exit.
thread_local ActiveRelease* active_release = nullptr;

template <class H>
void destroy_node(uint8_t kind, void* node) {
  on_node_type<H>(kind, [&](auto t) {
    using T = typename decltype(t)::type;
    static_cast<T*>(node)->~T();
  });
}

void destroy_pending(const PendingNode& n) {
  if (n.is_stmt) destroy_node<Stmt>(n.kind, n.node);
  else destroy_node<Expr>(n.kind, n.node);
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
  if (ActiveRelease* active = active_release) {
    if (holds_no_children(n.kind, n.is_stmt)) {
      destroy_pending(n);
      active->frees.add(n.node);
    } else {
      active->pending.push_back(n);
    }
    return;
  }
  if (holds_no_children(n.kind, n.is_stmt)) {
    destroy_pending(n);
    detail::node_free(n.node);
    return;
  }
  ActiveRelease release;
  active_release = &release;
  release.pending.push_back(n);
  while (!release.pending.empty()) {
    PendingNode next = release.pending.back();
    release.pending.pop_back();
    destroy_pending(next);
    release.frees.add(next.node);
  }
  release.frees.flush();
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
