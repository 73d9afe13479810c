#pragma once
// The per-thread records of the DOM bindings, gathered in one value per
// script thread (`VmThreadState`): wrappers are made fresh on every read, so
// whatever the bindings keep between calls lives here, keyed by node id
// where it belongs to a node. Each map or list sits in a borrow-checked
// cell, borrowed for one operation and never across a call into script; the
// scalar counters and flags are plain words (one thread, no borrow to check).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/thread_cell.h"
#include "dom/listener_registry.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/input_delivery.h"
#include "js/value.h"

namespace js {

// One property script assigned to a node outside the document, or a hidden
// engine entry ("__..." names). `made` orders the names as they were first
// stored, for listings.
struct NodeProperty {
  Value value;
  uint64_t made = 0;
};
// NodeId -> (member name -> property).
using NodeProperties = std::unordered_map<std::string, NodeProperty, base::RandomHash, base::StringEq>;
using NodePropertyStore = std::unordered_map<size_t, NodeProperties, base::RandomHash>;

// Documents script made (document.implementation, new Document(), a cloned
// document) keep their nodes' properties apart from the page document's,
// as their node ids overlap. Keyed by the document's cell; the weak handle
// tells a live entry from one left by a document since freed.
struct ScriptDocumentProperties {
  std::weak_ptr<base::ThreadCell<dom::Document>> document;
  NodePropertyStore properties;
};
using ScriptDocumentStore = std::unordered_map<uintptr_t, ScriptDocumentProperties, base::RandomHash>;

// Script elements inserted by script: waiting to run, and already started
// (never queued again).
struct InsertedScriptQueue {
  std::vector<size_t> pending;
  std::vector<size_t> started;
};

// What the embedder installed: the relayout callback and the viewport.
struct LayoutSeam {
  LayoutCallback callback = nullptr;
  ViewportSize viewport;
};

// A text control's selection, in characters.
struct TextSelection {
  size_t start = 0, end = 0;
  std::string direction = "none";
};

// One event handler slot per (document, target, type) that script or a
// content attribute ever touched: the text of a content attribute not
// compiled yet, or the handler value (null included).
struct HandlerEntry {
  const void* document;  // identity only: node ids repeat across documents
  size_t target;
  std::string type;                       // without "on"
  std::optional<std::string> uncompiled;  // a content attribute's text
  size_t source_element = 0;              // the element whose attribute it is
  Value value;                            // the handler, or null
};

// A listener added with a signal: removed when the signal aborts.
struct AbortBinding {
  std::string type;
  const HeapCell* signal;  // identity only, never dereferenced
  size_t node;
  Value listener;
  bool capture;
  const void* document;  // identity only
};

// What one observe() asked for (DOM §4.3.1 MutationObserverInit).
struct ObserveOptions {
  bool child_list = false;
  bool attributes = false;
  bool character_data = false;
  bool subtree = false;
  bool attribute_old_value = false;
  bool character_data_old_value = false;
  std::optional<std::vector<std::string>> attribute_filter;
};

// One MutationObserver registration: the observer and the node it watches.
struct MutationRegistration {
  Value observer;
  const void* document = nullptr;
  size_t node = 0;
  ObserveOptions options;
};

// What the last entry of an observed target reported: its size, or for
// intersection the index of the threshold band its ratio fell in.
struct ObserverReport {
  double width = -1, height = -1;
  int band = -1;
};

// An IntersectionObserver or ResizeObserver that observes something.
struct ObserverRegistration {
  Value observer;
  std::unordered_map<size_t, ObserverReport> reported;
  std::unordered_set<size_t> observed;  // the node keys of "__observed"
};

// The members of the live collection read last, kept until the tree
// changes: a loop over c[i] up to c.length walks the tree once, not once a
// read. Each collection carries a serial of its own, so a new collection at
// a freed address never finds another's members.
struct KeptCollectionMembers {
  double serial = -1;
  uint64_t tree_version = 0;
  std::vector<size_t> ids;
};

// The radio buttons of a parsed document whose checked attribute a later
// member of their group (in tree order) also carries: inserted before it,
// each was unchecked when the later one came in. Worked out once a tree
// version.
struct ParsedRadioLosers {
  const void* doc = nullptr;
  uint64_t version = 0;
  size_t size = 0;
  std::unordered_set<size_t> losers;
};

// The session history: its entries (at most kHistoryEntryLimit) and the
// current one's index.
struct HistoryList {
  std::vector<HistoryEntry> entries;
  uint64_t index = 0;
};

// The newest attribute changes (node, attribute name), at most `kKept`: once
// full, each change takes the slot of the oldest, reusing its name's storage,
// so a page that writes attributes without end neither grows the list nor
// allocates for it.
struct AttributeChangeRing {
  static constexpr size_t kKept = 65536;
  std::vector<std::pair<size_t, std::string>> slots;
  size_t oldest = 0;  // where the oldest change sits once the ring is full
  void push(size_t node, std::string_view name) {
    if (slots.size() < kKept) {
      slots.emplace_back(node, name);
      return;
    }
    slots[oldest].first = node;
    slots[oldest].second.assign(name);
    oldest = (oldest + 1) % kKept;
  }
  void clear() {
    slots.clear();
    oldest = 0;
  }
};

struct VmThreadState {
  // Per-node state.
  base::ThreadCell<NodePropertyStore> NODE_EXPANDOS;
  base::ThreadCell<ScriptDocumentStore> SCRIPT_DOCUMENT_EXPANDOS;
  std::unordered_map<size_t, ScrollOffset> SCROLL_OFFSETS;
  std::unordered_map<size_t, TextSelection> TEXT_SELECTIONS;
  // The page's scroll offset, as script or the embedder left it.
  ScrollOffset PAGE_SCROLL;
  // The selection's range (a Range object), none when empty; the one
  // Selection object getSelection() answers and its prototype, made on
  // first use.
  Value SELECTION_RANGE;
  Value SELECTION_OBJECT;
  Value SELECTION_PROTOTYPE;
  // Layout and geometry.
  base::ThreadCell<NodeBoxMap> NODE_BOXES;
  uint8_t LAYOUT_FRESH = 0;
  LayoutSeam RELAYOUT_CALLBACK;
  // Page strings: the page's URL, the author style text, the cookies
  // document.cookie made (name and value, in the order first set).
  base::ThreadCell<std::string> DOCUMENT_URL{std::in_place, "about:blank"};
  base::ThreadCell<std::string> AUTHOR_CSS;
  base::ThreadCell<std::vector<std::pair<std::string, std::string>>> SCRIPT_COOKIES;
  base::ThreadCell<HistoryList> HISTORY;
  std::optional<std::string> CURRENT_SCRIPT_TEXT;
  std::optional<std::string> CURRENT_SCRIPT_SRC;
  // Change tracking.
  uint64_t DOM_TREE_VERSION = 0;
  uint64_t DOM_MUTATION_COUNT = 0;
  base::ThreadCell<AttributeChangeRing> ATTRIBUTE_CHANGES;
  // Observers: every observe() in call order, one entry per (observer, node).
  std::vector<MutationRegistration> MUTATION_OBSERVERS;
  // Every intersection and resize observer that observes something, until
  // it disconnects.
  std::vector<ObserverRegistration> OBSERVERS;
  // Scripts.
  base::ThreadCell<InsertedScriptQueue> INSERTED_SCRIPTS;
  // Events.
  base::ThreadCell<std::vector<ListenerRegistration>> EVENT_LISTENERS;
  base::ThreadCell<std::vector<AbortBinding>> ABORT_BINDINGS;
  uint64_t LISTENER_REMOVALS = 0;
  base::ThreadCell<std::vector<HandlerEntry>> EVENT_HANDLERS;
  // Dispatch: set while an exception is reported (an error listener that
  // throws is then only a console line); while set, the inputs whose
  // checkedness a click's activation changed; set while a label hands its
  // click on; the navigations clicks asked for, oldest first.
  bool REPORTING_EXCEPTION = false;
  std::vector<size_t>* CHECKEDNESS_LOG = nullptr;
  bool FORWARDING_LABEL_CLICK = false;
  std::vector<std::string> NAVIGATION_REQUESTS;
  // Collections, attributes and forms.
  KeptCollectionMembers LIVE_COLLECTION_MEMBERS;
  double NEXT_COLLECTION_SERIAL = 0;
  ParsedRadioLosers PARSED_RADIO_LOSERS;
  // The custom-element registry's definitions and reaction queue, of a type
  // its file keeps to itself (dom/custom_elements.cpp); made on first use.
  std::shared_ptr<void> CUSTOM_ELEMENT_REGISTRY;
  // The page's styled table, kept until the document, its mutation count or
  // the author style text changes (dom/page_styles.cpp).
  std::shared_ptr<void> PAGE_STYLES;
  // A worker thread's own scope: what its script posted to the page, the
  // close request, its message listeners and its global (webapi/worker_realm.cpp).
  std::shared_ptr<void> WORKER_SCOPE;
  // The fixed clock events read their timeStamp from, when a test set one.
  std::optional<uint64_t> EVENT_CLOCK_MS;
  // Script sources: the embedder's fetcher of external scripts and how
  // many sources it loaded.
  ScriptFetcher SCRIPT_FETCHER = nullptr;
  size_t SOURCES_LOADED = 0;
};

// This thread's records, made on first use and dropped when the thread ends.
VmThreadState& vm_thread_state();

// A record of a type its file keeps to itself, in its slot of
// VmThreadState: made on first use.
template <class T>
T& kept_record(std::shared_ptr<void>& slot) {
  if (!slot) [[unlikely]]
    slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

// The records under their own names.
extern thread_local base::ThreadCell<NodePropertyStore>& NODE_EXPANDOS;
extern thread_local base::ThreadCell<NodeBoxMap>& NODE_BOXES;
extern thread_local uint8_t& LAYOUT_FRESH;
extern thread_local uint64_t& DOM_TREE_VERSION;
extern thread_local uint64_t& DOM_MUTATION_COUNT;
extern thread_local base::ThreadCell<InsertedScriptQueue>& INSERTED_SCRIPTS;
extern thread_local base::ThreadCell<AttributeChangeRing>& ATTRIBUTE_CHANGES;
extern thread_local base::ThreadCell<std::string>& AUTHOR_CSS;

// Removes a node's property; whether it was there.
bool delete_node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name);
// The properties of the nodes `pairs` names in `from` go to the nodes they
// pair them with in `to` (a move between documents).
void move_node_properties(const dom::SharedDocument& from, const dom::SharedDocument& to,
                          const std::vector<std::pair<size_t, size_t>>& pairs);
// The names of a node's properties (hidden "__..." entries left out), in
// the order they were first stored.
std::vector<std::string> node_expando_names(const dom::SharedDocument& doc, size_t node);
// The same with the serial each was made at (next_global_property_serial).
std::vector<std::pair<uint64_t, std::string>> node_expando_entries(const dom::SharedDocument& doc, size_t node);

// The first counted steps of every change: both counters move and the
// layout goes stale.
inline void count_document_change(VmThreadState& records) {
  ++records.DOM_TREE_VERSION;
  ++records.DOM_MUTATION_COUNT;
  records.LAYOUT_FRESH = 0;
}
inline void count_document_change() { count_document_change(vm_thread_state()); }

}  // namespace js
