#pragma once
// The entry points of the CPU rasteriser: a display list drawn into a new
// canvas, whole, moved, or as one horizontal band of the page.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "paint/canvas.h"
#include "paint/display_item.h"
#include "paint/font_face.h"

namespace paint {

// A new opaque white canvas with the items drawn.
Canvas rasterize(std::span<const DisplayItem> items, uint32_t width, uint32_t height, std::span<const FontFace> faces);
// Told on the drawing thread, while the items are drawn in order, that the
// top `rows` rows of the canvas are likely final: no later item's paint
// bounds come within kRowsDrawnMargin rows of them where the item holds text
// (a glyph may reach past its box), nor within one row for any other item.
// The bounds are estimates, so a reader checks the rows again once the
// canvas is whole. Counts only grow; the last call, after every item,
// gives the whole height. The canvas's pixel buffer stays where it is.
using RowsDrawn = std::function<void(const Canvas& canvas, uint32_t rows)>;
inline constexpr uint32_t kRowsDrawnMargin = 64;
// The same drawing as rasterize, telling `rows_drawn` as it goes.
Canvas rasterize_telling_rows(std::span<const DisplayItem> items, uint32_t width, uint32_t height,
                              std::span<const FontFace> faces, const RowsDrawn& rows_drawn);
// The same on a transparent canvas.
Canvas rasterize_transparent(std::span<const DisplayItem> items, uint32_t width, uint32_t height,
                             std::span<const FontFace> faces);
// A transparent canvas with copies of the items moved by (dx, dy) drawn.
Canvas rasterize_subset(std::span<const DisplayItem> items, float dx, float dy, uint32_t width, uint32_t height,
                        std::span<const FontFace> faces);
// A white width × height canvas showing page rows y0 to y0 + height: the items
// whose paint bounds meet those rows, moved up by y0.
Canvas rasterize_band(std::span<const DisplayItem> items, uint32_t width, float y0, uint32_t height,
                      std::span<const FontFace> faces);

// One text decoration line from x0 to x1 at y. style: 0 solid, 1 double,
// 2 dotted, 3 dashed, 4 wavy (other values solid).
void draw_text_decoration(Canvas& canvas, float x0, float x1, float y, uint32_t color, uint8_t style, float size,
                          float thickness);

// Whether one lower-cased word of an element's overflow values makes the box clip its contents.
bool overflow_clips(std::string word);

}  // namespace paint
