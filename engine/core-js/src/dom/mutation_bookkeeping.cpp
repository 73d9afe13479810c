// What every script change of the document makes known: the counters, the
// stale layout, the changed-attribute list for custom-element reactions, the
// disconnected upgraded elements and the inserted-script queue.
#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "dom/binding_records.h"
#include "dom/event_handlers.h"
#include "js/builtins.h"

namespace js {

namespace {

bool is_upgraded_custom_element(size_t node) {
  std::optional<Value> mark = node_expando(node, "__ce_upgraded");
  return mark && mark->to_boolean();
}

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

void note_disconnected_subtrees(const dom::SharedDocument& doc, const std::vector<Value>& removed) {
  std::vector<size_t> upgraded;
  {
    auto d = doc->borrow();
    std::vector<size_t> stack;
    for (const Value& v : removed) {
      if (!v.is_heap_kind(HeapKind::Dom)) continue;
      stack.push_back(v.dom_node());
      while (!stack.empty()) {
        size_t n = stack.back();
        stack.pop_back();
        if (is_upgraded_custom_element(n)) upgraded.push_back(n);
        for (size_t child : d->node(n).children) stack.push_back(child);
      }
    }
  }
  if (!upgraded.empty()) {
    auto list = DISCONNECTED_ELEMENTS.borrow_mut();
    list->insert(list->end(), upgraded.begin(), upgraded.end());
  }
}

void queue_added_scripts(const dom::SharedDocument& doc, const std::vector<Value>& added) {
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

void note_attribute_change(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  count_document_change();
  ATTRIBUTE_CHANGES.borrow_mut()->emplace_back(node, std::string(name));
  if (name.starts_with("on")) note_handler_attribute(doc, node, name);
}

void run_node_insertion_steps(const dom::SharedDocument& doc, size_t, std::vector<Value> added,
                              std::vector<Value> removed) {
  count_document_change();
  if (!removed.empty()) note_disconnected_subtrees(doc, removed);
  queue_added_scripts(doc, added);
}

}  // namespace js
