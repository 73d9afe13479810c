/*
 * Measures display items and moves them. The plain bounds come from an item's own rectangle,
 * points or children, while the paint bounds also take in shadow blur, filter growth and affine
 * matrices. Lists are measured by joining the plain bounds of their items, so the functions here
 * call each other down through nested lists. Moving an item shifts whatever it holds in outer
 * coordinates, or only its matrix when it has one.
 */
#include "paint/item_bounds.h"

#include <algorithm>
#include <cmath>

namespace paint {

void RectBounds::add(const RectBounds& o) {
  // Comparisons with NaN are false, so a NaN component keeps the old value.
  if (o.min_x < min_x) min_x = o.min_x;
  if (o.min_y < min_y) min_y = o.min_y;
  if (o.max_x > max_x) max_x = o.max_x;
  if (o.max_y > max_y) max_y = o.max_y;
}

namespace {

RectBounds union_of_children(const DisplayList& list) { return items_bounds(list); }

// Strict comparisons, so a box of zero width or height counts as empty, and so does one with a NaN
// component.
bool bounds_nonempty(const RectBounds& u) { return u.min_x < u.max_x && u.min_y < u.max_y; }

// The bounds of the four corners of `u` through `map`, which may decline a
// corner (returns false); `any` tells whether one was mapped.
template <class Map>
RectBounds mapped_corners(const RectBounds& u, Map map, bool& any) {
  // Mapping the corners is enough, because an affine map takes a rectangle to a parallelogram
  // whose extremes are at its corners.
  RectBounds out;
  any = false;
  for (float y : {u.min_y, u.max_y}) {
    for (float x : {u.min_x, u.max_x}) {
      Point p;
      if (!map(x, y, p)) continue;
      out.add_point(p.x, p.y);
      any = true;
    }
  }
  return out;
}

RectBounds projective_bounds(const Transformed3D& t) {
  RectBounds u = union_of_children(t.list);
  if (!bounds_nonempty(u)) return u;
  // A 3 x 3 matrix stored by rows. With a last row of 0, 0, 1 the divisor w is 1 and the map is
  // affine.
  const auto& h = t.h;
  bool any = false;
  RectBounds mapped = mapped_corners(
      u,
      [&h](float x, float y, Point& p) {
        float w = h[6] * x + h[7] * y + h[8];
        // A corner with w at or below zero lies on or behind the viewer's plane, and dividing by
        // it would flip or blow up the point. Such corners are left out of the box.
        if (w <= 0.0001f) return false;
        p = {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
        return true;
      },
      any);
  // With no corner mapped there is no box to give, so the children's untransformed bounds are used
  // instead.
  return any ? mapped : u;
}

RectBounds affine_bounds(const Transformed& t) {
  RectBounds u = union_of_children(t.list);
  if (!bounds_nonempty(u)) return u;
  const auto& m = t.m;
  bool any = false;
  return mapped_corners(
      u,
      [&m](float x, float y, Point& p) {
        // The matrix is stored by columns, with the translation in m[4] and m[5]. For 2, 0, 0, 3,
        // 10, 20 the point (1, 1) goes to (12, 23).
        p = {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
        return true;
      },
      any);
}

RectBounds grown(RectBounds b, float e) { return {b.min_x - e, b.min_y - e, b.max_x + e, b.max_y + e}; }

RectBounds filter_bounds(const Filtered& f) {
  RectBounds u = union_of_children(f.list);
  float blur = 0, shadow = 0;
  bool have_blur = false, have_shadow = false;
  for (const FilterOp& op : f.ops) {
    // The first blur and the first drop shadow in the list set the growth; later ones of the same
    // kind are passed over.
    if (op.kind == FilterKind::Blur && !have_blur) {
      blur = op.amount;
      have_blur = true;
    } else if (op.kind == FilterKind::DropShadow && !have_shadow) {
      shadow = std::max(std::fabs(op.dx), std::fabs(op.dy)) + op.blur;
      have_shadow = true;
    }
  }
  // The larger of the two reaches counts, not their sum. A blur of 2 with a shadow offset by (3,
  // -5) and blurred by 4 gives max(2, 9) * 3 + 4 = 31 on each side.
  return grown(u, std::max(blur, shadow) * 3 + 4);
}

void translate_list(DisplayList& list, float dx, float dy) {
  for (DisplayItem& child : list) child = translate_item(std::move(child), dx, dy);
}

void move_rect(Rect& r, float dx, float dy) {
  r.x += dx;
  r.y += dy;
}

}  // namespace

RectBounds item_bounds(const DisplayItem& item) {
  return std::visit(
      [](const auto& v) -> RectBounds {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Polygon>) {
          RectBounds b;
          for (const Point& p : v.points) b.add_point(p.x, p.y);
          return b;
        } else if constexpr (std::is_same_v<T, Transformed> || std::is_same_v<T, Filtered> ||
                             std::is_same_v<T, Blended>) {
          // The children's bounds before the matrix or filter is applied; item_paint_bounds is the
          // one that accounts for those.
          return union_of_children(v.list);
        } else if constexpr (std::is_same_v<T, Transformed3D>) {
          return projective_bounds(v);
        } else {
          return RectBounds::of(v.rect);
        }
      },
      item.variant());
}

RectBounds items_bounds(std::span<const DisplayItem> items) {
  RectBounds u;
  for (const DisplayItem& item : items) u.add(item_bounds(item));
  return u;
}

RectBounds item_paint_bounds(const DisplayItem& item) {
  // A blur of 10 widens the rectangle by 34 on each side.
  if (auto* s = std::get_if<BoxShadow>(&item.variant())) return grown(RectBounds::of(s->rect), s->blur * 3 + 4);
  if (auto* t = std::get_if<Transformed>(&item.variant())) return affine_bounds(*t);
  if (auto* f = std::get_if<Filtered>(&item.variant())) return filter_bounds(*f);
  return item_bounds(item);
}

// Takes the item by value and returns it, so a caller that moves it in, as translate_list does,
// avoids copying nested lists.
DisplayItem translate_item(DisplayItem item, float dx, float dy) {
  std::visit(
      [dx, dy](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, BoxShadow>) {
          move_rect(v.rect, dx, dy);
          // The knockout has its own rectangle in the same coordinates as the shadow, so it must
          // move along or the hole would stay behind.
          if (v.knockout) move_rect(v.knockout->rect, dx, dy);
        } else if constexpr (std::is_same_v<T, Text>) {
          move_rect(v.rect, dx, dy);
          if (v.fill) move_rect(v.fill->rect, dx, dy);
        } else if constexpr (std::is_same_v<T, Polygon>) {
          for (Point& p : v.points) p.x += dx, p.y += dy;
        } else if constexpr (std::is_same_v<T, Clipped>) {
          move_rect(v.rect, dx, dy);
          if (v.contour)
            for (Point& p : *v.contour) p.x += dx, p.y += dy;
          translate_list(v.list, dx, dy);
        } else if constexpr (std::is_same_v<T, Masked>) {
          move_rect(v.rect, dx, dy);
          translate_list(v.list, dx, dy);
        } else if constexpr (std::is_same_v<T, Filtered> || std::is_same_v<T, Blended>) {
          translate_list(v.list, dx, dy);
        } else if constexpr (std::is_same_v<T, Transformed>) {
          // Only the translation changes. The children are in the coordinates before the matrix,
          // so moving them as well would apply the shift twice.
          v.m[4] += dx;
          v.m[5] += dy;
        } else if constexpr (std::is_same_v<T, Transformed3D>) {
          // T·h with T the translation by (dx, dy): rows 0 and 1 gain dx and dy times row 2.
          for (int i = 0; i < 3; ++i) {
            // Row 2 is only read, so the update can be done in place. With a last row of 0, 0, 1
            // only h[2] and h[5] change, by dx and dy.
            v.h[i] += dx * v.h[6 + i];
            v.h[3 + i] += dy * v.h[6 + i];
          }
        } else {
          move_rect(v.rect, dx, dy);
        }
      },
      item.variant());
  return item;
}

}  // namespace paint
