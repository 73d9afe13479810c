#pragma once
// The `sheet` of a style element (CSSOM §6.1 CSSStyleSheet, the rule-list
// part): cssRules, insertRule, deleteRule, addRule over the element's text.
#include <string>
#include <string_view>
#include <vector>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// A new sheet object for the style element `node`.
Value css_style_sheet_member(const dom::SharedDocument& doc, size_t node);
// The rule texts: the list script last wrote while the element's text is
// still the text that write gave it, else split afresh from the text.
std::vector<std::string> css_sheet_rules(const dom::SharedDocument& doc, size_t node);
// Stores `rules` and writes them, joined by line feeds, as the element's text.
void css_sheet_write_rules(const dom::SharedDocument& doc, size_t node, const std::vector<std::string>& rules);
// The top-level splitter: statements and rules of a style sheet's text,
// comments dropped, quoted strings kept whole.
std::vector<std::string> split_css_rules(std::string_view text);

}  // namespace js
