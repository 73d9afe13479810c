#pragma once
// The colour keywords the page colour reader knows (generated table).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace paint {

struct NamedColor {
  const char* name;
  std::uint8_t r, g, b, a;
};

// Sorted by name.
extern const NamedColor kNamedColors[];
extern const std::size_t kNamedColorCount;

// The entry whose name equals the lower-case text exactly.
const NamedColor* find_named_color(std::string_view lower);

}  // namespace paint
