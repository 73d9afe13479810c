// In-place edits of painted items: a scale-and-translate flattened into
// their geometry (CSS Transforms 1 §7, for transforms with neither rotation
// nor skew) and opacity multiplied into their colours (CSS Color 4 §3.2,
// applied per item instead of to an offscreen group).
#include "paint/item_edits.h"

#include <cmath>
#include <type_traits>

namespace paint {

namespace {

// Two edits of a painted item, both dispatched by std::visit on the type it holds:
// scale_translate_item rewrites geometry, multiply_opacity rewrites colours. The first packs its
// factors into a ScaleTranslate and overload resolution picks the matching scale_item_fields;
// wrappers around a plain nested list send each child back through scale_translate_item, so a
// whole subtree changes in place. Transform wrappers change their matrix alone. A fade descends
// through nested lists too, but wraps images in a Filtered, and multiplies the amount of a
// Filtered that is just one opacity operation.
struct ScaleTranslate {
  float sx, sy, tx, ty, k;

  // Scaling is about the origin and the translation is added afterwards, already in target units:
  // x 10 with sx 2 and tx 5 becomes 25. Width and height are extents, so they take no translation.
  void rect(Rect& r) const {
    r.x = r.x * sx + tx;
    r.y = r.y * sy + ty;
    r.width *= sx;
    r.height *= sy;
  }
  void point(Point& p) const {
    p.x = p.x * sx + tx;
    p.y = p.y * sy + ty;
  }
  // Both axes of a corner take the averaged factor k, so a round corner stays round under uneven
  // scaling: with sx 2 and sy 1, k is 1.5 and a 10 by 10 corner becomes 15 by 15.
  void radii(Radii& radii) const {
    for (Point& c : radii.c) {
      c.x *= k;
      c.y *= k;
    }
  }
  void list(DisplayList& items) const {
    for (DisplayItem& item : items) scale_translate_item(item, sx, sy, tx, ty);
  }
};

void scale_item_fields(const ScaleTranslate& s, SolidRect& x) { s.rect(x.rect); }
void scale_item_fields(const ScaleTranslate& s, RoundRect& x) { s.rect(x.rect), s.radii(x.radius); }
void scale_item_fields(const ScaleTranslate& s, RoundRing& x) {
  s.rect(x.rect), s.radii(x.radius);
  x.inset *= s.k;
}
void scale_item_fields(const ScaleTranslate& s, BoxShadow& x) {
  s.rect(x.rect), s.radii(x.radius);
  x.blur *= s.k;
  // The knockout has a rect and radii of its own in the same space as the shadow; left behind, the
  // hole would no longer line up with the scaled shadow.
  if (x.knockout) s.rect(x.knockout->rect), s.radii(x.knockout->radius);
}
void scale_item_fields(const ScaleTranslate& s, LinearGradient& x) { s.rect(x.rect), s.radii(x.radius); }
void scale_item_fields(const ScaleTranslate& s, RadialGradient& x) { s.rect(x.rect), s.radii(x.radius); }
void scale_item_fields(const ScaleTranslate& s, ConicGradient& x) { s.rect(x.rect), s.radii(x.radius); }
void scale_item_fields(const ScaleTranslate& s, BgImage& x) {
  s.rect(x.rect), s.radii(x.radius);
  // The tiles and their offset from the rect scale with it, or a scaled
  // background would show more, unscaled tiles.
  x.tile_w *= std::fabs(s.sx);
  x.tile_h *= std::fabs(s.sy);
  // The tile sizes above take absolute factors so that mirroring cannot make them negative, while
  // the offset is a signed distance and keeps the sign of the scale.
  x.pos_x *= s.sx;
  x.pos_y *= s.sy;
}
void scale_item_fields(const ScaleTranslate& s, Image& x) { s.rect(x.rect), s.radii(x.radius); }
void scale_item_fields(const ScaleTranslate& s, BackdropFilter& x) { s.rect(x.rect), s.radii(x.radius); }
void scale_item_fields(const ScaleTranslate& s, Border& x) {
  s.rect(x.rect);
  x.width *= s.k;
}
// A single font size cannot hold two factors, so the size and the decoration's thickness and
// offset follow sy, and letter spacing, which runs along the line, follows sx. An unset thickness
// stays unset.
void scale_item_fields(const ScaleTranslate& s, Text& x) {
  s.rect(x.rect);
  x.size *= s.sy;
  x.letter_spacing *= s.sx;
  if (x.deco_thickness) *x.deco_thickness *= s.sy;
  x.deco_offset *= s.sy;
}
void scale_item_fields(const ScaleTranslate& s, Polygon& x) {
  for (Point& p : x.points) s.point(p);
}
// The clip's rect, radii and contour share one space with the nested list, so all of them must be
// mapped together or the clip would cut its children in the wrong place.
void scale_item_fields(const ScaleTranslate& s, Clipped& x) {
  s.rect(x.rect), s.radii(x.radius);
  if (x.contour) {
    for (Point& p : *x.contour) s.point(p);
  }
  s.list(x.list);
}
void scale_item_fields(const ScaleTranslate& s, Masked& x) { s.rect(x.rect), s.list(x.list); }
void scale_item_fields(const ScaleTranslate& s, Filtered& x) { s.list(x.list); }
void scale_item_fields(const ScaleTranslate& s, Blended& x) { s.list(x.list); }
// S·M: the matrix already maps the nested list.
void scale_item_fields(const ScaleTranslate& s, Transformed& x) {
  auto& m = x.m;
  // The six numbers are two-element columns, x' = m[0]x + m[2]y + m[4], so sx multiplies the even
  // entries and sy the odd ones. The new translation joins the last column only: m[4] 10 with sx 2
  // and tx 5 gives 25.
  m = {s.sx * m[0], s.sy * m[1], s.sx * m[2], s.sy * m[3], s.sx * m[4] + s.tx, s.sy * m[5] + s.ty};
}
void scale_item_fields(const ScaleTranslate& s, Transformed3D& x) {
  auto& h = x.h;
  // The nine numbers are three rows, the last giving the divisor w. Adding tx times that row to
  // the x row makes the shift survive the division: (sx·X + tx·w) / w = sx·X/w + tx. The last row
  // itself stays as it is.
  for (int c = 0; c < 3; ++c) {
    h[c] = s.sx * h[c] + s.tx * h[6 + c];
    h[3 + c] = s.sy * h[3 + c] + s.ty * h[6 + c];
  }
}

void fade_color(Color& color, float factor) {
  // Clamping comes before the cast because converting an out-of-range float to an 8-bit integer is
  // undefined. The cast truncates: alpha 255 times 0.5 is 127.5 and is stored as 127.
  color.a = static_cast<std::uint8_t>(std::fmin(std::fmax(static_cast<float>(color.a) * factor, 0.0f), 255.0f));
}
void fade_stops(std::vector<GradientStop>& stops, float factor) {
  for (GradientStop& stop : stops) fade_color(stop.color, factor);
}
void fade_list(DisplayList& items, float factor) {
  for (DisplayItem& item : items) multiply_opacity(item, factor);
}

// A Filtered whose only operation is an Opacity: the fade of an image (or a
// filter that is just that), which a further fade multiplies.
FilterOp* lone_opacity_op(Filtered& x) {
  if (x.ops.size() != 1 || x.ops[0].kind != FilterKind::Opacity) return nullptr;
  return &x.ops[0];
}

}  // namespace

void scale_translate_item(DisplayItem& item, float sx, float sy, float tx, float ty) {
  // The last member, k, is the mean of the absolute factors, used for lengths that belong to
  // neither axis, such as radii, blur and uniform border width.
  const ScaleTranslate s{sx, sy, tx, ty, (std::fabs(sx) + std::fabs(sy)) * 0.5f};
  std::visit([&](auto& x) { scale_item_fields(s, x); }, item.variant());
}

void multiply_opacity(DisplayItem& item, float factor) {
  // A NaN factor leaves the item untouched; further down, fmax would turn the NaN product into 0
  // and make the colour vanish.
  if (std::isnan(factor)) return;
  // A colour multiplier cannot reach an image's pixels, so the item is moved into a new Filtered
  // that then takes its place. A second fade finds that wrapper and multiplies its amount, 0.5 and
  // 0.5 giving 0.25, instead of adding another layer.
  if (std::holds_alternative<Image>(item.variant()) || std::holds_alternative<BgImage>(item.variant())) {
    Filtered faded;
    faded.ops.push_back(FilterOp::make(FilterKind::Opacity, factor));
    faded.list.push_back(std::move(item));
    item = std::move(faded);
    return;
  }
  std::visit(
      [&](auto& x) {
        using T = std::decay_t<decltype(x)>;
        // These two tests look at the fields a type has, at compile time, and stand apart from the
        // chain below, so a type with both a colour and a nested list gets both faded.
        if constexpr (requires { x.color; }) fade_color(x.color, factor);
        if constexpr (requires { x.stops; }) fade_stops(x.stops, factor);
        if constexpr (std::is_same_v<T, Text>) {
          if (x.deco_color) fade_color(*x.deco_color, factor);
          if (x.fill) fade_stops(x.fill->stops, factor);
        } else if constexpr (std::is_same_v<T, BackdropFilter>) {
          x.opacity *= factor;
        } else if constexpr (std::is_same_v<T, Filtered>) {
          if (FilterOp* op = lone_opacity_op(x)) {
            op->amount *= factor;
          } else {
            // With other or several operations, the fade goes to the children and the operations
            // keep their amounts.
            fade_list(x.list, factor);
          }
        } else if constexpr (requires { x.list; }) {
          fade_list(x.list, factor);
        }
      },
      item.variant());
}

}  // namespace paint
