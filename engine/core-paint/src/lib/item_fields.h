// The named fields of each record of the text form, in their written order.
// The writer and the reader walk the same lists, so the two cannot drift apart:
// `fields(visitor, record)` calls visitor(name, member) for every field.
#pragma once

#include <concepts>
#include <iterator>
#include <type_traits>

#include "paint/display_item.h"

namespace paint::text_form {

// T is deduced as const for the writer and non-const for the reader, so one list serves both. The
// constraint ties each overload to exactly one type, so no conversion can select a wrong list.
#define OMBRIX_PAINT_FIELDS(Type) \
  template <class V, class T>     \
    requires std::same_as<std::remove_const_t<T>, Type> \
  void fields(V& v, T& x)

OMBRIX_PAINT_FIELDS(Rect) {
  // The comma operator runs the calls from left to right, which fixes the order in the text.
  // Reordering or renaming a field changes the form, and text written before then no longer
  // parses.
  v("x", x.x), v("y", x.y), v("width", x.width), v("height", x.height);
}
OMBRIX_PAINT_FIELDS(Color) { v("r", x.r), v("g", x.g), v("b", x.b), v("a", x.a); }
OMBRIX_PAINT_FIELDS(Radii) { v("c", x.c); }

// The fields of a gradient depend on its kind, which the name before the
// braces gives.
OMBRIX_PAINT_FIELDS(Gradient) {
  v("rect", x.rect);
  // Linear and conic gradients keep their angle in the same member under different names; a radial
  // one has none in the text. The reader must therefore set the kind before it comes here.
  if (x.kind == GradientKind::Linear) v("angle", x.angle);
  if (x.kind == GradientKind::Conic) v("from_deg", x.angle);
  v("stops", x.stops);
}
OMBRIX_PAINT_FIELDS(MaskGradient) {
  // A radial mask is written with its stops alone, so its angle is not carried through the text.
  if (x.kind == MaskKind::Linear) v("angle", x.angle);
  v("stops", x.stops);
}

OMBRIX_PAINT_FIELDS(SolidRect) { v("rect", x.rect), v("color", x.color); }
OMBRIX_PAINT_FIELDS(RoundRect) { v("rect", x.rect), v("color", x.color), v("radius", x.radius); }
OMBRIX_PAINT_FIELDS(RoundRing) {
  v("rect", x.rect), v("radius", x.radius), v("inset", x.inset), v("color", x.color);
}
OMBRIX_PAINT_FIELDS(BoxShadow) {
  // The knockout is always written, as None when there is none, because the reader expects each
  // field to be present.
  v("rect", x.rect), v("color", x.color), v("radius", x.radius), v("blur", x.blur);
  v("inset", x.inset), v("knockout", x.knockout);
}
OMBRIX_PAINT_FIELDS(LinearGradient) {
  v("rect", x.rect), v("angle", x.angle), v("stops", x.stops), v("radius", x.radius);
}
OMBRIX_PAINT_FIELDS(RadialGradient) {
  v("rect", x.rect), v("stops", x.stops), v("radius", x.radius), v("center", x.center);
  v("extent", x.extent);
}
OMBRIX_PAINT_FIELDS(BgImage) {
  // The reader checks rgba against width and height once the whole record is read, so their order
  // here does not matter for that check.
  v("rect", x.rect), v("width", x.width), v("height", x.height), v("rgba", x.rgba);
  v("radius", x.radius), v("tile_w", x.tile_w), v("tile_h", x.tile_h), v("pos_x", x.pos_x);
  v("pos_y", x.pos_y), v("rep_x", x.rep_x), v("rep_y", x.rep_y);
}
OMBRIX_PAINT_FIELDS(ConicGradient) {
  v("rect", x.rect), v("from_deg", x.from_deg), v("stops", x.stops), v("radius", x.radius);
  v("center", x.center);
}
// The children come before the matrix, so the text of a whole nested list stands between the
// opening brace and the field `m`.
OMBRIX_PAINT_FIELDS(Transformed) { v("list", x.list), v("m", x.m); }
OMBRIX_PAINT_FIELDS(Filtered) { v("list", x.list), v("ops", x.ops); }
OMBRIX_PAINT_FIELDS(BackdropFilter) {
  v("rect", x.rect), v("ops", x.ops), v("radius", x.radius), v("opacity", x.opacity);
}
OMBRIX_PAINT_FIELDS(Blended) { v("list", x.list), v("mode", x.mode); }
// The contour is a separate optional list of points; `rect` and `radius` are written whether or
// not it is there.
OMBRIX_PAINT_FIELDS(Clipped) {
  v("list", x.list), v("rect", x.rect), v("radius", x.radius), v("contour", x.contour);
}
OMBRIX_PAINT_FIELDS(Polygon) { v("points", x.points), v("color", x.color); }
OMBRIX_PAINT_FIELDS(Border) { v("rect", x.rect), v("color", x.color), v("width", x.width); }
// The decoration fields are not kept together: the written order is what counts, and a new field
// has to be given a fixed place in it.
OMBRIX_PAINT_FIELDS(Text) {
  v("rect", x.rect), v("text", x.text), v("color", x.color), v("size", x.size);
  v("underline", x.underline), v("family", x.family), v("letter_spacing", x.letter_spacing);
  v("strike", x.strike), v("bold", x.bold), v("italic", x.italic), v("deco_color", x.deco_color);
  v("fill", x.fill), v("overline", x.overline), v("deco_thickness", x.deco_thickness);
  v("deco_offset", x.deco_offset), v("deco_style", x.deco_style);
}
OMBRIX_PAINT_FIELDS(Image) {
  v("rect", x.rect), v("width", x.width), v("height", x.height), v("rgba", x.rgba);
  v("radius", x.radius);
}
OMBRIX_PAINT_FIELDS(Transformed3D) { v("list", x.list), v("h", x.h); }
OMBRIX_PAINT_FIELDS(Masked) { v("list", x.list), v("rect", x.rect), v("mask", x.mask); }

#undef OMBRIX_PAINT_FIELDS

// Indexed by the variant's alternative, so the order must be that of DisplayItemVariant: the
// writer looks up by index and the reader creates the alternative at the index found.
inline constexpr const char* kItemNames[] = {
    "SolidRect",      "RoundRect", "RoundRing",     "BoxShadow",   "LinearGradient",
    "RadialGradient", "BgImage",   "ConicGradient", "Transformed", "Filtered",
    "BackdropFilter", "Blended",   "Clipped",       "Polygon",     "Border",
    "Text",           "Image",     "Transformed3D", "Masked"};
// This catches a missing or extra name but not two that are swapped. Writer and reader would still
// agree after a swap, so a round trip would not show it either.
static_assert(std::size(kItemNames) == std::variant_size_v<DisplayItemVariant>);

// Position is the numeric value of FilterKind, with no check on the count. A new kind needs its
// name at the same place, or the writer would read past the end.
inline constexpr const char* kFilterNames[] = {"Blur",     "Grayscale", "Brightness", "Contrast",  "Invert",
                                               "Saturate", "Sepia",     "Opacity",    "HueRotate", "DropShadow"};
// Indexed by BlendMode in the same way.
inline constexpr const char* kBlendNames[] = {"Multiply",  "Screen",     "Overlay",   "Darken",
                                              "Lighten",   "ColorDodge", "ColorBurn", "HardLight",
                                              "SoftLight", "Difference", "Exclusion"};
// Gradients and masks share the names Linear and Radial. The type being read decides which table
// is searched, so Conic is refused for a mask.
inline constexpr const char* kGradientNames[] = {"Linear", "Radial", "Conic"};
inline constexpr const char* kMaskNames[] = {"Linear", "Radial"};

}  // namespace paint::text_form
