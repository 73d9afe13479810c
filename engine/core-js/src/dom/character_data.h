#pragma once
// The CharacterData and Text methods of node wrappers.
#include <cstddef>
#include <optional>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// appendData, insertData, deleteData, replaceData, substringData and (Text
// only) splitText on character data; undefined otherwise.
Value read_character_data_member(const dom::Document& doc, size_t node, std::string_view name);
// data, nodeValue and textContent written on character data (none: the
// node is not character data).
std::optional<Completion> set_character_data(const dom::SharedDocument& doc, size_t node, const Value& v);

}  // namespace js
