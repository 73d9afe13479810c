#pragma once
// A length-like value text read once into its number and unit kind; what the
// unit stands for (font size, viewport, percentage base) is applied by the
// reader, so the parsed form is the same for every element holding the text.
#include <cstdint>
#include <string_view>

namespace css {

enum class DimensionKind : std::uint8_t {
  kNone,     // not a length: a keyword, a bare non-zero number, a bad number
  kMath,     // calc(), min(), max() or clamp(): evaluated from the text
  kPx,       // px, an absolute unit or a bare zero: `number` is in px
  kPercent,
  kEm,
  kRem,
  kExOrCh,   // both taken as half the font size
  kVw,
  kVh,
  kVmin,
  kVmax,
};

struct Dimension {
  DimensionKind kind = DimensionKind::kNone;
  float number = 0;
  bool operator==(const Dimension&) const = default;
};

// The text trimmed of white space and read as one dimension. A unit's suffix
// decides its kind before its number is read: "xpx" is no length.
Dimension parse_dimension(std::string_view text);

}  // namespace css
