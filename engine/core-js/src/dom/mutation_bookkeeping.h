// The bookkeeping of an attribute change, for the bindings' own writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dom/shared_document.h"

namespace js {

// note_attribute_change (js/dom_bindings.h) without handing the old value
// over: `old_value` (none when the attribute was added) is read, and taken
// only by a custom-element reaction that keeps it.
void note_attribute_written(const dom::SharedDocument& doc, size_t node, std::string_view name,
                            std::optional<std::string>& old_value);

}  // namespace js
