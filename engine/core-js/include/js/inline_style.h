#pragma once
// The routines behind an element's inline style (CSSOM §6.7): the style
// attribute read as a list of declarations and rewritten one property at a
// time.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/shared_document.h"

namespace js {

// "backgroundColor" as "background-color": each ASCII capital becomes "-"
// and its small letter (CSSOM "camel-cased attribute", reversed).
std::string camel_to_kebab(std::string_view name);

// The "name: value" declarations of a style text in order, trimmed, names
// in ASCII lower case but for custom properties ("--x"), split at semicolons
// outside quotes and brackets; pieces without
// a colon or with an empty name are none. The last piece's open quote or
// brackets are closed, as a CSS parser closes them at the end.
std::vector<std::pair<std::string, std::string>> style_declarations(std::string_view text);

// The declared names of a style text in order, duplicates included, as
// style_declarations gives them.
std::vector<std::string> style_property_names(std::string_view text);

// Sets one property of the element's style attribute, or removes it when
// the value is blank, and rewrites the whole attribute as
// "name: value; name: value;". Every declaration of that name (in ASCII
// lower case unless custom) is replaced in place; a new one goes last. A name that could not be read back as the
// same declaration (empty, white space, ";:()[]" quotes or backslash), or a
// value holding a ";" outside quotes and brackets, changes nothing. An
// unclosed quote or bracket of the value is closed. Whether it wrote.
bool set_inline_style_property(const dom::SharedDocument& doc, size_t node, std::string_view name,
                               std::string_view value);

}  // namespace js
