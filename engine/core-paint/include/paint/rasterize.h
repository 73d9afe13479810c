#pragma once
// The entry points of the CPU rasteriser: a display list drawn into a new
// canvas, whole, moved, or as one horizontal band of the page.
#include <cstdint>
#include <span>
#include <string>

#include "paint/canvas.h"
#include "paint/display_item.h"
#include "paint/font_face.h"

namespace paint {

// A new opaque white canvas with the items drawn.
Canvas rasterize(std::span<const DisplayItem> items, uint32_t width, uint32_t height, std::span<const FontFace> faces);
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
