#pragma once
// The unitless length quirk (Quirks Mode §3.9): in a quirks-mode document a
// bare number in an author's value of a few old length properties stands
// for that many pixels.
#include <optional>
#include <string>
#include <string_view>

namespace css {

// Whether the quirk applies to a lower-case property name: the widths,
// heights, margins, paddings and border widths with their shorthands, the
// insets, font-size, text-indent, letter- and word-spacing, vertical-align,
// background-position, border-spacing and clip. Logical properties and the
// border, outline and font shorthands take no quirky length.
bool takes_quirky_length(std::string_view property);

// The value with "px" after each non-zero bare number that stands outside
// brackets and quotes ("100" gives "100px", "1 2px" gives "1px 2px"), when
// the property takes the quirk and the value holds such a number; nothing
// otherwise. A number inside calc() or another function stays a number.
std::optional<std::string> quirky_lengths_in_px(std::string_view property, std::string_view value);

// An author's value of the property as a document of the given mode reads
// it. A bare non-zero number of an old length is pixels in quirks mode; in
// standards mode it is no length (CSS Values 4 §6), so the declaration is
// invalid and dropped like any other (CSS 2.2 §4.2).
struct AuthorLengths {
  bool valid = true;
  std::optional<std::string> in_px;  // the value to use instead, in quirks mode
};
AuthorLengths author_lengths_in_mode(std::string_view property, std::string_view value, bool quirks);

}  // namespace css
