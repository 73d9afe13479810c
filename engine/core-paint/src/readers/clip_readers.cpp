// The clip-path shapes, the clip rectangle and the overflow keywords read by
// the clip stage. Every reader scans its text once, left to right.
#include "paint/clip_readers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/length_readers.h"
#include "paint/paint_values.h"
#include "paint/rasterize.h"

namespace paint {

namespace {

// Turns CSS clip text into a ClipRegion placed against a border box, and tells whether overflow
// keywords clip. read_clip_path picks a shape by its function name: polygons, circles and ellipses
// become a contour of points, while inset() becomes a plain rectangle, as does rect() in
// read_clip_rect. Text that cannot be read gives a default ClipRegion, whereas a readable
// rectangle with no usable area gives ClipOutcome::Nothing, and callers have to keep the two
// apart. Circles and ellipses are approximated by this many points, and the angle step in
// clip_ellipse has to match the number.
constexpr int kClipEllipsePoints = 64;

// The text inside `name(` ... `)` when the value has that form and at least
// `min_size` bytes.
std::optional<std::string_view> clip_function_body(std::string_view value, std::string_view name,
                                                   std::size_t min_size) {
  // The name includes its opening parenthesis, and min_size is one more than its length, so the
  // closing one is a separate byte and the length below cannot wrap. "rect()" passes with an empty
  // body.
  if (value.size() < min_size || !value.starts_with(name) || !value.ends_with(')')) return std::nullopt;
  return value.substr(name.size(), value.size() - name.size() - 1);
}

ClipRegion clip_to(Rect rect, std::optional<std::vector<Point>> contour = std::nullopt) {
  return {ClipOutcome::Clip, rect, {}, std::move(contour)};
}

// The first `limit` white-space separated tokens; the count is how many
// there were up to that limit.
struct ClipTokens {
  std::string_view token[4];
  int count = 0;
};

// A token is stored before the limit is tested, so the limit has to be from 1 to 4, the size of
// the array. Slots past the count stay empty.
ClipTokens clip_tokens(std::string_view text, int limit) {
  ClipTokens out;
  for_each_css_token(text, [&](std::string_view token) {
    out.token[out.count++] = token;
    return out.count < limit;
  });
  return out;
}

std::optional<std::vector<Point>> clip_polygon(std::string_view body, Rect box, float em) {
  std::vector<Point> points;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = body.find(',', start);
    const std::string_view piece = body.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                      : comma - start);
    const ClipTokens t = clip_tokens(piece, 2);
    // One vertex without two readable coordinates discards the whole polygon, and a trailing comma
    // does so too because it leaves an empty last piece.
    if (t.count < 2) return std::nullopt;
    auto x = resolve_length_trimmed(t.token[0], em, box.width);
    auto y = resolve_length_trimmed(t.token[1], em, box.height);
    if (!x || !y) return std::nullopt;
    // Vertices are moved from box-relative to absolute coordinates. In a 200 by 100 box at (10,
    // 20), "50% 100%" becomes (110, 120).
    points.push_back({box.x + *x, box.y + *y});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (points.size() < 3) return std::nullopt;
  return points;
}

// One radius of an ellipse (or a circle's, when `circle`): the side
// keywords measure from the centre `c` to the edges of a box of `size`.
std::optional<float> clip_shape_radius(std::string_view token, float c, float size, float reference, float em) {
  // With the centre at 30 in a size of 100, the closest side is 30 away and the farthest 70. A
  // centre outside the box makes the smaller distance negative, so it is raised to 0, and
  // clip_ellipse then refuses the shape.
  if (token.empty() || token == "closest-side") return std::fmax(std::fmin(c, size - c), 0.0f);
  if (token == "farthest-side") return std::fmax(c, size - c);
  return parse_length_em(token, reference, em);
}

std::optional<std::vector<Point>> clip_ellipse(std::string_view body, bool circle, Rect box, float em) {
  body = trim_css(body);
  std::string_view shape = body;
  float cx = box.width * 0.5f, cy = box.height * 0.5f;
  if (const std::size_t at = body.find(" at "); at != std::string_view::npos) {
    shape = trim_css(body.substr(0, at));
    const ClipTokens t = clip_tokens(trim_css(body.substr(at + 4)), 2);
    // A missing coordinate falls back to the centre, so "at left" is centred vertically.
    cx = resolve_position_offset(em, t.count > 0 ? t.token[0] : "center", box.width);
    cy = resolve_position_offset(em, t.count > 1 ? t.token[1] : "center", box.height);
  }
  float rx = 0, ry = 0;
  if (circle) {
    float r = 0;
    if (shape.empty() || shape == "closest-side") {
      // A circle has one radius for both axes, so the nearest of all four sides counts, not one
      // side per axis as for an ellipse.
      r = std::fmin(std::fmax(std::fmin(cx, box.width - cx), 0.0f), std::fmax(std::fmin(cy, box.height - cy), 0.0f));
    } else if (shape == "farthest-side") {
      r = std::fmax(std::fmax(cx, box.width - cx), std::fmax(cy, box.height - cy));
    } else {
      // CSS Shapes 1 §3.1.1: percentages of sqrt(w² + h²) / sqrt(2).
      const float reference = std::sqrt(box.width * box.width + box.height * box.height) / 1.4142135f;
      auto length = parse_length_em(shape, reference, em);
      if (!length) return std::nullopt;
      r = *length;
    }
    rx = ry = r;
  } else {
    const ClipTokens t = clip_tokens(shape, 2);
    auto x = clip_shape_radius(t.count > 0 ? t.token[0] : "", cx, box.width, box.width, em);
    auto y = clip_shape_radius(t.count > 1 ? t.token[1] : "", cy, box.height, box.height, em);
    if (!x || !y) return std::nullopt;
    rx = *x;
    ry = *y;
  }
  // Written so that NaN fails as well as zero and negative radii. No contour is returned then, and
  // read_clip_path ends with its default region.
  if (!(rx > 0 && ry > 0)) return std::nullopt;
  std::vector<Point> points;
  points.reserve(kClipEllipsePoints);
  for (int i = 0; i < kClipEllipsePoints; ++i) {
    // The factor 0.015625 is 1/64 of a turn, so i = 16 is a quarter turn and gives (cx, cy + ry)
    // within the box. The last point is one step short of the start, which is therefore not
    // repeated.
    const float theta = static_cast<float>(i) * 0.015625f * 6.2831855f;
    points.push_back({box.x + cx + rx * std::cos(theta), box.y + cy + ry * std::sin(theta)});
  }
  return points;
}

ClipRegion clip_inset(std::string_view body, Rect box, float em) {
  // The text from "round" on is cut away so that corner radii are not counted as sides.
  if (const std::size_t round = body.find("round"); round != std::string_view::npos) body = body.substr(0, round);
  const ClipTokens t = clip_tokens(body, 4);
  if (t.count == 0) return {};
  // CSS box values: one to four sides, top first, clockwise.
  static constexpr int kSide[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  // The row is chosen by the number of values. With "10px 20px 30px" the third row gives top 10,
  // right 20, bottom 30 and left 20 again.
  const int* side = kSide[t.count - 1];
  auto top = parse_length_em(t.token[side[0]], box.height, em);
  auto right = parse_length_em(t.token[side[1]], box.width, em);
  auto bottom = parse_length_em(t.token[side[2]], box.height, em);
  auto left = parse_length_em(t.token[side[3]], box.width, em);
  if (!top || !right || !bottom || !left) return {};
  const float w = std::fmax(box.width - *left - *right, 0.0f);
  const float h = std::fmax(box.height - *top - *bottom, 0.0f);
  // A side of half a pixel or less counts as empty. In a box 100 wide, insets of 50% on both sides
  // leave 0, so everything is clipped away.
  if (w > 0.5f && h > 0.5f) return clip_to({box.x + *left, box.y + *top, w, h});
  return {ClipOutcome::Nothing, {}, {}, std::nullopt};
}

}  // namespace

ClipRegion read_clip_path(std::string_view value, Rect border_box, float em) {
  const std::string_view v = trim_css(value);
  if (auto body = clip_function_body(v, "polygon(", 9)) {
    // A polygon that cannot be read falls through; no later prefix matches it, so the result is
    // the default region.
    if (auto points = clip_polygon(*body, border_box, em)) return clip_to(border_box, std::move(points));
  }
  std::optional<std::string_view> ellipse_body = clip_function_body(v, "circle(", 8);
  const bool circle = ellipse_body.has_value();
  if (!circle) ellipse_body = clip_function_body(v, "ellipse(", 9);
  if (ellipse_body) {
    if (auto points = clip_ellipse(*ellipse_body, circle, border_box, em)) return clip_to(border_box, std::move(points));
  }
  if (auto body = clip_function_body(v, "inset(", 7)) return clip_inset(*body, border_box, em);
  return {};
}

// Takes exactly four offsets, separated by commas or, when there is no comma at all, by white
// space. Unlike the sides of inset(), right and bottom are measured from the left and top edges of
// the box.
ClipRegion read_clip_rect(std::string_view value, Rect border_box, float em) {
  auto body = clip_function_body(trim_css(value), "rect(", 6);
  if (!body) return {};
  std::string_view part[4];
  int count = 0;
  if (body->find(',') != std::string_view::npos) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = body->find(',', start);
      // Tested before the store, so a fifth piece ends the read instead of writing past the array.
      if (count == 4) return {};
      part[count++] = body->substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  } else {
    bool too_many = false;
    for_each_css_token(*body, [&](std::string_view token) {
      if (count == 4) {
        too_many = true;
        return false;
      }
      part[count++] = token;
      return true;
    });
    if (too_many) return {};
  }
  if (count != 4) return {};
  // Both "auto" and an unreadable offset take the fallback, which is the matching edge of the box:
  // 0 for top and left, the full height or width for bottom and right.
  const auto offset = [em](std::string_view text, float reference, float fallback) {
    const std::string_view t = trim_css(text);
    if (t == "auto") return fallback;
    return parse_length_em(t, reference, em).value_or(fallback);
  };
  const Rect& b = border_box;
  const float top = offset(part[0], b.height, 0);
  const float right = offset(part[1], b.width, b.width);
  const float bottom = offset(part[2], b.height, b.height);
  const float left = offset(part[3], b.width, 0);
  // For "rect(10px, 90px, 60px, 20px)" the width is 90 - 20 = 70 and the height 60 - 10 = 50.
  // Crossed edges give 0 and so clip everything.
  const float w = std::fmax(right - left, 0.0f);
  const float h = std::fmax(bottom - top, 0.0f);
  if (w > 0.5f && h > 0.5f) return clip_to({b.x + left, b.y + top, w, h});
  return {ClipOutcome::Nothing, {}, {}, std::nullopt};
}

bool overflow_words_clip(std::optional<std::string_view> overflow, std::optional<std::string_view> overflow_x,
                         std::optional<std::string_view> overflow_y) {
  bool clips = false;
  for (const auto& value : {overflow, overflow_x, overflow_y}) {
    // Once a word clips, the remaining values are skipped, since each word read overwrites the
    // flag and a later one could reset it.
    if (!value || clips) continue;
    for_each_css_token(*value, [&](std::string_view word) {
      clips = overflow_clips(base::to_ascii_lower(word));
      return !clips;
    });
  }
  return clips;
}

}  // namespace paint
