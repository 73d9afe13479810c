// Groups 2 and 4 of the box painter: box shadows (CSS Backgrounds 3 §7.1),
// the last-listed shadow first so that the first one ends on top. Outer
// shadows go below the background and carry the box's shape as a knockout;
// inset ones are held back until the background is painted.
#include <algorithm>
#include <string>

#include "base/debug_quote.h"
#include "base/diag.h"
#include "base/env.h"
#include "base/float_text.h"
#include "paint/box_shadow.h"
#include "paint/display_list_text.h"
#include "painter/box_groups.h"

namespace paint {

namespace {

void append_shadow_rect(std::string& line, Rect r) {
  StringSink sink(line);
  line += '[';
  write_f32(r.x, sink);
  line += ", ";
  write_f32(r.y, sink);
  line += ", ";
  write_f32(r.width, sink);
  line += ", ";
  write_f32(r.height, sink);
  line += ']';
}

// "[shadow] tag=Some("div") off=(2,3) blur=0 spread=0 rect=[...] bb=[...] col=[0, 0, 0, 128]"
void report_outer_shadow(const BoxContext& ctx, const ShadowValue& shadow, Rect rect) {
  std::string line = "tag=";
  line += ctx.box.tag ? "Some(" + base::debug_quoted(*ctx.box.tag) + ")" : std::string("None");
  line += " off=(" + base::format_f32(shadow.off_x) + "," + base::format_f32(shadow.off_y) + ") blur=";
  line += base::format_f32(shadow.blur) + " spread=" + base::format_f32(shadow.spread) + " rect=";
  append_shadow_rect(line, rect);
  line += " bb=";
  append_shadow_rect(line, ctx.border_box);
  const Color c = shadow.color;
  line += " col=[" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
          std::to_string(c.a) + "]";
  base::diag("shadow", line);
}

BoxShadow outer_shadow_item(const BoxContext& ctx, const ShadowValue& shadow) {
  const Rect& b = ctx.border_box;
  BoxShadow item;
  item.rect = {b.x + shadow.off_x - shadow.spread, b.y + shadow.off_y - shadow.spread, b.width + 2 * shadow.spread,
               b.height + 2 * shadow.spread};
  item.color = shadow.color;
  for (int k = 0; k < 4; ++k) {
    item.radius.c[k] = {std::max(ctx.radii.c[k].x + shadow.spread, 0.0f), std::max(ctx.radii.c[k].y + shadow.spread, 0.0f)};
  }
  item.blur = shadow.blur;
  item.inset = false;
  item.knockout = Knockout{b, ctx.radii};
  return item;
}

BoxShadow inset_shadow_item(const BoxContext& ctx, const ShadowValue& shadow) {
  const Rect& b = ctx.border_box;
  BoxShadow item;
  item.rect = {b.x + shadow.off_x, b.y + shadow.off_y, b.width, b.height};
  item.color = shadow.color;
  item.radius = ctx.radii;
  item.blur = std::max(shadow.blur, 1.0f);
  item.inset = true;
  return item;
}

}  // namespace

DisplayList paint_outer_shadow_group(const BoxContext& ctx) {
  DisplayList held_inset;
  // A text run's box is painted by its element: no shadow of its own.
  if (ctx.box.text) return held_inset;
  auto value = ctx.get(css::PropertyId::kBoxShadow);
  if (!value) return held_inset;
  const std::vector<ShadowValue> shadows = parse_box_shadows(*value, ctx.em);
  for (auto shadow = shadows.rbegin(); shadow != shadows.rend(); ++shadow) {
    if (shadow->inset) {
      held_inset.push_back(inset_shadow_item(ctx, *shadow));
      continue;
    }
    BoxShadow item = outer_shadow_item(ctx, *shadow);
    // Looked up for every shadow, so a debugger can switch it while a page paints.
    if (base::env_value_now("OMBRIX_SHADOW_DEBUG")) report_outer_shadow(ctx, *shadow, item.rect);
    ctx.shadow_out().push(std::move(item));
  }
  return held_inset;
}

void paint_inset_shadow_group(const BoxContext& ctx, DisplayList held_inset) {
  for (DisplayItem& item : held_inset) ctx.out.push(std::move(item));
}

}  // namespace paint
