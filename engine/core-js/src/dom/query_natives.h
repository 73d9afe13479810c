#pragma once
// The natives that member reads on node wrappers hand out.
#include <cstddef>

#include "js/value.h"

namespace js {

inline bool is_node_wrapper(const Value& v) { return v.is_heap_kind(HeapKind::Dom); }

Completion native_query_selector(const Value& self, const Value* args, size_t argc);
Completion native_query_selector_all(const Value& self, const Value* args, size_t argc);
Completion native_get_element_by_id(const Value& self, const Value* args, size_t argc);
Completion native_create_text_node(const Value& self, const Value* args, size_t argc);
Completion native_add_event_listener(const Value& self, const Value* args, size_t argc);

}  // namespace js
