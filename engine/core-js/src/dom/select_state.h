#pragma once
// A select element's selection (HTML §4.10.7, §4.10.10): each option's
// selectedness is state of its own once script set it, else its selected
// attribute; a single select that script left without a selection shows
// none until script selects again.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dom/document.h"

namespace js {

// The options of a select: its option children and those of its optgroups.
std::vector<size_t> select_options(const dom::Document& doc, size_t select);
// An option's value: its value attribute, else its text.
std::string option_value(const dom::Document& doc, size_t option);
bool option_selectedness(const dom::Document& doc, size_t option);
// The position among the select's options of the first selected one; a
// single select that script did not clear shows its first enabled option
// when none is selected (HTML "selectedness setting algorithm").
std::optional<size_t> selected_option_index(const dom::Document& doc, size_t select);
// HTML option.selected: in a single select, whether it is the selected one.
bool option_selected(const dom::Document& doc, size_t option);
// HTML select.value and selectedIndex setters: the first option of that
// value or position becomes the only selected one; none matching leaves
// the select without a selection.
void select_by_value(const dom::Document& doc, size_t select, const std::string& value);
void select_by_index(const dom::Document& doc, size_t select, double index);
// HTML option.selected setter: the option's selectedness becomes `on`; in
// a single select, the other options lose theirs.
void set_option_selectedness(const dom::Document& doc, size_t option, bool on);

}  // namespace js
