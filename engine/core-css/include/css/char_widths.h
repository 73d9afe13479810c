#pragma once
// The character widths of fonts, for the conversions that need them before
// layout: a text field's `size` attribute (HTML §15.5.15, "converting a
// character width to pixels"). The cascade has no fonts of its own; the code
// that lays the page out lends it a source for the length of a scope, per
// thread.
#include <functional>
#include <optional>
#include <string_view>

namespace css {

struct CharWidths {
  float average = 0;    // px: the font's average character width
  float glyph_box = 0;  // px: the width of the bounding box of its glyphs
};

// The widths of the first available font of a font-family list at a size in
// px; all zero when that font gives none.
using CharWidthSource = std::function<CharWidths(std::string_view families, float size)>;

// Installs `source` on this thread until the scope ends (then the previous one).
class CharWidthScope {
 public:
  explicit CharWidthScope(CharWidthSource source);
  ~CharWidthScope();
  CharWidthScope(const CharWidthScope&) = delete;
  CharWidthScope& operator=(const CharWidthScope&) = delete;

 private:
  CharWidthSource previous_;
};

// The widths from this thread's source; none without a source or when the
// font gives no average width.
std::optional<CharWidths> char_widths(std::string_view families, float size);

}  // namespace css
