#pragma once
// The numeric members of the meter and progress elements (HTML §4.10.13,
// §4.10.14): read from their attributes with the clamping the standard
// gives each, written back as attributes.
#include <cstddef>
#include <optional>
#include <string_view>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// HTML §2.3.4.3 "rules for parsing floating-point number values": leading
// ASCII white space, an optional sign, digits with an optional fraction
// and exponent; text after the number is ignored. None for an error.
std::optional<double> parse_html_float(std::string_view text);

// meter's value, min, max, low, high and optimum; progress's value, max
// and position. Undefined for other names and elements.
Value read_range_member(const dom::Document& doc, size_t node, std::string_view name);
// Their setters (position has none): a double (TypeError when not
// finite), progress's max ignored unless positive; none for other names.
std::optional<Completion> write_range_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                             const Value& v);

}  // namespace js
