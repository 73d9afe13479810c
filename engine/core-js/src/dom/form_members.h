#pragma once
// The members of forms and their controls that answer from the tree (HTML
// §4.10.3, §4.10.17-18): form owners, form.elements with its named entries
// and radio lists, form.length, the select's length, type and
// selectedOptions, labels and label.control, input.list, files,
// valueAsNumber and valueAsDate, output's value, form.submit and
// requestSubmit.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// HTML §4.10.18.3: the form owner of a form-associated element: the form
// its form attribute names by id, else its nearest form ancestor.
std::optional<size_t> form_owner_of(const dom::Document& doc, size_t node);
// The listed elements whose form owner is `form`, in tree order (image
// inputs left out, as form.elements leaves them).
std::vector<size_t> form_controls_of(const dom::Document& doc, size_t form);
// The member `name` of the element; undefined when it is none of these.
Value read_form_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, std::string_view name);
// Writes an input's valueAsNumber and valueAsDate, and an output's value
// and defaultValue; none for other names.
std::optional<Completion> write_form_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                            const Value& v);

// HTML §4.10.13 reset of an output: its text becomes its default value.
void reset_output(const dom::SharedDocument& doc, size_t node);

}  // namespace js
