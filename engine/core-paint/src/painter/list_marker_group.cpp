// Group 8 of the box painter: the marker of a list item (CSS Lists 3 §3),
// in the start margin of its first line: the marker pseudo-element's
// "content", a counter text, or a disc, circle or square.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "css/rule_index.h"
#include "layout/font_faces.h"
#include "paint/color_parse.h"
#include "paint/keyword_readers.h"
#include "paint/text_run_readers.h"
#include "painter/box_groups.h"
#include "painter/walk_state.h"

namespace paint {

namespace {

// "bold", "bolder", or a decimal integer (optional sign) of 600 or more.
bool marker_weight_bold(std::optional<std::string_view> value) {
  if (!value) return false;
  std::string_view t = trim_css(*value);
  if (t == "bold" || t == "bolder") return true;
  const bool negative = !t.empty() && t.front() == '-';
  if (!t.empty() && (t.front() == '+' || negative)) t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
  std::uint32_t number = 0;
  for (char c : t) number = std::min<std::uint32_t>(number * 10 + static_cast<std::uint32_t>(c - '0'), 1000000);
  return !negative && number >= 600;
}

// The painter has no text measurer: a marker's width is taken from the usual
// advances of text faces, in em: digits about half an em, '.', ',' and the
// space about a quarter, letters and other characters a little more.
float marker_text_width(std::string_view text, float em) {
  float w = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (base::is_ascii_digit(static_cast<char>(c))) w += 0.53f;
    else if (c == '.' || c == ',' || c == ' ') w += 0.27f;
    else if (c < 0x80) w += 0.6f;
    else w += 0.55f;
  }
  return w * em;
}

// The boxes looked at for the item's first text run: enough for any first
// line, while an item that holds no text costs no walk of all it holds.
constexpr int kFirstTextSearchBudget = 256;

bool out_of_flow_box(const BoxContext& ctx, const layout::LayoutBox& box) {
  if (!box.node) return false;
  auto found = ctx.styles.find(*box.node);
  if (found == ctx.styles.end()) return false;
  if (is_floating_box(box, found->second)) return true;
  auto position = found->second.get(css::PropertyId::kPosition);
  return position && (trim_css(*position) == "absolute" || trim_css(*position) == "fixed");
}

// The first text run in the item's flow, in document order: it lies on the
// item's first line, whose baseline the marker shares (CSS Lists 3 §3.1).
const layout::LayoutBox* first_flow_text(const BoxContext& ctx) {
  struct Level {
    const layout::LayoutBox* box;
    std::size_t next;
  };
  std::vector<Level> path{{&ctx.box, 0}};
  for (int budget = kFirstTextSearchBudget; !path.empty() && budget > 0; --budget) {
    Level& level = path.back();
    if (level.next == level.box->children.size()) {
      path.pop_back();
      continue;
    }
    const layout::LayoutBox& child = level.box->children[level.next++];
    if (child.text && !trim_css(*child.text).empty()) return &child;
    if (!child.children.empty() && !out_of_flow_box(ctx, child)) path.push_back({&child, 0});
  }
  return nullptr;
}

// The ascent of the usual text faces, in em.
constexpr float kAscentEm = 0.9f;

// Whether the item's marker is inline (list-style-position: inside, as
// layout marks the item): it then starts at the content edge instead of
// ending before it.
bool marker_inside(const BoxContext& ctx) {
  return ctx.box.paint_hint && (*ctx.box.paint_hint == "\x01" "mkin" || *ctx.box.paint_hint == "\x01" "mkln");
}

// Whether layout gave the inside marker a line of its own before the item's
// first block: its text then starts at the item's top.
bool marker_on_own_line(const BoxContext& ctx) { return ctx.box.paint_hint && *ctx.box.paint_hint == "\x01" "mkln"; }

// The top of the marker's text: a text run's box starts its ascent (whole
// pixels) above the baseline, so a marker in the same font size starts where
// the first text run does; across sizes the ascents are taken as 0.9 em, as
// in the usual text faces. Without text, the item's top.
float marker_text_top(const BoxContext& ctx) {
  const layout::LayoutBox* text = marker_on_own_line(ctx) ? nullptr : first_flow_text(ctx);
  if (!text) return ctx.box.y;
  return text->y + std::round(kAscentEm * text->used_font_size()) - std::round(kAscentEm * ctx.em);
}

// The square a disc, circle or square bullet fills: 0.35 em (at least 4 px)
// wide, half an em below the top of the first line's text, and 12 px before
// the content edge, or at the content edge for an inside marker.
Rect bullet_rect(const BoxContext& ctx) {
  const float s = std::max(0.35f * ctx.em, 4.0f);
  const float x = marker_inside(ctx) ? ctx.box.x : ctx.box.x - s - 12;
  return {x, marker_text_top(ctx) + 0.5f * ctx.em, s, s};
}

// CSS Lists 3 §3.1: an outside marker sits in the item's start margin, in the
// item's font, followed by a space before the content edge; an inside one
// starts the first line.
void push_marker_text(const BoxContext& ctx, std::string text, Color color, bool bold) {
  Text t;
  const float w = marker_text_width(text, ctx.em);
  const float x = marker_inside(ctx) ? ctx.box.x : ctx.box.x - w - 0.27f * ctx.em;
  t.rect = {x, marker_text_top(ctx), w, ctx.em * 1.2f};
  t.text = std::move(text);
  t.color = color;
  t.size = ctx.em;
  t.family = layout::resolve_face(ctx.get(css::PropertyId::kFontFamily).value_or("sans-serif"), 400, false).family;
  t.bold = bold;
  ctx.out.push(std::move(t));
}

}  // namespace

std::string marker_content_text(std::string_view content, std::uint64_t ordinal) {
  std::string out;
  std::size_t i = 0;
  while (i < content.size()) {
    if (const std::size_t ws = white_space_at(content, i)) {
      i += ws;
      continue;
    }
    const char c = content[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = content.find(c, i + 1);
      if (close == std::string_view::npos) break;
      out.append(content.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (content.substr(i).starts_with("counter(")) {
      const std::size_t close = content.find(')', i);
      if (close == std::string_view::npos) break;
      const std::string_view args = content.substr(i + 8, close - i - 8);
      const std::size_t comma = args.find(',');
      std::string_view style = comma == std::string_view::npos ? "" : trim_css(args.substr(comma + 1));
      if (style.empty()) style = "decimal";
      if (auto text = counter_marker_text(ordinal, style)) out += *text;
      i = close + 1;
    } else {
      while (i < content.size() && !white_space_at(content, i)) ++i;
    }
  }
  return out;
}

void paint_list_marker_group(const BoxContext& ctx) {
  if (!ctx.box.tag || *ctx.box.tag != "li") return;
  // Only a list item has a marker box (CSS Lists 3 §3): an li laid out as
  // an inline-block, a block or a table cell draws none.
  if (auto display = ctx.get(css::PropertyId::kDisplay); display && trim_css(*display).find("list-item") == std::string_view::npos)
    return;
  std::string type = "disc";
  if (auto value = ctx.get(css::PropertyId::kListStyleType); value || (value = ctx.get(css::PropertyId::kListStyle))) {
    type = base::to_ascii_lower(trim_css(*value));
  }
  Color color = ctx.current_color;
  bool bold = false;
  if (ctx.box.node) {
    auto marker = ctx.styles.find(*ctx.box.node + css::kPseudoKeyOffset[css::kMarker]);
    if (marker != ctx.styles.end()) {
      const css::ComputedStyle& m = marker->second;
      if (auto value = m.get(css::PropertyId::kColor)) color = parse_css_color(*value).value_or(color);
      bold = marker_weight_bold(m.get(css::PropertyId::kFontWeight));
      if (auto value = m.get(css::PropertyId::kContent)) {
        const std::string_view content = trim_css(*value);
        if (!content.empty() && content != "none" && content != "normal") {
          std::string text = marker_content_text(content, ctx.box.list_ordinal);
          if (!text.empty()) push_marker_text(ctx, std::move(text), color, bold);
          return;
        }
      }
    }
  }
  if (type.find("none") != std::string::npos) return;
  if (auto text = counter_marker_text(ctx.box.list_ordinal, type)) {
    push_marker_text(ctx, std::move(*text), color, bold);
    return;
  }
  const Rect bullet = bullet_rect(ctx);
  const float x = bullet.x, y = bullet.y, s = bullet.width;
  if (type.find("square") != std::string::npos) {
    ctx.out.push(SolidRect{bullet, color});
  } else if (type.find("circle") != std::string::npos) {
    // The same centre as the disc, 35 % larger.
    const float r = 1.35f * s;
    Radii radii;
    for (Point& c : radii.c) c = {0.5f * r, 0.5f * r};
    ctx.out.push(RoundRing{{x + 0.5f * s - 0.5f * r, y + 0.5f * s - 0.5f * r, r, r}, radii, 1.0f, color});
  } else {
    Radii radii;
    for (Point& c : radii.c) c = {0.5f * s, 0.5f * s};
    ctx.out.push(RoundRect{{x, y, s, s}, color, radii});
  }
}

}  // namespace paint
