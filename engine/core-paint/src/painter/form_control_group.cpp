// Group 9 of the box painter: the faces of form controls, drawn from plain
// items after the marker layout writes into a control's paint hint (U+0001,
// a short code, parameters). The decorations (selected row, select chevron,
// date and time icons, disclosure triangle) leave the rest of the box to
// paint; a widget face (checkbox, radio, range, progress, meter, colour
// swatch, file input) is all that is painted of its box.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/color_parse.h"
#include "paint/push_helpers.h"
#include "painter/box_groups.h"

namespace paint {

namespace {

constexpr Color kRowGrey{0xce, 0xce, 0xce, 255};
constexpr Color kAccent{0x00, 0x75, 0xff, 255};
constexpr Color kDisabledGrey{0xd1, 0xd1, 0xd1, 255};
constexpr Color kRadioRing{0x99, 0x99, 0x99, 255};
constexpr Color kControlBorder{0x76, 0x76, 0x76, 255};
constexpr Color kTrack{0xef, 0xef, 0xef, 255};
constexpr Color kMeterFrame{0xcb, 0xcb, 0xcb, 255};
constexpr Color kMeterYellow{0xff, 0xb9, 0x00, 255};
constexpr Color kMeterRed{0xd8, 0x3b, 0x01, 255};
constexpr Color kMeterGreen{0x10, 0x7c, 0x10, 255};
constexpr Color kWhite{0xff, 0xff, 0xff, 255};
constexpr Color kCheckDisabled{0xef, 0xef, 0xef, 255};

// 13 / 14 as the float the triangles' rows and columns are thick.

void push_round(const BoxContext& ctx, Rect rect, Color color, float radius) {
  Radii radii;
  for (Point& corner : radii.c) corner = {radius, radius};
  ctx.out.push(RoundRect{rect, color, radii});
}

void push_dot(const BoxContext& ctx, float x, float y, float w, float h) {
  ctx.out.push(SolidRect{{x, y, w, h}, ctx.current_color});
}

bool select_chevron_hidden(const BoxContext& ctx, std::string_view src) {
  if (src == "\x01listbox") return true;
  if (!ctx.style) return false;
  std::optional<std::string_view> appearance = ctx.get(css::PropertyId::kAppearance);
  if (!appearance) appearance = ctx.get("-webkit-appearance");
  return appearance && base::equals_ignore_ascii_case(trim_css(*appearance), "none");
}

// A down-pointing V of 13 dots on each arm, 8.5 px in from the right edge.
void paint_select_chevron(const BoxContext& ctx) {
  const Rect& b = ctx.border_box;
  const float cx = b.x + b.width - 8.5f;
  const float cy = b.y + b.height * 0.5f + 1;
  for (int i = 0; i <= 12; ++i) {
    const float t = static_cast<float>(i) / 12.0f;
    const float left = cx - 4.25f + 4.25f * t;
    const float right = cx + 4.25f - 4.25f * t;
    const float y = cy - 2.25f + 4.5f * t - 0.75f;
    push_dot(ctx, left - 0.75f, y, 1.5f, 1.5f);
    push_dot(ctx, right - 0.75f, y, 1.5f, 1.5f);
  }
}

void paint_date_icon(const BoxContext& ctx, bool clock) {
  const Rect& b = ctx.border_box;
  const float X = b.x + b.width - 16;
  const float Y = b.y + std::max((b.height - 12) * 0.5f, 0.0f);
  if (!clock) {
    static constexpr float kCalendar[8][4] = {{2, 0, 1, 1},  {8, 0, 1, 1}, {1, 1, 9, 1},  {0, 2, 11, 2},
                                              {0, 4, 2, 6},  {9, 4, 2, 6}, {0, 10, 11, 1}, {1, 11, 9, 1}};
    for (const auto& r : kCalendar) push_dot(ctx, X + r[0], Y + r[1], r[2], r[3]);
    return;
  }
  for (int i = 0; i < 40; ++i) {
    const float theta = 6.2831855f * static_cast<float>(i) / 40.0f;
    push_dot(ctx, X + 5 + 5 * std::cos(theta), Y + 5.5f + 5 * std::sin(theta), 1, 1);
  }
  push_dot(ctx, X + 5, Y + 3, 1, 3.5f);
  push_dot(ctx, X + 5.5f, Y + 5.5f, 2.5f, 1);
}

// The disclosure marker of a details element's summary (HTML §15.5.4): a
// triangle at the start of the room the user-agent sheet gives the summary
// (1.1 em), pointing right when closed and down when open, sized in em as
// browsers draw it: about 0.55 em across the point and 0.64 em along the base.
void paint_disclosure_triangle(const BoxContext& ctx, std::string_view src) {
  if (ctx.style) {
    std::optional<std::string_view> list_style = ctx.get(css::PropertyId::kListStyleType);
    if (!list_style) list_style = ctx.get(css::PropertyId::kListStyle);
    if (list_style && list_style->find("none") != std::string_view::npos) return;
  }
  const bool open = src.size() > 5 && src[5] == '1';
  const layout::LayoutBox& box = ctx.box;
  const float em = ctx.em, start = box.x - 1.1f * em;
  constexpr int kSteps = 14;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    if (open) {
      const float half = (1 - t) * 0.31f * em, step = 0.56f * em / (kSteps + 1);
      push_dot(ctx, start + 0.31f * em - half, box.y + 0.25f * em + t * (0.56f * em - step), 2 * half, step);
    } else {
      const float half = (1 - t) * 0.32f * em, step = 0.55f * em / (kSteps + 1);
      push_dot(ctx, start + t * (0.55f * em - step), box.y + 0.6f * em - half, step, 2 * half);
    }
  }
}

// "ctl": the kind byte ("r" a radio), "1" from it on checked, a last "d" disabled.
void paint_toggle(const BoxContext& ctx, std::string_view params) {
  const float x = ctx.box.x, y = ctx.box.y, w = ctx.box.width, h = ctx.box.height;
  const bool radio = !params.empty() && params[0] == 'r';
  const bool checked = params.find('1') != std::string_view::npos;
  const bool disabled = !params.empty() && params.back() == 'd';
  if (radio) {
    const Color ring = checked ? (disabled ? kDisabledGrey : kAccent) : (disabled ? kDisabledGrey : kRadioRing);
    push_round(ctx, {x, y, w, h}, ring, w * 0.5f);
    push_round(ctx, {x + 1, y + 1, w - 2, h - 2}, kWhite, (w - 2) * 0.5f);
    if (checked) push_round(ctx, {x + 2, y + 2, w - 4, h - 4}, ring, (w - 4) * 0.5f);
    return;
  }
  if (!checked) {
    push_round(ctx, {x, y, w, h}, kWhite, 2);
    push_round(ctx, {x, y, w, h}, disabled ? kDisabledGrey : kControlBorder, 2);
    push_round(ctx, {x + 1, y + 1, w - 2, h - 2}, kWhite, 2);
    return;
  }
  push_round(ctx, {x, y, w, h}, disabled ? kDisabledGrey : kAccent, 2);
  const float t = std::max(0.135f * w, 1.0f);
  ctx.out.push(Polygon{{{x + 0.22f * w, y + 0.5f * h - t},
                        {x + 0.42f * w, y + 0.71f * h - 1.6f * t},
                        {x + 0.79f * w, y + 0.26f * h - t},
                        {x + 0.79f * w, y + 0.26f * h + t},
                        {x + 0.42f * w, y + 0.71f * h + t},
                        {x + 0.22f * w, y + 0.5f * h + t}},
                       disabled ? kCheckDisabled : kWhite});
}

void paint_range(const BoxContext& ctx, float f) {
  const float x = ctx.box.x, y = ctx.box.y, w = ctx.box.width, h = ctx.box.height;
  const float th = std::fmin(h, 8.0f);
  const float ty = y + (h - th) * 0.5f;
  push_round(ctx, {x, ty, w, th}, kTrack, th * 0.5f);
  float d = std::fmin(h, w);
  if (std::isnan(d)) d = h;
  const float r = d * 0.5f;
  const float cx = x + r + (w - d) * f;
  if (std::max(cx - x, 0.0f) > 0) push_round(ctx, {x, ty, cx - x, th}, kAccent, th * 0.5f);
  push_round(ctx, {cx - r, y + (h - d) * 0.5f, d, d}, kAccent, r);
}

// The bar of a progress or meter: its height and top.
std::pair<float, float> control_bar(const layout::LayoutBox& box) {
  const float bar = std::fmin(box.height, std::fmax(std::round(box.height * 0.5f), 1.0f));
  return {bar, box.y + std::max((box.height - bar) * 0.5f, 0.0f)};
}

void paint_progress(const BoxContext& ctx, float f) {
  const float x = ctx.box.x, w = ctx.box.width;
  const auto [bar, ty] = control_bar(ctx.box);
  push_round(ctx, {x, ty, w, bar}, kTrack, bar * 0.5f);
  // Indeterminate: a bar of 0.4 of the track a quarter in.
  const float fw = f < 0 ? 0.4f * w : f * w;
  if (fw > 0) push_round(ctx, {f < 0 ? x + 0.25f * w : x, ty, fw, bar}, kAccent, bar * 0.5f);
}

void paint_meter(const BoxContext& ctx, char region, float v) {
  const float x = ctx.box.x, w = ctx.box.width;
  const auto [bar, ty] = control_bar(ctx.box);
  push_round(ctx, {x, ty, w, bar}, kMeterFrame, bar * 0.5f);
  const float iw = std::max(w - 2, 0.0f), ih = std::max(bar - 2, 0.0f);
  push_round(ctx, {x + 1, ty + 1, iw, ih}, kTrack, ih * 0.5f);
  const float fill = iw * std::clamp(v, 0.0f, 1.0f);
  const Color color = region == 'y' ? kMeterYellow : region == 'r' ? kMeterRed : kMeterGreen;
  if (fill > 0) push_round(ctx, {x + 1, ty + 1, fill, ih}, color, ih * 0.5f);
}

void paint_swatch(const BoxContext& ctx, std::string_view color_text) {
  const float x = ctx.box.x, y = ctx.box.y, w = ctx.box.width, h = ctx.box.height;
  const Color color = parse_css_color(color_text).value_or(Color{0, 0, 0, 255});
  ctx.out.push(SolidRect{{x, y, w, h}, kControlBorder});
  ctx.out.push(SolidRect{{x + 1, y + 1, std::max(w - 2, 0.0f), std::max(h - 2, 0.0f)}, kTrack});
  if (w - 12 > 0 && h - 12 > 0) ctx.out.push(SolidRect{{x + 6, y + 6, w - 12, h - 12}, color});
}

// A grey "Choose File" button and the "No file chosen" status beside it.
void paint_file_input(const BoxContext& ctx) {
  const float x = ctx.box.x, y = ctx.box.y, w = ctx.box.width, h = ctx.box.height;
  const float button = std::fmin(w, 87.0f);
  push_round(ctx, {x, y, button, h}, kControlBorder, 2);
  push_round(ctx, {x + 1, y + 1, std::max(button - 2, 0.0f), std::max(h - 2, 0.0f)}, kTrack, 2);
  const LabelContext label{ctx.out.items, ctx.em, y, h, ctx.current_color};
  constexpr std::string_view kButtonLabel = "Choose File";
  push_label_text(label, kButtonLabel, x + (button - static_cast<float>(kButtonLabel.size()) * ctx.em * 0.55f) * 0.5f);
  push_label_text(label, "No file chosen", x + button + 5);
}

std::optional<float> marker_number(std::string_view text) { return read_css_number(text); }

// The widget the marker names, painted; false when it names none.
bool paint_widget_face(const BoxContext& ctx, std::string_view src) {
  const auto params = [&](std::string_view code) -> std::optional<std::string_view> {
    if (src.size() < 4 || src[0] != '\x01' || src.substr(1, 3) != code) return std::nullopt;
    return src.substr(4);
  };
  if (auto p = params("ctl")) {
    paint_toggle(ctx, *p);
    return true;
  }
  if (auto p = params("rng")) {
    if (auto f = marker_number(*p)) {
      paint_range(ctx, *f);
      return true;
    }
  }
  if (auto p = params("prg")) {
    if (auto f = marker_number(*p)) {
      paint_progress(ctx, *f);
      return true;
    }
  }
  if (auto p = params("mtr"); p && !p->empty()) {
    paint_meter(ctx, (*p)[0], marker_number(p->substr(1)).value_or(0.0f));
    return true;
  }
  if (auto p = params("col")) {
    paint_swatch(ctx, *p);
    return true;
  }
  if (src == "\x01" "fil") {
    paint_file_input(ctx);
    return true;
  }
  return false;
}

}  // namespace

BoxFlow paint_form_control_group(const BoxContext& ctx) {
  const auto& hint = ctx.box.paint_hint;
  const std::string_view src = hint ? std::string_view(*hint) : std::string_view();
  if (src == "\x01selrow") ctx.out.push(SolidRect{ctx.border_box, kRowGrey});
  if (ctx.box.tag == "select" && !select_chevron_hidden(ctx, src)) paint_select_chevron(ctx);
  if (src == "\x01" "cal" || src == "\x01" "clk") paint_date_icon(ctx, src == "\x01" "clk");
  if (src.size() >= 5 && src.starts_with("\x01summ")) paint_disclosure_triangle(ctx, src);
  if (ctx.box.replaced && hint && paint_widget_face(ctx, src)) return BoxFlow::End;
  return BoxFlow::Continue;
}

}  // namespace paint
