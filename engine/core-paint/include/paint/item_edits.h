#pragma once
// Edits made in place on items already painted: an axis-aligned transform
// flattened into their geometry, and opacity multiplied into their colours.
// Both recurse into nested lists by themselves.
#include "paint/display_item.h"

namespace paint {

// Rectangles (x, y, w, h) become (x·sx + tx, y·sy + ty, w·sx, h·sy) and
// points alike; radii, ring widths, shadow blurs and border widths scale by
// (|sx| + |sy|) / 2, text size and decoration offsets by sy, letter spacing
// and image tiles by sx (tiles vertically by sy). A transform wrapper takes
// the scale into its matrix and keeps its list.
void scale_translate_item(DisplayItem& item, float sx, float sy, float tx, float ty);

// Alpha becomes the integer part of alpha × factor, within 0 … 255, for
// every colour of the item and of the items nested in it. Images fade
// through an Opacity filter around them, backdrop filters through their
// opacity. A NaN factor changes nothing.
void multiply_opacity(DisplayItem& item, float factor);

}  // namespace paint
