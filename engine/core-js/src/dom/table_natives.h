#pragma once
// The table methods and indexes (HTML §4.9): insertRow and deleteRow of
// tables and sections, insertCell and deleteCell of rows, the create and
// delete methods of a table's caption, thead, tfoot and tbody, rowIndex,
// sectionRowIndex and cellIndex, and the caption, tHead and tFoot setters.
#include <cstddef>
#include <optional>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The method or index `name` of a table part; undefined for other names.
Value read_table_method(const dom::Document& doc, size_t node, std::string_view name);
// The caption, tHead and tFoot setters; none for other names or receivers.
std::optional<Completion> write_table_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                             const Value& v);

}  // namespace js
