// The forwards of moved nodes: (old document, old node) -> (new document,
// new node), looked up by a wrapper whose move epoch is behind the thread's.
// A forward whose target moves on is pointed at the new place at once, so a
// lookup is one step however often a node moved; the forwards of a document
// go once it is freed (no wrapper can name its nodes any more).
#include "dom/moved_nodes.h"

#include <iterator>
#include <memory>
#include <unordered_map>

#include "base/hash.h"
#include "dom/binding_records.h"
#include "dom/custom_elements.h"
#include "js/value.h"

namespace js {

constinit thread_local uint32_t NODE_MOVE_EPOCH = 0;

namespace {

struct NodePlace {
  const void* document = nullptr;
  size_t node = 0;
  bool operator==(const NodePlace&) const = default;
};

struct NodePlaceHash {
  size_t operator()(const NodePlace& p) const {
    return std::hash<const void*>{}(p.document) ^ (std::hash<size_t>{}(p.node) * 0x9e3779b97f4a7c15ull);
  }
};

struct Forward {
  std::weak_ptr<base::ThreadCell<dom::Document>> source;  // tells a freed document's entries
  dom::SharedDocument document;
  size_t node = 0;
};

struct MoveForwards {
  std::unordered_map<NodePlace, Forward, NodePlaceHash> forwards;
  // The old places that forward to each new place, for retargeting.
  std::unordered_map<NodePlace, std::vector<NodePlace>, NodePlaceHash> sources_of;
  // The documents a followed wrapper gave up its hold on, freed at the next
  // move (never inside a native that may still be reading one).
  std::vector<dom::SharedDocument> let_go;
  // Each moved node's new place -> where it was before its first move, with
  // its new document to tell a freed one's entries (hashing by the first
  // place keeps keyed collections of nodes right across moves).
  std::unordered_map<NodePlace, std::pair<std::weak_ptr<base::ThreadCell<dom::Document>>, size_t>,
                     NodePlaceHash>
      first_place_of;
  size_t swept_at = 0;
};

MoveForwards& move_forwards() {
  thread_local MoveForwards forwards;
  return forwards;
}

bool names_a_node(HeapKind kind) {
  return kind == HeapKind::Dom || kind == HeapKind::DomStyle || kind == HeapKind::DomClassList ||
         kind == HeapKind::DomDataset || kind == HeapKind::CanvasCtx;
}

using ForwardIt = std::unordered_map<NodePlace, Forward, NodePlaceHash>::iterator;

// Takes a forward out, with its place in its target's list of sources.
ForwardIt drop_forward(MoveForwards& m, ForwardIt it) {
  const NodePlace target{it->second.document.get(), it->second.node};
  if (auto s = m.sources_of.find(target); s != m.sources_of.end()) {
    std::erase(s->second, it->first);
    if (s->second.empty()) m.sources_of.erase(s);
  }
  return m.forwards.erase(it);
}

// Drops the forwards out of documents since freed, once the table has
// doubled since the last sweep. (A forward's target is held, so only its
// source can go; a new document at a freed one's address must not find
// the old forwards.)
void sweep_freed_documents(MoveForwards& m) {
  if (m.forwards.size() < 2 * m.swept_at + 64) return;
  for (auto it = m.forwards.begin(); it != m.forwards.end();)
    it = it->second.source.expired() ? drop_forward(m, it) : std::next(it);
  std::erase_if(m.first_place_of, [](const auto& entry) { return entry.second.first.expired(); });
  m.swept_at = m.forwards.size();
}

void add_forward(MoveForwards& m, const dom::SharedDocument& from, size_t old_node, const dom::SharedDocument& to,
                 size_t new_node) {
  const NodePlace old_place{from.get(), old_node};
  const NodePlace new_place{to.get(), new_node};
  std::vector<NodePlace> moved_on{old_place};
  // Whatever forwarded to the old place now forwards to the new one.
  if (auto s = m.sources_of.find(old_place); s != m.sources_of.end()) {
    for (const NodePlace& earlier : s->second) {
      auto f = m.forwards.find(earlier);
      if (f == m.forwards.end()) continue;
      f->second.document = to;
      f->second.node = new_node;
      moved_on.push_back(earlier);
    }
    m.sources_of.erase(s);
  }
  if (auto stale = m.forwards.find(old_place); stale != m.forwards.end()) drop_forward(m, stale);
  m.forwards.emplace(old_place, Forward{from, to, new_node});
  size_t first = old_node;
  if (auto f = m.first_place_of.find(old_place); f != m.first_place_of.end()) {
    if (!f->second.first.expired()) first = f->second.second;
    m.first_place_of.erase(f);
  }
  m.first_place_of[new_place] = {to, first};
  std::vector<NodePlace>& list = m.sources_of[new_place];
  list.insert(list.end(), moved_on.begin(), moved_on.end());
}

// The listeners, event handlers, abort bindings and MutationObserver
// registrations of the moved nodes now name their new places; so do their
// own properties.
void move_node_records(const dom::SharedDocument& from, const dom::SharedDocument& to, const MovedNodePairs& pairs) {
  std::unordered_map<size_t, size_t> new_of(pairs.begin(), pairs.end());
  const void* old_doc = from.get();
  const void* new_doc = to.get();
  auto moved = [&](const void* document, size_t& node) {
    if (document != old_doc) return false;
    auto it = new_of.find(node);
    if (it == new_of.end()) return false;
    node = it->second;
    return true;
  };
  VmThreadState& records = vm_thread_state();
  for (ListenerRegistration& r : *records.EVENT_LISTENERS.borrow_mut())
    if (moved(r.document, r.node)) r.document = new_doc;
  for (AbortBinding& b : *records.ABORT_BINDINGS.borrow_mut())
    if (moved(b.document, b.node)) b.document = new_doc;
  for (HandlerEntry& h : *records.EVENT_HANDLERS.borrow_mut()) {
    if (h.document != old_doc || !new_of.contains(h.target)) continue;
    (void)moved(h.document, h.source_element);
    (void)moved(h.document, h.target);
    h.document = new_doc;
  }
  for (MutationRegistration& r : records.MUTATION_OBSERVERS)
    if (moved(r.document, r.node)) r.document = new_doc;
  move_node_properties(from, to, pairs);
}

}  // namespace

void follow_node_move(HeapCell* cell) {
  cell->move_epoch = NODE_MOVE_EPOCH;
  if (!names_a_node(cell->kind)) return;
  MoveForwards& m = move_forwards();
  if (m.forwards.empty()) return;
  auto it = m.forwards.find(NodePlace{reinterpret_cast<const void*>(cell->c), reinterpret_cast<uintptr_t>(cell->a)});
  if (it == m.forwards.end()) return;
  if (it->second.source.expired()) {  // left by a freed document at this address
    drop_forward(m, it);
    return;
  }
  auto* held = reinterpret_cast<dom::SharedDocument*>(cell->b);
  m.let_go.push_back(std::exchange(*held, it->second.document));
  cell->a = reinterpret_cast<void*>(static_cast<uintptr_t>(it->second.node));
  cell->c = reinterpret_cast<uint64_t>(held->get());
}

size_t node_hash_identity(HeapCell* cell) {
  if (!names_a_node(cell->kind)) return reinterpret_cast<uintptr_t>(cell->a);
  if (cell->move_epoch != NODE_MOVE_EPOCH) follow_node_move(cell);
  const auto node = static_cast<size_t>(reinterpret_cast<uintptr_t>(cell->a));
  MoveForwards& m = move_forwards();
  if (m.first_place_of.empty()) return node;
  auto it = m.first_place_of.find(NodePlace{reinterpret_cast<const void*>(cell->c), node});
  if (it == m.first_place_of.end() || it->second.first.expired()) return node;
  return it->second.second;
}

void note_moved_nodes(const dom::SharedDocument& from, const dom::SharedDocument& to, const MovedNodePairs& pairs) {
  if (pairs.empty() || from == to) return;
  move_node_records(from, to, pairs);
  queue_adoption_reactions(from, to, pairs);
  MoveForwards& m = move_forwards();
  std::vector<dom::SharedDocument> released = std::move(m.let_go);
  m.let_go.clear();
  for (const auto& [old_node, new_node] : pairs) add_forward(m, from, old_node, to, new_node);
  sweep_freed_documents(m);
  // Every wrapper looks again on its next use; 0 is what a new cell holds.
  if (++NODE_MOVE_EPOCH == 0) NODE_MOVE_EPOCH = 1;
}

void forget_moved_nodes() {
  MoveForwards old = std::move(move_forwards());  // freed after the table is reset
  move_forwards() = MoveForwards{};
}

}  // namespace js
