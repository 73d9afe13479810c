#pragma once
// The natives that member reads on node wrappers hand out.
#include <cstddef>
#include <optional>

#include "dom/shared_document.h"

#include "js/value.h"

namespace js {

inline bool is_node_wrapper(const Value& v) { return v.is_heap_kind(HeapKind::Dom); }
// The wrapper of a node of `doc`, or null without one.
inline Value node_or_null(const dom::SharedDocument& doc, std::optional<size_t> node) {
  return node ? Value::new_dom_node(doc, *node) : Value::null();
}

Completion native_query_selector(const Value& self, const Value* args, size_t argc);
Completion native_query_selector_all(const Value& self, const Value* args, size_t argc);
Completion native_get_element_by_id(const Value& self, const Value* args, size_t argc);
Completion native_create_text_node(const Value& self, const Value* args, size_t argc);
Completion native_add_event_listener(const Value& self, const Value* args, size_t argc);

}  // namespace js
