#pragma once
// The CSS named colours (CSS Color 4 §6.1 and "transparent"), a generated table.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace css {

struct NamedColor {
  const char* name;
  std::uint8_t r, g, b, a;
};

// Sorted by name.
extern const NamedColor kNamedColors[];
extern const std::size_t kNamedColorCount;

// The entry whose name equals the lower-case text exactly.
const NamedColor* find_named_color(std::string_view lower);

}  // namespace css
