#pragma once
// The content width a text field's `size` gives it.
#include <string_view>

namespace css {

// The width of `columns` characters of the font (HTML §15.5.15, "converting
// a character width to pixels"), measured as browsers measure it: the
// average character width, rounded where it rounds up, per column after the
// first, plus the width of the font's glyph box for the first, so that the
// widest glyph fits; the sum taken up to a whole pixel. Without the font's
// widths, an estimate from the font size alone.
float text_field_width(float columns, float font_size, std::string_view families);

// The font of form controls in the user-agent sheet.
inline constexpr float kControlFontSize = 13.3333f;
inline constexpr std::string_view kControlFontFamilies = "Arial, sans-serif";

}  // namespace css
