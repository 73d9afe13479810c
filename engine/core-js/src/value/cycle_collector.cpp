// The trial-deletion cycle collector (see js/cycles.h).
#include "js/cycles.h"
#include "js/weak_holds.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "js/bytecode.h"
#include "js/env.h"
#include "js/promise_record.h"
#include "js/value.h"
#include "js/vm.h"
#include "value/container_refs.h"
#include "value/generator_links.h"
#include "value/prefetch.h"

namespace js {

bool heap_release_in_progress();

namespace {

enum GcColor : uint8_t { kBlack = 0, kGray = 1, kWhite = 2 };

// A collector node: a container cell, or a container record (low bit set).
using GcNode = uintptr_t;

GcNode node_of(HeapCell* c) { return reinterpret_cast<uintptr_t>(c); }
GcNode node_of(Record* r) { return reinterpret_cast<uintptr_t>(r) | 1u; }
bool node_is_record(GcNode n) { return (n & 1u) != 0; }
HeapCell* node_cell(GcNode n) { return reinterpret_cast<HeapCell*>(n); }
Record* node_record(GcNode n) { return reinterpret_cast<Record*>(n & ~uintptr_t{1}); }

uint8_t& color_of(GcNode n) { return node_is_record(n) ? node_record(n)->gc_color : node_cell(n)->gc_color; }
uint8_t& old_of(GcNode n) { return node_is_record(n) ? node_record(n)->gc_old : node_cell(n)->gc_old; }
uint64_t& count_of(GcNode n) { return node_is_record(n) ? node_record(n)->refs : node_cell(n)->strong; }
uint32_t& slot_of(GcNode n) { return node_is_record(n) ? node_record(n)->root_slot : node_cell(n)->root_slot; }


// Possible roots, young and old by the node's age when it was buffered (a
// buffered node does not age: only the collection's survivors do, and the
// roots it works on are out of the buffers by then).
// The buffers end with the thread, after a last full collection (see
// `RootBuffers::~RootBuffers`); `t_roots_gone` is raised then, so a release
// after that frees what it can and buffers nothing.
thread_local bool t_roots_gone = false;
struct RootBuffers {
  std::vector<GcNode> young;
  std::vector<GcNode> old;
  ~RootBuffers();
};
thread_local RootBuffers t_roots;
thread_local size_t t_old_nodes = 0;
thread_local bool t_collecting = false;
// Whether the collection under way walks old nodes too.
thread_local bool t_full_walk = false;
// Raised after a collection that went over much more live data than it
// freed, so that a large live graph reachable from the roots is not walked
// again after every few thousand releases (the cost stays proportional to
// the work done between collections).
thread_local size_t t_due_at = kCycleRootThreshold;
constexpr size_t kYoungCollectionsPerFull = 256;
thread_local size_t t_young_since_full = 0;

std::vector<GcNode>& buffer_of(GcNode n) { return old_of(n) ? t_roots.old : t_roots.young; }

void buffer_node(GcNode n) {
  std::vector<GcNode>& buffer = buffer_of(n);
  buffer.push_back(n);
  slot_of(n) = static_cast<uint32_t>(buffer.size());
}

void unbuffer_node(GcNode n) {
  std::vector<GcNode>& buffer = buffer_of(n);
  uint32_t& slot = slot_of(n);
  size_t at = slot - 1;
  GcNode last = buffer.back();
  buffer[at] = last;
  slot_of(last) = static_cast<uint32_t>(at + 1);
  buffer.pop_back();
  slot = 0;
}

void forget_node(GcNode n) {
  if (slot_of(n) && !t_roots_gone) unbuffer_node(n);
  if (old_of(n)) {
    old_of(n) = 0;
    --t_old_nodes;
  }
}

void make_old(GcNode n) {
  if (old_of(n)) return;
  bool buffered = slot_of(n) != 0;
  if (buffered) unbuffer_node(n);  // from the young buffer to the old one
  old_of(n) = 1;
  ++t_old_nodes;
  if (buffered) buffer_node(n);
}

// A young collection walks only the nodes that were young when it began.
bool walked(GcNode n) { return t_full_walk || old_of(n) == 0; }

// The survivors of a young collection age once it has freed its garbage
// (every pass before must follow the same edges). Until then they are held,
// since freeing garbage can free an old node whose reference kept one alive.
void hold_node(GcNode n) { ++count_of(n); }
// Taking the hold back is no release that could leave a cycle behind: a node
// still referenced is not buffered as a possible root again (that would have
// every survivor of a young collection start the next full one). A real
// reference dropped while the garbage was freed has buffered it already.
void drop_node(GcNode n) {
  if (count_of(n) > 1) {
    --count_of(n);
    return;
  }
  if (node_is_record(n)) release_record(node_record(n));
  else Value hold = Value::from_bits(reinterpret_cast<uint64_t>(node_cell(n)) | Value::kHeapTag);
}

// Calls `visit(node)` for every reference a container makes to another
// container: the edges the collector subtracts and restores. Texts, symbols
// and other leaves cannot close a cycle and are not followed.
template <class Visit>
void visit_value(const Value& v, Visit& visit) {
  if (v.is_heap() && is_container_cell(v.cell())) visit(node_of(v.cell()));
}

template <class Visit>
void visit_scope(const Rc<Env>& env, Visit& visit) {
  if (env) visit(node_of(static_cast<Record*>(env.get())));
}

// What a suspended generator holds, as references of its object.
template <class Visit>
void visit_generator_state(const GeneratorSlot& slot, Visit& visit) {
  for (const Value& v : slot.stack) visit_value(v, visit);
  if (slot.control.return_at_entry) visit_value(*slot.control.return_at_entry, visit);
  for (const TryHandler& h : slot.control.handlers) visit_scope(h.env, visit);
  for (const FinallyEntry& f : slot.control.finallies) visit_scope(f.env, visit);
  for (const PendingCompletion& p : slot.control.pending) visit_value(p.value, visit);
  visit_scope(slot.env, visit);
  visit_value(slot.completion, visit);
}

// The cells of a list are fetched together before they are looked at one by
// one: the walk waits for memory once per list instead of once per element.
template <class Visit>
void for_each_child(GcNode n, Visit&& visit) {
  if (!node_is_record(n)) {
    HeapCell* c = node_cell(n);
    if (c->a) visit(node_of(static_cast<Record*>(c->a)));
    if (c->kind == HeapKind::Function && c->b) visit(node_of(reinterpret_cast<Record*>(c->b)));
    return;
  }
  Record* r = node_record(n);
  switch (r->trace) {
    case TraceKind::Props: {
      auto* list = static_cast<PropList*>(r);
      for (const auto& entry : list->entries) prefetch_cell(entry.second);
      for (const auto& entry : list->entries) visit_value(entry.second, visit);
      if (list->promise) for_each_promise_value(*list->promise, [&](const Value& v) { visit_value(v, visit); });
      if (list->generator_linked)
        if (const GeneratorSlot* slot = linked_generator_slot(list)) visit_generator_state(*slot, visit);
      break;
    }
    case TraceKind::Elements:
      for (const Value& v : static_cast<ArrayData*>(r)->items) prefetch_cell(v);
      for (const Value& v : static_cast<ArrayData*>(r)->items) visit_value(v, visit);
      visit_value(static_cast<ArrayData*>(r)->named, visit);
      break;
    case TraceKind::Scope: {
      auto* e = static_cast<Env*>(r);
      e->map.for_each_value([&](const Value& v) { visit_value(v, visit); });
      visit_value(e->with_object, visit);
      if (e->parent) visit(node_of(static_cast<Record*>(e->parent.get())));
      break;
    }
    case TraceKind::FunctionDef:
      visit_value(static_cast<FnDef*>(r)->props, visit);
      break;
    case TraceKind::RegexProps:
      visit_value(static_cast<RegexRecord*>(r)->props, visit);
      break;
    case TraceKind::Leaf:
      break;
  }
}

// The edges a collection follows: a young one stops at old nodes.
template <class Visit>
void for_each_walked_child(GcNode n, Visit&& visit) {
  for_each_child(n, [&](GcNode child) {
    if (walked(child)) visit(child);
  });
}

// Colours gray everything reachable from the roots, subtracting each
// internal reference once; answers the number of nodes coloured.
size_t mark_gray(const std::vector<GcNode>& roots, std::vector<GcNode>& work) {
  size_t grayed = 0;
  for (GcNode root : roots) {
    if (color_of(root) == kGray) continue;
    color_of(root) = kGray;
    work.push_back(root);
    while (!work.empty()) {
      GcNode n = work.back();
      work.pop_back();
      ++grayed;
      for_each_walked_child(n, [&](GcNode child) {
        --count_of(child);
        if (color_of(child) != kGray) {
          color_of(child) = kGray;
          work.push_back(child);
        }
      });
    }
  }
  return grayed;
}

// A node with an outside count keeps everything it reaches: black again,
// with the references it makes restored.
void scan_black(GcNode from, std::vector<GcNode>& work, std::vector<GcNode>& survivors) {
  color_of(from) = kBlack;
  work.push_back(from);
  while (!work.empty()) {
    GcNode n = work.back();
    work.pop_back();
    if (t_full_walk) make_old(n);  // a full walk follows every edge whatever the age
    else survivors.push_back(n);
    for_each_walked_child(n, [&](GcNode child) {
      ++count_of(child);
      if (color_of(child) != kBlack) {
        color_of(child) = kBlack;
        work.push_back(child);
      }
    });
  }
}

void scan(const std::vector<GcNode>& roots, std::vector<GcNode>& work, std::vector<GcNode>& black_work,
          std::vector<GcNode>& survivors) {
  for (GcNode root : roots) {
    work.push_back(root);
    while (!work.empty()) {
      GcNode n = work.back();
      work.pop_back();
      if (color_of(n) != kGray) continue;
      if (count_of(n) > 0) {
        scan_black(n, black_work, survivors);
        continue;
      }
      color_of(n) = kWhite;
      for_each_walked_child(n, [&](GcNode child) {
        if (color_of(child) == kGray) work.push_back(child);
      });
    }
  }
}

std::vector<GcNode> gather_white(const std::vector<GcNode>& roots, std::vector<GcNode>& work) {
  std::vector<GcNode> white;
  for (GcNode root : roots) {
    if (color_of(root) != kWhite) continue;
    color_of(root) = kBlack;
    work.push_back(root);
    while (!work.empty()) {
      GcNode n = work.back();
      work.pop_back();
      white.push_back(n);
      for_each_walked_child(n, [&](GcNode child) {
        if (color_of(child) == kWhite) {
          color_of(child) = kBlack;
          work.push_back(child);
        }
      });
    }
  }
  return white;
}

// What the garbage records held, moved out before any of it is released so
// that no record is read while another is being emptied.
struct DetachedContents {
  std::vector<Value> values;
  std::vector<ScopeBindings> maps;
  std::vector<Rc<Env>> parents;
  std::vector<GeneratorSlot> generator_states;
};

void detach_contents(Record* r, DetachedContents& out) {
  switch (r->trace) {
    case TraceKind::Props: {
      auto* list = static_cast<PropList*>(r);
      WriteBorrow writing(list->borrow);  // garbage: nothing can be walking it
      for (auto& entry : list->entries) out.values.push_back(std::move(entry.second));
      list->entries.clear();
      if (list->promise) detach_promise_values(*list->promise, out.values);
      if (list->generator_linked) out.generator_states.push_back(take_linked_generator_state(list));
      break;
    }
    case TraceKind::Elements: {
      auto* list = static_cast<ArrayData*>(r);
      WriteBorrow writing(list->borrow);
      for (Value& v : list->items) out.values.push_back(std::move(v));
      list->items.clear();
      out.values.push_back(std::move(list->named));
      break;
    }
    case TraceKind::Scope: {
      auto* e = static_cast<Env*>(r);
      out.maps.push_back(std::move(e->map));
      e->map.clear();
      out.values.push_back(std::move(e->with_object));
      out.parents.push_back(std::move(e->parent));
      break;
    }
    case TraceKind::FunctionDef:
      out.values.push_back(std::move(static_cast<FnDef*>(r)->props));
      break;
    case TraceKind::RegexProps:
      out.values.push_back(std::move(static_cast<RegexRecord*>(r)->props));
      break;
    case TraceKind::Leaf:
      break;
  }
}

// Frees the garbage: first its counts are made true again (the references
// among garbage nodes are added back) and each node is held once more, so
// emptying one record frees nothing under the others; then the records are
// emptied, which breaks every cycle, and the holds are dropped.
void free_white(const std::vector<GcNode>& white) {
  for (GcNode n : white) {
    for_each_walked_child(n, [](GcNode child) { ++count_of(child); });
    ++count_of(n);
  }
  DetachedContents contents;
  for (GcNode n : white)
    if (node_is_record(n)) detach_contents(node_record(n), contents);
  contents = {};
  for (GcNode n : white) {
    if (node_is_record(n)) {
      release_record(node_record(n));
    } else {
      Value hold = Value::from_bits(reinterpret_cast<uint64_t>(node_cell(n)) | Value::kHeapTag);
    }
  }
}

}  // namespace

// The release path (Value::release_heap) has refused the cells that refer to
// no container already, so they are not asked again here.
void note_possible_root(HeapCell* cell) {
  if (cell->root_slot == 0 && is_container_cell(cell) && !t_roots_gone) buffer_node(node_of(cell));
}

void note_possible_root(Record* record) {
  if (record->root_slot == 0 && record->trace != TraceKind::Leaf && !t_roots_gone) buffer_node(node_of(record));
}

void forget_possible_root(HeapCell* cell) { forget_node(node_of(cell)); }

void forget_possible_root(Record* record) { forget_node(node_of(record)); }

void collect_cycles(Collection which) {
  bool full = which == Collection::Full;
  if (t_collecting || heap_release_in_progress()) return;
  if (t_roots.young.empty() && (!full || t_roots.old.empty())) return;
  t_collecting = true;
  t_full_walk = full;
  if (full) t_young_since_full = 0;
  std::vector<GcNode> roots = std::move(t_roots.young);
  t_roots.young.clear();
  if (full) {
    roots.insert(roots.end(), t_roots.old.begin(), t_roots.old.end());
    t_roots.old = {};
  }
  for (GcNode n : roots) slot_of(n) = 0;
  std::vector<GcNode> work, black_work, survivors;
  size_t grayed = mark_gray(roots, work);
  if (!full) survivors.reserve(grayed);
  scan(roots, work, black_work, survivors);
  std::vector<GcNode> white = gather_white(roots, work);
  t_due_at = std::max(kCycleRootThreshold, (grayed - white.size()) / 2);
  roots = {};
  work = {};
  black_work = {};
  if (white.empty()) {
    // No garbage: nothing is released, so no survivor can lose a holder
    // and they age at once, without the hold (two passes fewer over a
    // large young graph that all survives).
    for (GcNode n : survivors) make_old(n);
  } else {
    for (GcNode n : survivors) hold_node(n);
    free_white(white);
    for (GcNode n : survivors) make_old(n);
    for (GcNode n : survivors) drop_node(n);
  }
  t_full_walk = false;
  t_collecting = false;
  // What the collection freed may have been weakly held.
  if (t_weak_deaths) sweep_weak_holds();
}

void collect_cycles_if_due() {
  if (t_weak_deaths) [[unlikely]]
    sweep_weak_holds();
  if (t_roots.old.size() >= std::max(kCycleRootThreshold, t_old_nodes / 4)) {
    collect_cycles(Collection::Full);
  } else if (t_roots.young.size() >= t_due_at) {
    // Every so often a due collection is a full one, so that old garbage
    // behind few roots (one dropped cyclic structure) does not wait for the
    // realm's end.
    bool full = ++t_young_since_full >= kYoungCollectionsPerFull && !t_roots.old.empty();
    collect_cycles(full ? Collection::Full : Collection::Young);
  }
}

namespace {

// A thread's last collection: the cycles whose last outside holder went
// after the thread's last realm had ended (a value a realm handed out, the
// thread's own tables of values, ended before these buffers) would otherwise
// never be freed. Freeing garbage can buffer what it referred to, which may
// be garbage in turn: the collections go on until nothing is buffered.
RootBuffers::~RootBuffers() {
  while (!young.empty() || !old.empty()) {
    if (t_collecting || heap_release_in_progress()) break;
    collect_cycles(Collection::Full);
  }
  t_roots_gone = true;
}

}  // namespace

size_t possible_root_count() { return t_roots.young.size() + t_roots.old.size(); }

size_t old_node_count() { return t_old_nodes; }

}  // namespace js
