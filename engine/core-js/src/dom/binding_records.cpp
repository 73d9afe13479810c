// The bindings' per-thread records and the embedder seam that fills them.
#include "dom/binding_records.h"
#include "dom/text_selection.h"
#include "js/observers.h"

#include <memory>

#include "js/cycles.h"
#include "js/document_state.h"

namespace js {

namespace {

// The store holds values: the collector's thread tables are touched first
// so that they outlive it when the thread ends (thread values go in
// reverse order).
base::ThreadCell<NodePropertyStore>& node_expando_cell() {
  (void)possible_root_count();
  thread_local base::ThreadCell<NodePropertyStore> store;
  return store;
}

// Documents script made (document.implementation, new Document(), a cloned
// document) keep their nodes' properties apart from the page document's,
// as their node ids overlap. Keyed by the document's cell; the weak handle
// tells a live entry from one left by a document since freed.
struct ScriptDocumentProperties {
  std::weak_ptr<base::ThreadCell<dom::Document>> document;
  NodePropertyStore properties;
};
using ScriptDocumentStore = std::unordered_map<uintptr_t, ScriptDocumentProperties, base::RandomHash>;

base::ThreadCell<ScriptDocumentStore>& script_document_cell() {
  (void)possible_root_count();
  thread_local base::ThreadCell<ScriptDocumentStore> store;
  return store;
}

bool is_script_document(const ScriptDocumentStore& store, const dom::SharedDocument& doc) {
  auto it = store.find(reinterpret_cast<uintptr_t>(doc.get()));
  return it != store.end() && it->second.document.lock() == doc;
}

}  // namespace

thread_local base::ThreadCell<NodePropertyStore>& NODE_EXPANDOS = node_expando_cell();
thread_local base::ThreadCell<ScriptDocumentStore>& SCRIPT_DOCUMENT_EXPANDOS = script_document_cell();
thread_local base::ThreadCell<NodeBoxMap> NODE_BOXES;
thread_local uint8_t LAYOUT_FRESH = 0;
thread_local uint64_t DOM_TREE_VERSION = 0;
thread_local uint64_t DOM_MUTATION_COUNT = 0;
thread_local base::ThreadCell<InsertedScriptQueue> INSERTED_SCRIPTS;
thread_local base::ThreadCell<std::vector<std::pair<size_t, std::string>>> ATTRIBUTE_CHANGES;
thread_local base::ThreadCell<std::string> AUTHOR_CSS;
thread_local LayoutSeam LAYOUT_SEAM;

void set_viewport_size(float width, float height) { LAYOUT_SEAM.viewport = {width, height}; }
ViewportSize viewport_size() { return LAYOUT_SEAM.viewport; }

void store_page_string(std::string_view url) { set_document_url(std::string(url)); }

void set_author_css(std::string_view css) { *AUTHOR_CSS.borrow_mut() = std::string(css); }
std::string author_css() { return *AUTHOR_CSS.borrow(); }

void set_layout_callback(LayoutCallback callback) {
  LAYOUT_SEAM.callback = callback;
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
  if (LAYOUT_FRESH == 0 && LAYOUT_SEAM.callback) {
    // Fresh first: geometry read while the callback runs does not call it again.
    LAYOUT_FRESH = 1;
    LAYOUT_SEAM.callback();
  }
  auto boxes = NODE_BOXES.borrow();
  auto it = boxes->find(node);
  return it == boxes->end() ? NodeBox{} : it->second;
}

std::optional<Value> node_expando(size_t node, std::string_view name) {
  auto store = NODE_EXPANDOS.borrow();
  auto props = store->find(node);
  if (props == store->end()) return std::nullopt;
  auto it = props->second.find(name);
  if (it == props->second.end()) return std::nullopt;
  return it->second;
}

void set_node_expando(size_t node, std::string_view name, Value v) {
  Value old;  // released once the borrow has ended
  auto store = NODE_EXPANDOS.borrow_mut();
  NodeProperties& props = (*store)[node];
  auto it = props.find(name);
  if (it == props.end()) props.emplace(std::string(name), std::move(v));
  else old = std::exchange(it->second, std::move(v));
}

void note_script_document(const dom::SharedDocument& doc) {
  ScriptDocumentProperties old;  // released once the borrow has ended
  auto store = SCRIPT_DOCUMENT_EXPANDOS.borrow_mut();
  ScriptDocumentProperties& entry = (*store)[reinterpret_cast<uintptr_t>(doc.get())];
  old = std::exchange(entry, ScriptDocumentProperties{doc, {}});
}

std::optional<Value> node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  {
    auto store = SCRIPT_DOCUMENT_EXPANDOS.borrow();
    if (!store->empty() && is_script_document(*store, doc)) {
      const NodePropertyStore& props = store->find(reinterpret_cast<uintptr_t>(doc.get()))->second.properties;
      auto at = props.find(node);
      if (at == props.end()) return std::nullopt;
      auto it = at->second.find(name);
      if (it == at->second.end()) return std::nullopt;
      return it->second;
    }
  }
  return node_expando(node, name);
}

void set_node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name, Value v) {
  {
    Value old;  // released once the borrow has ended
    auto store = SCRIPT_DOCUMENT_EXPANDOS.borrow_mut();
    if (!store->empty() && is_script_document(*store, doc)) {
      NodeProperties& props = store->find(reinterpret_cast<uintptr_t>(doc.get()))->second.properties[node];
      auto it = props.find(name);
      if (it == props.end()) props.emplace(std::string(name), std::move(v));
      else old = std::exchange(it->second, std::move(v));
      return;
    }
  }
  set_node_expando(node, name, std::move(v));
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

std::vector<std::pair<size_t, std::string>> attribute_change_list() { return *ATTRIBUTE_CHANGES.borrow(); }

void reset_page_bindings() {
  reset_text_selections();
  NodePropertyStore old_expandos;  // released once the borrows have ended
  ScriptDocumentStore old_documents;
  {
    auto documents = SCRIPT_DOCUMENT_EXPANDOS.borrow_mut();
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
  DOM_TREE_VERSION = 0;
  LAYOUT_FRESH = 0;
}

}  // namespace js
