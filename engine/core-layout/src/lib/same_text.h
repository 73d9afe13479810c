#pragma once
// Equality of a short text with a name, written for the tag and keyword
// tests box generation makes per element.
#include <string_view>

namespace layout {

// The lengths are compared in line: most texts differ from most names in
// length, and then no comparison call is made.
[[gnu::always_inline]] inline bool same_text(std::string_view text, std::string_view name) {
  return text.size() == name.size() && text == name;
}

}  // namespace layout
