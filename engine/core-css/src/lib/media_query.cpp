// Media queries (Media Queries 4 §3) against a modelled screen: the viewport
// width W, the window height (else H = W x 0.625, at least 1) and the thread's
// colour scheme. The device is the screen the window is on; with no screen
// known, the window itself.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "css/length.h"
#include "css/media_query.h"
#include "css/style_settings.h"
#include "lib/text_scan.h"

namespace css {

namespace {

struct Viewport {
  float width;
  float height;
  float ratio;
};

// The ratio is worked out once per query. Where the height comes out as 800 for a width of 1280,
// it is 1.6.
Viewport viewport_of(float width) {
  float height = viewport_height_for(width);
  return {width, height, width / height};
}

std::optional<float> media_value(std::string_view value) {
  // Five bytes of "calc(" and one of ")" come off: "calc(1em + 4px)" passes on "1em + 4px", which
  // gives 20.
  if (value.starts_with("calc(") && value.ends_with(")")) return media_calc(value.substr(5, value.size() - 6));
  return parse_media_length(value);
}

// "16/9" gives about 1.78 and a plain "2" gives 2. Parts that can't be read count as 1.
float ratio_value(std::string_view value) {
  size_t slash = value.find('/');
  if (slash == std::string_view::npos) return parse_number(trim(value), false).value_or(1.0f);
  float numerator = parse_number(trim(value.substr(0, slash)), false).value_or(1.0f);
  auto denominator = parse_number(trim(value.substr(slash + 1)), false);
  // The floor keeps the division finite for a zero denominator: "1/0" gives 1000.
  float d = denominator ? std::max(*denominator, 0.001f) : 1.0f;
  return numerator / d;
}

// With no screen to ask, the device is the window: "device-width",
// "min-device-aspect-ratio" and the like read as the window's own features.
std::string_view window_feature_name(std::string_view name, std::string& scratch) {
  // Offset 0 finds "device-width", offset 4 finds "min-device-width" and "max-device-width". The
  // size test comes first, so `substr` stays in range and something is left after the cut.
  for (size_t at : {size_t{0}, size_t{4}}) {
    if (name.size() > at + 7 && name.substr(at, 7) == "device-" && (at == 0 || name[3] == '-')) {
      // The result now points into `scratch`, so the caller has to keep that string alive as long
      // as it uses the name.
      scratch = std::string(name.substr(0, at)) + std::string(name.substr(at + 7));
      return scratch;
    }
  }
  return name;
}

bool name_value_feature(std::string_view name, std::string_view value, const Viewport& vp) {
  std::string scratch;
  name = window_feature_name(name, scratch);
  // Keywords such as "portrait" read as 0 here; the features that take keywords compare the text
  // itself further down.
  float v = media_value(value).value_or(0.0f);
  // Equality allows half a pixel, since widths and converted lengths are floats.
  if (name == "width") return std::fabs(vp.width - v) < 0.5f;
  if (name == "height") return std::fabs(vp.height - v) < 0.5f;
  if (name == "min-width") return vp.width >= v;
  if (name == "max-width") return vp.width <= v;
  if (name == "min-height") return vp.height >= v;
  if (name == "max-height") return vp.height <= v;
  if (name == "orientation") {
    if (value == "portrait") return vp.width < vp.height;
    if (value == "landscape") return vp.width >= vp.height;
    return true;
  }
  // The tolerance absorbs rounding: 1366 by 768 is 1.7786 and still matches "16/9", which is
  // 1.7778.
  if (name == "aspect-ratio") return std::fabs(vp.ratio - ratio_value(value)) < 0.01f;
  if (name == "min-aspect-ratio") return vp.ratio >= ratio_value(value);
  if (name == "max-aspect-ratio") return vp.ratio <= ratio_value(value);
  if (name == "prefers-color-scheme") {
    // A true result stands for the dark scheme.
    if (value == "dark") return preferred_color_scheme();
    if (value == "light") return !preferred_color_scheme();
    return true;
  }
  // These features are modelled as having no preference set, so other values, such as "reduce",
  // don't match.
  if (name == "prefers-reduced-motion" || name == "prefers-reduced-transparency" ||
      name == "prefers-reduced-data" || name == "prefers-contrast")
    return value == "no-preference";
  if (name == "forced-colors" || name == "inverted-colors") return value == "none";
  return true;  // features the model does not know match
}

// Gives the window's own size for a feature name and a parsed length for the rest. `text` may
// point into `scratch`, which is why both live in this function.
std::optional<float> range_operand(std::string_view text, const Viewport& vp) {
  std::string scratch;
  text = window_feature_name(trim(text), scratch);
  if (text == "width") return vp.width;
  if (text == "height") return vp.height;
  return media_value(text);
}

// The last return serves ">=", the one operator left after the three tests.
bool compare_media_range(float left, std::string_view op, float right) {
  if (op == "<") return left < right;
  if (op == "<=") return left <= right;
  if (op == ">") return left > right;
  return left >= right;
}

// Range syntax (Media Queries 4 §2.4.4); shapes it does not know are ignored (true).
bool range_feature(std::string_view inside, const Viewport& vp) {
  RangeParts range = split_range(inside, "<>");
  if (!range.well_formed()) return true;
  const auto& [operands, operators] = range;
  // At least one operand has to be a size the model knows. A bare feature such as "(hover)" names
  // neither width nor height and so counts as true.
  if (std::none_of(operands.begin(), operands.end(),
                   [](std::string_view o) {
                     std::string scratch;
                     o = window_feature_name(trim(o), scratch);
                     return o == "width" || o == "height";
                   }))
    return true;
  std::vector<float> values;
  for (std::string_view o : operands) {
    auto v = range_operand(o, vp);
    // An operand that can't be read makes the whole range ignored, not false.
    if (!v) return true;
    values.push_back(*v);
  }
  // Each operator compares its two neighbours, so "400px <= width < 800px" needs both tests to
  // hold: at 600 they do, at 800 the second fails.
  for (size_t i = 0; i < operators.size(); ++i)
    if (!compare_media_range(values[i], operators[i], values[i + 1])) return false;
  return true;
}

// A colon means "name: value"; without one the text goes to the range reader, which also takes
// bare feature names.
bool feature(std::string_view inside, const Viewport& vp) {
  size_t colon = inside.find(':');
  if (colon == std::string_view::npos) return range_feature(inside, vp);
  return name_value_feature(trim(inside.substr(0, colon)), trim(inside.substr(colon + 1)), vp);
}

bool and_piece(std::string_view piece, const Viewport& vp) {
  piece = trim(piece);
  while (piece.starts_with("only ")) piece = piece.substr(5);
  piece = trim(piece);
  if (piece.empty()) return true;
  if (piece.front() == '(') {
    // The opening parenthesis has to close at the very end of the piece, otherwise cutting one
    // byte off each side would not give the inside of a group.
    if (!is_one_group(piece)) return false;
    return feature(piece.substr(1, piece.size() - 2), vp);
  }
  // A media type: only the screen model's own types match.
  return base::equals_ignore_ascii_case(piece, "all") || base::equals_ignore_ascii_case(piece, "screen");
}

// Works from the loosest binding to the tightest: commas, then "not", "or", an enclosing group,
// and last "and". Each recursive call adds to `depth`, and past the limit the nested part counts
// as false.
bool eval_query(std::string_view text, const Viewport& vp, int depth) {
  if (depth > kMaxNesting) return false;
  text = trim(text);
  if (text.empty()) return true;
  // A comma list matches when one of its queries does, and the loop stops at the first match. The
  // pieces hold no commas, so this branch is not entered again for them.
  if (text.find(',') != std::string_view::npos) {
    size_t start = 0;
    bool any = false;
    while (start <= text.size() && !any) {
      size_t comma = std::min(text.find(',', start), text.size());
      any = eval_query(text.substr(start, comma - start), vp, depth + 1);
      start = comma + 1;
    }
    return any;
  }
  bool negate = false;
  while (text.starts_with("not ") || text.starts_with("NOT ") || text.starts_with("Not ")) {
    // Taken off before any keyword split, so "not" covers the rest of the query: "not screen and
    // (min-width: 1px)" negates both parts together. Two in a row cancel out.
    negate = !negate;
    text = trim(text.substr(4));
    if (text.empty()) return !negate;
  }
  bool result;
  // Splitting at "or" first makes "and" bind tighter: "a and b or c" is tried as "a and b", then
  // "c".
  std::vector<std::string_view> alternatives = split_media_keyword(text, "or");
  if (alternatives.size() >= 2) {
    result = std::any_of(alternatives.begin(), alternatives.end(),
                         [&](std::string_view a) { return eval_query(a, vp, depth + 1); });
  } else if (std::string_view inside = is_one_group(text) ? text.substr(1, text.size() - 2) : "";
             !inside.empty() &&
             (split_media_keyword(inside, "or").size() >= 2 || split_media_keyword(inside, "and").size() >= 2)) {
    // Only a group that holds a condition of its own, such as "((a) or (b))", loses its
    // parentheses here. "(min-width: 400px)" has no keyword inside and goes to and_piece() as a
    // feature.
    result = eval_query(inside, vp, depth + 1);
  } else {
    result = true;
    for (std::string_view piece : split_media_keyword(text, "and"))
      result = and_piece(piece, vp) && result;  // every piece is evaluated
  }
  // Flips the result when `negate` is set and leaves it alone otherwise.
  return result != negate;
}

}  // namespace

// The callback returns the length of the separator at `i`, or 0 for no cut. The keyword must stand
// as a word, so the "or" in "orientation" doesn't split, while "(a)and (b)" does.
std::vector<std::string_view> split_media_keyword(std::string_view text, std::string_view keyword) {
  return split_at_depth_zero(text, [&](size_t i) -> size_t {
    if (text.compare(i, keyword.size(), keyword) != 0) return 0;
    bool before = i == 0 || is_html_space(text[i - 1]) || text[i - 1] == '(' || text[i - 1] == ')';
    size_t after = i + keyword.size();
    bool behind = after == text.size() || is_html_space(text[after]) || text[after] == '(';
    return before && behind ? keyword.size() : 0;
  });
}

// A number without a unit counts as pixels. Units not listed here stay attached, so "10vw" fails
// in parse_number().
std::optional<float> parse_media_length(std::string_view text) {
  text = trim(text);
  float scale = 1.0f;
  if (text.ends_with("px")) {
    text = trim(text.substr(0, text.size() - 2));
  } else if (text.ends_with("rem")) {
    // "rem" has to be tested before "em", which it also ends with: "2rem" would otherwise leave
    // "2r" and fail. Here it gives 32.
    text = trim(text.substr(0, text.size() - 3));
    scale = 16.0f;
  } else if (text.ends_with("em")) {
    text = trim(text.substr(0, text.size() - 2));
    scale = 16.0f;
  }
  auto v = parse_number(text, false);
  if (!v) return std::nullopt;
  return *v * scale;
}

// The viewport is built once and shared by the whole recursion, which starts at depth 0.
bool eval_media_query(std::string_view query, float viewport_width) {
  return eval_query(query, viewport_of(viewport_width), 0);
}

bool media_query_matches(std::string_view query, float viewport_width) {
  return eval_media_query(query, viewport_width);
}

}  // namespace css
