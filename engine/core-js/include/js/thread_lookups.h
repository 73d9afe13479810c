#pragma once
// Per-thread tables the interpreter asks small questions of: custom-element
// definitions and the accessor-object set. Each call
// borrows its table for its own duration only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

// ---- custom-element definitions: element name -> constructor ----
std::optional<Value> ce_definition_lookup(std::string_view name);
// Adds or replaces the definition of a name (the registry's define step).
void ce_definition_store(std::string_view name, Value ctor);
void ce_definitions_clear();

// ---- accessor objects ----
// Whether the property list of that identity ever took an accessor or
// proxy slot; false at once while the thread has none.
bool is_accessor_object(uint64_t identity);
inline uint64_t object_identity(const PropList* props) { return reinterpret_cast<uintptr_t>(props); }

}  // namespace js
