#pragma once
// The CharacterData methods and Text.splitText, in UTF-16 code units.
#include <string_view>

#include "dom/node.h"
#include "js/value.h"

namespace js {

// The method of this group named `name` for a node of kind `kind`;
// undefined when it is not one of them.
Value read_character_data_method(dom::NodeKind kind, std::string_view name);

}  // namespace js
