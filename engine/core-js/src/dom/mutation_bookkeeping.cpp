// What every script change of the document makes known: the counters, the
// stale layout, the changed-attribute list for custom-element reactions, the
// custom-element reactions and the inserted-script queue.
#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "dom/binding_records.h"
#include "dom/custom_elements.h"
#include "dom/mutation_bookkeeping.h"
#include "dom/event_handlers.h"
#include "dom/node_members.h"
#include "dom/page_styles.h"
#include "dom/radio_groups.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/observers.h"

namespace js {

namespace {

// Absent or empty: runnable. Otherwise the ASCII-lowercased, untrimmed type
// must name JavaScript ("javascript" anywhere in it, text/ecmascript or module).
bool is_runnable_script_type(std::optional<std::string_view> type) {
  if (!type || type->empty()) return true;
  const std::string lower = base::to_ascii_lower(*type);
  return lower.find("javascript") != std::string::npos || lower == "text/ecmascript" || lower == "module";
}

// A runnable script element with some non-blank text child, or with a src
// attribute (any value).
bool qualifies_as_inserted_script(const dom::Document& doc, size_t node) {
  if (doc.tag(node) != "script") return false;
  if (!is_runnable_script_type(doc.get_attribute(node, "type"))) return false;
  if (doc.has_attribute(node, "src")) return true;
  for (size_t child : doc.node(node).children) {
    const dom::Node& c = doc.node(child);
    if (c.is_text() && !base::trim_white_space(*c.text()).empty()) return true;
  }
  return false;
}

void queue_added_scripts(const dom::SharedDocument& doc, const std::vector<Value>& added) {
  // The pending list names nodes of the page's document: a script element
  // that script puts into a frame's document does not run.
  if (is_frame_document(doc)) return;
  for (const Value& v : added) {
    if (!v.is_heap_kind(HeapKind::Dom)) continue;
    size_t node = v.dom_node();
    bool qualifies = false;
    {
      auto d = doc->borrow();
      qualifies = qualifies_as_inserted_script(*d, node);
    }
    if (!qualifies) continue;
    auto queue = INSERTED_SCRIPTS.borrow_mut();
    auto known = [&](const std::vector<size_t>& list) { return std::ranges::find(list, node) != list.end(); };
    if (!known(queue->started) && !known(queue->pending)) queue->pending.push_back(node);
  }
}

}  // namespace

void note_attribute_change(const dom::SharedDocument& doc, size_t node, std::string_view name,
                           std::optional<std::string> old_value) {
  note_attribute_written(doc, node, name, old_value);
}

void note_attribute_written(const dom::SharedDocument& doc, size_t node, std::string_view name,
                            std::optional<std::string>& old_value) {
  VmThreadState& records = vm_thread_state();
  count_document_change(records);
  // Only a thread that styled a page for script keeps a table to look after.
  if (records.PAGE_STYLES) keep_page_styles_across_attribute_change(doc, node, name, old_value);
  records.ATTRIBUTE_CHANGES.borrow_mut()->push(node, name);
  if (name.starts_with("on")) note_handler_attribute(doc, node, name);
  let_go_of_removed_attr(doc, node, name, old_value);
  if (name == "checked" && !old_value) note_checked_attribute_added(doc, node);
  note_frame_attribute_change(doc, node, name);
  queue_attribute_mutation_records(doc, node, name, old_value);
  queue_attribute_reaction(doc, node, name, old_value);
}

void run_node_insertion_steps(const dom::SharedDocument& doc, size_t parent, std::vector<Value> added,
                              std::vector<Value> removed) {
  count_document_change();
  queue_child_list_mutation_records(doc, parent, added, removed);
  queue_removal_reactions(doc, parent, removed);
  queue_added_scripts(doc, added);
  note_frame_tree_change(doc, added, removed);
  queue_insertion_reactions(doc, parent, added);
}

}  // namespace js
