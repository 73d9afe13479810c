// Pixel snapping of recorded box geometry. The walk keeps its own stack of
// the lists still to visit, so deeply nested wrappers cost no recursion.
#include "paint/pixel_snap.h"

#include <cmath>
#include <vector>

namespace paint {

namespace {

// The nearest pixel line, halves rounding up (towards +∞ on both sides of
// the origin), so that a box keeps its size wherever it is moved.
float nearest_line(float v) { return std::floor(v + 0.5f); }

// One axis of a rect: both edges to the nearest pixel line. A span that
// rounds to nothing (or a NaN edge) is left as it is.
void snap_span(float& start, float& size) {
  const float a = nearest_line(start), b = nearest_line(start + size);
  if (!(b > a)) return;
  start = a;
  size = b - a;
}

void snap_rect(Rect& r) {
  snap_span(r.x, r.width);
  snap_span(r.y, r.height);
}

bool whole(float v) { return std::isfinite(v) && v == std::round(v); }

// A translation by whole pixels keeps the page's grid, so what is snapped
// in the transform's space is snapped on the page too.
bool keeps_pixel_grid(const Transformed& t) {
  const auto [a, b, c, d, e, f] = t.m;
  return a == 1 && b == 0 && c == 0 && d == 1 && whole(e) && whole(f);
}

// Blurs and shadows spread their layer over the neighbouring pixels: their
// children are drawn where their exact geometry says.
bool spreads_pixels(const Filtered& f) {
  for (const FilterOp& op : f.ops)
    if (op.kind == FilterKind::Blur || op.kind == FilterKind::DropShadow) return true;
  return false;
}

}  // namespace

void snap_to_device_pixels(DisplayList& list) {
  std::vector<DisplayList*> pending{&list};
  while (!pending.empty()) {
    DisplayList& items = *pending.back();
    pending.pop_back();
    for (DisplayItem& item : items) {
      DisplayItemVariant& v = item.variant();
      if (auto* s = std::get_if<SolidRect>(&v)) {
        snap_rect(s->rect);
      } else if (auto* b = std::get_if<Border>(&v)) {
        snap_rect(b->rect);
      } else if (auto* i = std::get_if<Image>(&v)) {
        snap_rect(i->rect);
      } else if (auto* c = std::get_if<Clipped>(&v)) {
        pending.push_back(&c->list);
      } else if (auto* m = std::get_if<Masked>(&v)) {
        pending.push_back(&m->list);
      } else if (auto* bl = std::get_if<Blended>(&v)) {
        pending.push_back(&bl->list);
      } else if (auto* f = std::get_if<Filtered>(&v)) {
        if (!spreads_pixels(*f)) pending.push_back(&f->list);
      } else if (auto* t = std::get_if<Transformed>(&v)) {
        if (keeps_pixel_grid(*t)) pending.push_back(&t->list);
      }
    }
  }
}

}  // namespace paint
