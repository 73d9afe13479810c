// The bindings' per-thread records and the embedder seam that fills them.
#include "dom/binding_records.h"
#include "dom/moved_nodes.h"

#include "js/env.h"
#include "dom/range.h"
#include "dom/text_selection.h"
#include "js/observers.h"

#include <algorithm>
#include <memory>

#include "js/cycles.h"
#include "js/document_state.h"

namespace js {

namespace {

bool is_script_document(const ScriptDocumentStore& store, const dom::SharedDocument& doc) {
  auto it = store.find(reinterpret_cast<uintptr_t>(doc.get()));
  return it != store.end() && it->second.document.lock() == doc;
}

// Stores `v` under `name`; a name stored for the first time takes the next
// serial. The value replaced goes to `old`, released by the caller once its
// borrow has ended.
void store_property(NodeProperties& props, std::string_view name, Value v, Value& old) {
  auto it = props.find(name);
  if (it == props.end()) props.emplace(std::string(name), NodeProperty{std::move(v), next_global_property_serial()});
  else old = std::exchange(it->second.value, std::move(v));
}

std::optional<Value> read_property(const NodePropertyStore& store, size_t node, std::string_view name) {
  auto props = store.find(node);
  if (props == store.end()) return std::nullopt;
  auto it = props->second.find(name);
  if (it == props->second.end()) return std::nullopt;
  return it->second.value;
}

// The store that keeps the properties of `doc`'s nodes: a script-made
// document's own, else the page's. Runs `use` on it while borrowed, to
// change it when `kChanging`, else to read it.
template <bool kChanging, class Use>
auto with_store_of(const dom::SharedDocument& doc, Use use) {
  auto borrow = [](auto& cell) {
    if constexpr (kChanging) return cell.borrow_mut();
    else return cell.borrow();
  };
  {
    auto documents = borrow(vm_thread_state().SCRIPT_DOCUMENT_EXPANDOS);
    if (!documents->empty() && is_script_document(*documents, doc))
      return use(documents->find(reinterpret_cast<uintptr_t>(doc.get()))->second.properties);
  }
  auto store = borrow(NODE_EXPANDOS);
  return use(*store);
}

}  // namespace

namespace {

// The thread's records once made: every change of the document asks for
// them, and the first call's set-up need not run again.
constinit thread_local VmThreadState* t_thread_state = nullptr;

}  // namespace

VmThreadState& vm_thread_state() {
  if (VmThreadState* made = t_thread_state) [[likely]]
    return *made;
  // The records hold values and ranges: the collector's and the ranges'
  // thread tables are touched first so that they outlive them when the
  // thread ends (thread values go in reverse order).
  (void)possible_root_count();
  touch_range_tables();
  thread_local VmThreadState state;
  t_thread_state = &state;
  return state;
}

thread_local base::ThreadCell<NodePropertyStore>& NODE_EXPANDOS = vm_thread_state().NODE_EXPANDOS;
thread_local base::ThreadCell<NodeBoxMap>& NODE_BOXES = vm_thread_state().NODE_BOXES;
thread_local uint8_t& LAYOUT_FRESH = vm_thread_state().LAYOUT_FRESH;
thread_local uint64_t& DOM_TREE_VERSION = vm_thread_state().DOM_TREE_VERSION;
thread_local uint64_t& DOM_MUTATION_COUNT = vm_thread_state().DOM_MUTATION_COUNT;
thread_local base::ThreadCell<InsertedScriptQueue>& INSERTED_SCRIPTS = vm_thread_state().INSERTED_SCRIPTS;
thread_local base::ThreadCell<AttributeChangeRing>& ATTRIBUTE_CHANGES =
    vm_thread_state().ATTRIBUTE_CHANGES;
thread_local base::ThreadCell<std::string>& AUTHOR_CSS = vm_thread_state().AUTHOR_CSS;

void set_viewport_size(float width, float height) { vm_thread_state().RELAYOUT_CALLBACK.viewport = {width, height}; }
ViewportSize viewport_size() { return vm_thread_state().RELAYOUT_CALLBACK.viewport; }

void store_page_string(std::string_view url) { set_document_url(std::string(url)); }

void set_author_css(std::string_view css) { *AUTHOR_CSS.borrow_mut() = std::string(css); }
std::string author_css() { return *AUTHOR_CSS.borrow(); }

void set_layout_callback(LayoutCallback callback) {
  vm_thread_state().RELAYOUT_CALLBACK.callback = callback;
  LAYOUT_FRESH = 0;
}

void set_layout_snapshot(NodeBoxMap boxes) {
  NodeBoxMap old;  // freed once the borrow has ended
  {
    auto map = NODE_BOXES.borrow_mut();
    old = std::exchange(*map, std::move(boxes));
  }
  note_observer_snapshot();
}

uint64_t dom_mutation_count() { return DOM_MUTATION_COUNT; }
uint64_t dom_tree_version() { return DOM_TREE_VERSION; }
bool layout_fresh() { return LAYOUT_FRESH != 0; }

NodeBox ensure_layout(size_t node) {
  if (LAYOUT_FRESH == 0 && vm_thread_state().RELAYOUT_CALLBACK.callback) {
    // Fresh first: geometry read while the callback runs does not call it again.
    LAYOUT_FRESH = 1;
    vm_thread_state().RELAYOUT_CALLBACK.callback();
  }
  auto boxes = NODE_BOXES.borrow();
  auto it = boxes->find(node);
  return it == boxes->end() ? NodeBox{} : it->second;
}

std::optional<Value> node_expando(size_t node, std::string_view name) {
  auto store = NODE_EXPANDOS.borrow();
  return read_property(*store, node, name);
}

void set_node_expando(size_t node, std::string_view name, Value v) {
  Value old;  // released once the borrow has ended
  auto store = NODE_EXPANDOS.borrow_mut();
  store_property((*store)[node], name, std::move(v), old);
}

namespace {

// Set by the first accessor a page defines on a node, until the page ends.
thread_local bool t_node_accessors_defined = false;

}  // namespace

void define_node_property(const dom::SharedDocument& doc, size_t node, std::string_view name,
                          const std::optional<Value>& value, const std::optional<Value>& get,
                          const std::optional<Value>& set) {
  if (get || set) {
    t_node_accessors_defined = true;
    if (get) set_node_expando(doc, node, std::string("__get_") + std::string(name), *get);
    if (set) set_node_expando(doc, node, std::string("__set_") + std::string(name), *set);
  }
  if (value) set_node_expando(doc, node, name, *value);
}

bool node_accessors_defined() { return t_node_accessors_defined; }

void note_script_document(const dom::SharedDocument& doc) {
  ScriptDocumentProperties old;  // released once the borrow has ended
  auto store = vm_thread_state().SCRIPT_DOCUMENT_EXPANDOS.borrow_mut();
  ScriptDocumentProperties& entry = (*store)[reinterpret_cast<uintptr_t>(doc.get())];
  old = std::exchange(entry, ScriptDocumentProperties{doc, {}});
}

std::optional<Value> node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  return with_store_of<false>(doc, [&](const NodePropertyStore& store) { return read_property(store, node, name); });
}

void set_node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name, Value v) {
  Value old;  // released once the borrow has ended
  with_store_of<true>(doc, [&](NodePropertyStore& store) { store_property(store[node], name, std::move(v), old); });
}

bool delete_node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  NodeProperty old;  // released once the borrow has ended
  return with_store_of<true>(doc, [&](NodePropertyStore& store) {
    auto props = store.find(node);
    if (props == store.end()) return false;
    auto it = props->second.find(name);
    if (it == props->second.end()) return false;
    old = std::move(it->second);
    props->second.erase(it);
    return true;
  });
}

void move_node_properties(const dom::SharedDocument& from, const dom::SharedDocument& to,
                          const std::vector<std::pair<size_t, size_t>>& pairs) {
  std::vector<std::pair<size_t, NodeProperties>> taken;
  with_store_of<true>(from, [&](NodePropertyStore& store) {
    if (store.empty()) return;
    for (const auto& [old_node, new_node] : pairs)
      if (auto props = store.extract(old_node)) taken.emplace_back(new_node, std::move(props.mapped()));
  });
  if (taken.empty()) return;
  with_store_of<true>(to, [&](NodePropertyStore& store) {
    for (auto& [node, props] : taken) store[node] = std::move(props);
  });
}

std::vector<std::pair<uint64_t, std::string>> node_expando_entries(const dom::SharedDocument& doc, size_t node) {
  std::vector<std::pair<uint64_t, std::string>> made;
  with_store_of<false>(doc, [&](const NodePropertyStore& store) {
    auto props = store.find(node);
    if (props == store.end()) return;
    for (const auto& [name, property] : props->second)
      if (!name.starts_with("__")) made.emplace_back(property.made, name);
  });
  std::sort(made.begin(), made.end());
  return made;
}

std::vector<std::string> node_expando_names(const dom::SharedDocument& doc, size_t node) {
  std::vector<std::pair<uint64_t, std::string>> made = node_expando_entries(doc, node);
  std::vector<std::string> names;
  names.reserve(made.size());
  for (auto& [_, name] : made) names.push_back(std::move(name));
  return names;
}

std::vector<size_t> pending_inserted_scripts() { return INSERTED_SCRIPTS.borrow()->pending; }

std::vector<size_t> take_inserted_scripts_after(size_t mark) {
  auto queue = INSERTED_SCRIPTS.borrow_mut();
  std::vector<size_t>& pending = queue->pending;
  if (mark >= pending.size()) return {};
  std::vector<size_t> taken(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
  pending.resize(mark);
  return taken;
}

void queue_inserted_script(size_t node) { INSERTED_SCRIPTS.borrow_mut()->pending.push_back(node); }

void note_started_script(size_t node) { INSERTED_SCRIPTS.borrow_mut()->started.push_back(node); }

std::vector<std::pair<size_t, std::string>> attribute_change_list() {
  auto changes = ATTRIBUTE_CHANGES.borrow();
  const auto& slots = changes->slots;
  std::vector<std::pair<size_t, std::string>> out(slots.begin() + static_cast<std::ptrdiff_t>(changes->oldest),
                                                  slots.end());
  out.insert(out.end(), slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(changes->oldest));
  return out;
}

void reset_page_bindings() {
  reset_text_selections();
  NodePropertyStore old_expandos;  // released once the borrows have ended
  ScriptDocumentStore old_documents;
  {
    auto documents = vm_thread_state().SCRIPT_DOCUMENT_EXPANDOS.borrow_mut();
    old_documents = std::move(*documents);
    documents->clear();
  }
  {
    auto store = NODE_EXPANDOS.borrow_mut();
    old_expandos = std::move(*store);
    store->clear();
  }
  NODE_BOXES.borrow_mut()->clear();
  *INSERTED_SCRIPTS.borrow_mut() = {};
  ATTRIBUTE_CHANGES.borrow_mut()->clear();
  t_node_accessors_defined = false;
  forget_moved_nodes();
  DOM_TREE_VERSION = 0;
  LAYOUT_FRESH = 0;
}

}  // namespace js
