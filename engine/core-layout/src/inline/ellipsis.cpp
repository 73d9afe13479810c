// text-overflow: ellipsis (CSS Overflow 3 §3.2) on a single nowrap line and
// line clamping (CSS Overflow 4 §4.2, the -webkit-line-clamp form): text
// fragments cut at the content's right edge, an ellipsis fragment added.
#include "inline/ellipsis.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "base/utf8.h"
#include "css/computed_style.h"
#include "layout/font_faces.h"
#include "words/decimal_integer.h"

namespace layout {

namespace {

// Cuts a block's placed text fragments short of its right edge and appends an ellipsis fragment,
// first for text-overflow and then for line clamping. apply_ellipsis_and_clamp runs both passes
// over the same vector, so the clamp sees what the first pass left. Each pass moves the surviving
// fragments into a new list that replaces the caller's. Both cut against one limit, the right edge
// less the ellipsis width.
constexpr std::string_view kEllipsis = "\u2026";

// The style is dereferenced unchecked and must not be null; an unset property reads as an empty
// view, which matches no keyword.
std::string_view ellipsis_style_value(const css::ComputedStyle* style, std::string_view name) {
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

// The family also measures cut prefixes, though those keep their own fragment's font size.
struct EllipsisFont {
  float size;
  FontFamily family;
  float width;
};

// The prefix of the fragment's text that fits in `w`; false when nothing fits.
bool truncate_fragment(LayoutBox& f, float w, const EllipsisFont& font, const TextMeasure& measure) {
  std::string_view text = *f.text;
  size_t kept = 0;
  float kept_width = 0;
  // Each prefix is measured once; the word was already bounded by line breaking.
  for (size_t pos = 0; pos < text.size();) {
    // Advancing by whole characters keeps a cut from splitting a UTF-8 sequence. With w at 25 and
    // prefixes measuring 10, 20 and 30, two characters stay.
    base::utf8_next(text, pos);
    const float width = measure.measure(text.substr(0, pos), f.font_size, false, font.family);
    if (width > w) break;
    kept = pos;
    kept_width = width;
  }
  if (kept == 0) return false;
  // The prefix is copied before the assignment, because text views the string being replaced.
  f.text = std::string(text.substr(0, kept));
  f.width = kept_width;
  return true;
}

LayoutBox ellipsis_fragment(const LayoutBox& block, const EllipsisFont& font, float x, float y) {
  LayoutBox e;
  e.kind = BoxKind::Inline;
  e.node = block.node;
  e.text = std::string(kEllipsis);
  e.font_size = font.size;
  e.x = x;
  e.y = y;
  e.width = font.width;
  e.height = font.size * 1.2f;
  e.no_probe_memo = 1;
  return e;
}

// Zero and unparsable values both mean no clamp, so a returned count is at least 1 and the caller
// can index with count - 1.
std::optional<std::uint64_t> clamp_count(std::string_view v) {
  std::optional<std::uint64_t> n = words::parse_unsigned_decimal(v);
  if (n && *n == 0) return std::nullopt;
  return n;
}

// Falls back to start when the line has no text left.
float line_text_right_edge(const std::vector<LayoutBox>& fragments, float start, float y) {
  float edge = start;
  for (const LayoutBox& f : fragments)
    if (f.text && std::fabs(f.y - y) < 1.0f) edge = std::fmax(edge, f.x + f.width);
  return edge;
}

}  // namespace

bool overflow_clips(const css::ComputedStyle& style, std::string_view property) {
  std::string_view v = ellipsis_style_value(&style, property);
  return v == "clip" || v == "auto" || v == "hidden" || v == "scroll";
}

std::optional<float> apply_ellipsis_and_clamp(std::vector<LayoutBox>& fragments, const LayoutBox& block,
                                              const css::ComputedStyle* style, float block_font,
                                              const TextMeasure& measure) {
  if (!style || fragments.empty()) return std::nullopt;
  EllipsisFont font{block_font, FontFamily{}, 0};
  // The first text fragment alone decides the size; the block's font size stands when that one has
  // none.
  for (const LayoutBox& f : fragments)
    if (f.text) {
      if (f.font_size > 0) font.size = f.font_size;
      break;
    }
  if (auto ff = style->get(css::PropertyId::kFontFamily)) font.family = resolve_face(*ff, 400, false).family;
  font.width = measure.measure(kEllipsis, font.size, false, font.family);
  const float right = block.x + block.width;
  const float limit = right - font.width;

  // The overflow-x value is consulted only when overflow itself is unset.
  const bool clips = style->get(css::PropertyId::kOverflow) ? overflow_clips(*style, "overflow") : overflow_clips(*style, "overflow-x");
  if (ellipsis_style_value(style, "text-overflow") == "ellipsis" &&
      ellipsis_style_value(style, "white-space") == "nowrap" && clips &&
      std::any_of(fragments.begin(), fragments.end(),
                  [&](const LayoutBox& f) { return f.text && f.x + f.width > right + 0.5f; })) {
    float y = 0;
    for (const LayoutBox& f : fragments)
      if (f.text) {
        y = f.y;
        break;
      }
    std::vector<LayoutBox> kept;
    float pen = block.x;
    bool truncated = false;
    for (LayoutBox& f : fragments) {
      if (!f.text) {
        // Boxes without text stay, even past the edge.
        kept.push_back(std::move(f));
      } else if (f.x + f.width <= limit) {
        pen = f.x + f.width;
        kept.push_back(std::move(f));
      } else if (!truncated && f.x < limit) {
        // Only the first fragment crossing the limit is cut; later crossing ones are dropped. With
        // limit 90, a fragment at x 80 and width 30 may keep 10. If no character fits, pen stays
        // at the previous fragment's end.
        truncated = true;
        if (truncate_fragment(f, limit - f.x, font, measure)) {
          pen = f.x + f.width;
          kept.push_back(std::move(f));
        }
      }
    }
    kept.push_back(ellipsis_fragment(block, font, pen, y));
    fragments = std::move(kept);
  }

  auto clamp_value = style->get("-webkit-line-clamp");
  if (!clamp_value) clamp_value = style->get(css::PropertyId::kLineClamp);
  if (!clamp_value) return std::nullopt;
  const std::optional<std::uint64_t> n = clamp_count(base::trim_white_space(*clamp_value));
  if (!n) return std::nullopt;
  std::vector<float> tops;
  for (const LayoutBox& f : fragments) {
    if (!f.text) continue;
    // Tops less than one unit apart count as the same line.
    if (std::none_of(tops.begin(), tops.end(), [&](float t) { return std::fabs(t - f.y) < 1.0f; })) tops.push_back(f.y);
  }
  std::sort(tops.begin(), tops.end());
  // This also covers a block without text, so the index below stays in range.
  if (*n >= tops.size()) return std::nullopt;
  const float c = tops[*n - 1];
  std::vector<LayoutBox> kept;
  for (LayoutBox& f : fragments) {
    // Drops everything below the last kept line, boxes without text included.
    if (f.y > c + 1.0f) continue;
    if (f.text && std::fabs(f.y - c) < 1.0f) {
      // The last kept line makes room for the ellipsis even if its text fits the block.
      if (f.x + f.width <= limit)
        kept.push_back(std::move(f));
      else if (f.x < limit && truncate_fragment(f, limit - f.x, font, measure))
        kept.push_back(std::move(f));
      continue;
    }
    kept.push_back(std::move(f));
  }
  // Measured after the cuts, so the ellipsis follows the shortened text.
  const float ex = line_text_right_edge(kept, block.x, c);
  float first_height = -1;
  for (const LayoutBox& f : kept)
    if (f.text) {
      first_height = f.height;
      break;
    }
  kept.push_back(ellipsis_fragment(block, font, ex, c));
  fragments = std::move(kept);
  const float pitch = tops.size() >= 2 ? tops[1] - tops[0] : font.size * 1.2f;
  const float hf = first_height < 0 ? pitch : first_height;
  // Fragment tops sit half the leading below their line's top, so that half is taken off again.
  // With c 20, pitch 20 and height 16, the content ends at 38. A fragment taller than the pitch
  // takes nothing off.
  return c + pitch - std::fmax((pitch - hf) * 0.5f, 0.0f);
}

}  // namespace layout
