#pragma once
// Common ligatures in a run of text, for the painter and the text measurer
// alike, so that a run is as wide as it is drawn.
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "paint/font_face.h"

namespace paint {

// The most characters one ligature is looked for over.
constexpr size_t kLigatureWindow = 4;

// Forms the common ligature that starts with `glyph`, the face's glyph of the
// character just read from `text` (`pos` is the byte after it): the
// characters that follow join it while `drawn_by_face(ch)` says this face
// draws them too. Returns the glyph to draw and moves `pos` past the
// characters the ligature takes in.
template <class DrawnByFace>
uint32_t take_ligature(const FontFace& face, uint32_t glyph, std::string_view text, size_t& pos,
                       DrawnByFace&& drawn_by_face) {
  if (pos >= text.size() || !face.may_start_ligature(glyph)) return glyph;
  uint32_t glyphs[kLigatureWindow] = {glyph};
  size_t ends[kLigatureWindow] = {pos};
  size_t n = 1;
  for (size_t at = pos; n < kLigatureWindow && at < text.size(); ++n) {
    const char32_t ch = base::utf8_next(text, at);
    if (!drawn_by_face(ch)) break;
    glyphs[n] = face.glyph_index(ch);
    ends[n] = at;
  }
  const auto [formed, length] = face.ligature(std::span<const uint32_t>(glyphs, n));
  if (length < 2 || length > n) return glyph;
  pos = ends[length - 1];
  return formed;
}

}  // namespace paint
