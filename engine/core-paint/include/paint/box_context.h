#pragma once
// The values the box painter works out once per box and its groups read.
#include <cstdint>
#include <optional>
#include <string_view>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"
#include "paint/paint_sink.h"

namespace paint {

// The line style of a rounded box with a uniform border: dashed and dotted
// rings are drawn along the corners, every other case side by side.
enum class BorderStyleClass : std::uint8_t { Other = 0, Dashed = 1, Dotted = 2 };

// The decoration lines of a box's text (CSS Text Decoration 3 §2), read with
// its colour and font size. The underline is the context's `underline_here`.
struct TextDecoration {
  bool strike = false;
  bool overline = false;
  std::optional<float> thickness;  // px; none for auto and from-font
  float offset = 0;                // "text-underline-offset" in px
  std::optional<Color> color;
  std::uint8_t style = 0;  // 0 solid, 1 double, 2 dotted, 3 dashed, 4 wavy
};

// Lengths read with `em` as their em base.
TextDecoration read_text_decoration(const css::ComputedStyle& style, float em);

// Where the box's outer shadows and outline go when an overflow clip wraps
// the rest of its painting: overflow clips the content, not the box's own
// outer decorations (CSS Overflow 3 §3). Shadows are painted before the
// clipped items, the outline after them.
struct UnclippedSinks {
  PaintSink& shadows;
  PaintSink& outline;
};

struct BoxContext {
  const layout::LayoutBox& box;
  const css::StyleTable& styles;
  const css::ComputedStyle* style = nullptr;  // null: every property counts as absent
  Color inherited_color;                      // the colour argument of the chain
  float inherited_font_size = 16;             // the em base of lengths read before `em` is known
  Color current_color;                        // "color", else the inherited colour
  float em = 16;                              // the used font size
  bool underline_here = false;                // "text-decoration" asks for an underline, or an ancestor did
  TextDecoration decoration;                  // read for text runs only
  Rect border_box;
  Rect padding_box;
  Radii radii;  // "border-radius" against the border box
  bool rounded = false;
  bool uniform = false;  // four equal border widths above 0
  BorderStyleClass style_class = BorderStyleClass::Other;
  // See `continues_painted_element`: backdrop, shadows, background and
  // borders are left out.
  bool continues_element = false;
  PaintSink& out;
  const UnclippedSinks* unclipped = nullptr;  // none: everything goes to `out`

  PaintSink& shadow_out() const { return unclipped ? unclipped->shadows : out; }
  PaintSink& outline_out() const { return unclipped ? unclipped->outline : out; }

  // The style's value of `property`, untrimmed; none without a style.
  std::optional<std::string_view> get(std::string_view property) const;
  std::optional<std::string_view> get(css::PropertyId property) const {
    if (!style) return std::nullopt;
    return style->get(property);
  }
  Rect content_box() const { return {box.x, box.y, box.width, box.height}; }
};

// The box's border box as a paint rectangle.
Rect border_box_of(const layout::LayoutBox& box);

// The context of one box, from its style and the inherited values (CSS
// Color 4 §4 "color", CSS Fonts 4 §2.5 "font-size", CSS Text Decoration 3
// §2.1 for the propagated underline, CSS Backgrounds 3 §5 for the radii).
BoxContext make_box_context(const layout::LayoutBox& box, const css::StyleTable& styles,
                            const css::ComputedStyle* style, Color color, float font_size, bool underline,
                            PaintSink& out);

}  // namespace paint
