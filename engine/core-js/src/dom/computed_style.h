#pragma once
// getComputedStyle's snapshot of an element (CSSOM §6.1 resolved values):
// the cascade's entries with the defaults of unset properties, em, rem and
// margin/padding percentages as px, colours as rgb()/rgba(), and width and
// height from the layout box.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The snapshot object; not live. An empty style for nodes that are not elements.
Value make_computed_style(const dom::SharedDocument& shared, size_t node);

// A colour text as computed style serialises it ("rgb(0, 255, 136)",
// "rgba(0, 0, 0, 0.5)"); none when it is no colour this engine reads.
std::optional<std::string> computed_color_text(std::string_view text);
// The number before `unit` at the end of `text` (white space between
// allowed, a leading "+" too); none when the rest is no whole number.
std::optional<double> number_with_unit(std::string_view text, std::string_view unit);
// A px length with at most six significant digits, never in exponent form.
std::string px_text(double px);

}  // namespace js
