#pragma once
// Per-thread tables the interpreter asks small questions of: custom-element
// definitions, the canvas tables and the accessor-object set. Each call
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

// ---- canvas tables ----
// The recorded 2D drawing commands of one canvas element, opaque here.
struct CanvasCommandList {
  std::vector<std::string> commands;
};
// Appends one recorded command for the canvas node.
void canvas_record_command(size_t node, std::string command);
// The recorded commands of the canvas node (empty when none).
std::vector<std::string> canvas_recorded_commands(size_t node);
// A copy of every canvas's recorded commands, by canvas node.
std::unordered_map<size_t, CanvasCommandList> canvas_command_lists();
// A resized canvas starts blank: its recorded commands are dropped.
void canvas_drop_commands(size_t node);
// The values script assigned to a 2D context, by property name, in the
// order first assigned.
void canvas_state_set(uint64_t context, std::string_view name, Value v);
std::vector<std::pair<Rc<StrData>, Value>> canvas_state_of(uint64_t context);

// ---- accessor objects ----
// Whether the property list of that identity ever took an accessor or
// proxy slot; false at once while the thread has none.
bool is_accessor_object(uint64_t identity);
inline uint64_t object_identity(const PropList* props) { return reinterpret_cast<uintptr_t>(props); }

}  // namespace js
