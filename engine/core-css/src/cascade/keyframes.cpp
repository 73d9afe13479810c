// @keyframes (CSS Animations 1 §4), progress at one instant (§4.2),
// easing (CSS Easing 1 §2, §3) and value interpolation.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ascii.h"
#include "base/float_text.h"
#include "css/animations.h"
#include "css/length.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// From the "{" at `open`, the "}" that closes it; npos when unclosed.
size_t matching_brace(std::string_view text, size_t open) {
  // `open` must be the index of a "{": that brace raises the depth to 1, so the first return to 0
  // is its partner. In "{a{b}c}" from 0, the inner "}" leaves depth 1 and the last one gives 6.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i;
  }
  return std::string_view::npos;
}


// Adds one frame per selector, so "0%, 50% { ... }" gives two frames that each hold a copy of the
// block's declarations. An unclosed block ends the parse and keeps the frames read before it.
std::vector<Keyframe> parse_keyframe_blocks(std::string_view body) {
  std::vector<Keyframe> frames;
  size_t pos = 0;
  while (true) {
    size_t open = body.find('{', pos);
    if (open == std::string_view::npos) break;
    size_t close = matching_brace(body, open);
    if (close == std::string_view::npos) break;
    auto declarations = collect_keyframe_declarations(body.substr(open + 1, close - open - 1));
    std::string_view selectors = trim(body.substr(pos, open - pos));
    size_t start = 0;
    // The last piece ends at size(), which sets `start` to size() + 1 and stops the loop. Empty
    // selectors still make one pass, whose piece has no offset and is skipped.
    while (start <= selectors.size()) {
      size_t comma = std::min(selectors.find(',', start), selectors.size());
      std::string piece = base::to_ascii_lower(trim(selectors.substr(start, comma - start)));
      start = comma + 1;
      std::optional<float> offset;
      if (piece == "from") offset = 0;
      else if (piece == "to") offset = 1;
      else if (piece.ends_with("%"))
        if (auto n = parse_number(trim(std::string_view(piece).substr(0, piece.size() - 1)))) offset = *n / 100;
      // NaN must go here: std::clamp would let it through, and the sort below needs offsets that
      // can be ordered.
      if (!offset || std::isnan(*offset)) continue;
      frames.push_back({std::clamp(*offset, 0.0f, 1.0f), declarations});
    }
    pos = close + 1;
  }
  // The sort is stable so that blocks with equal offsets stay in source order. sample_animation
  // relies on the ascending order, and at an offset that occurs twice it takes the value of the
  // later block.
  std::stable_sort(frames.begin(), frames.end(), [](const Keyframe& a, const Keyframe& b) { return a.offset < b.offset; });
  return frames;
}

// Maps linear progress to eased progress. A bezier with y1 or y2 outside 0 to 1 can return a value
// outside that range, so callers must allow for overshoot.
float ease(const TimingFunction& t, float x) {
  if (t.kind == TimingFunction::Linear) return x;
  if (t.kind == TimingFunction::Steps) {
    if (t.steps == 0) return x;
    float c = static_cast<float>(t.steps);
    // With 4 steps and x = 0.3, x * c is 1.2: jump_start rounds it up to 2 and gives 0.5,
    // otherwise it rounds down to 1 and gives 0.25.
    return std::clamp((t.jump_start ? std::ceil(x * c) : std::floor(x * c)) / c, 0.0f, 1.0f);
  }
  auto [x1, y1, x2, y2] = t.bezier;
  // The curve gives x and y as functions of a parameter, so the parameter for this x is found
  // first, by bisection. That needs the curve's x to rise throughout, which holds for x1 and x2
  // within 0 to 1. Twenty halvings leave an interval of about one millionth.
  float lo = 0, hi = 1;
  for (int i = 0; i < 20; ++i) {
    float mid = (lo + hi) * 0.5f;
    float bx = 3 * (1 - mid) * (1 - mid) * mid * x1 + 3 * (1 - mid) * mid * mid * x2 + mid * mid * mid;
    if (bx < x) lo = mid;
    else hi = mid;
  }
  float s = (lo + hi) * 0.5f;
  return 3 * (1 - s) * (1 - s) * s * y1 + 3 * (1 - s) * s * s * y2 + s * s * s;
}

std::string format_number(float v, std::string_view unit) {
  double r = std::round(static_cast<double>(v));
  std::string out;
  // A value within 0.0001 of an integer is written without decimals, so 2.00004 gives "2". The
  // 9.2e18 bound keeps the cast inside int64_t, and larger values and NaN take the other branch.
  if (std::fabs(v - r) < 0.0001 && std::fabs(r) < 9.2e18) {
    out = std::to_string(static_cast<int64_t>(r));
  } else {
    // The largest float has 39 digits before the point, so with sign and four decimals it still
    // fits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    out = buf;
  }
  out += unit;
  return out;
}

// Works only on lists that match function by function, in name and argument count. Any mismatch
// gives nullopt for the whole list, and interpolate_value then switches between the two texts
// instead.
std::optional<std::string> interpolate_functions(std::string_view a, std::string_view b, float x) {
  auto fa = parse_function_list(a);
  auto fb = parse_function_list(b);
  if (!fa || !fb || fa->size() != fb->size()) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < fa->size(); ++i) {
    const auto& [name_a, args_a] = (*fa)[i];
    const auto& [name_b, args_b] = (*fb)[i];
    if (name_a != name_b || args_a.size() != args_b.size()) return std::nullopt;
    std::string entry = name_a + "(";
    for (size_t k = 0; k < args_a.size(); ++k) {
      auto p = parse_number_unit(args_a[k]);
      auto q = parse_number_unit(args_b[k]);
      if (!p || !q) return std::nullopt;
      std::string unit;
      // A zero without a unit takes the unit of the other side: from "translate(0)" to
      // "translate(10px)" at x = 0.5 gives "translate(5px)".
      if (p->second == q->second) unit = p->second;
      else if (p->first == 0 && p->second.empty()) unit = q->second;
      else if (q->first == 0 && q->second.empty()) unit = p->second;
      else return std::nullopt;
      if (k) entry += ", ";
      entry += format_number(p->first + (q->first - p->first) * x, unit);
    }
    entry += ")";
    if (!out.empty()) out += ' ';
    out += entry;
  }
  return out;
}

}  // namespace

// Splits at the first colon, so the value may hold further colons. The property is lower-cased for
// the name comparison in sample_animation, while the value keeps its case.
std::optional<std::pair<std::string, std::string>> parse_keyframe_declaration(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view property = trim(text.substr(0, colon));
  std::string_view value = trim(text.substr(colon + 1));
  if (property.empty() || value.empty()) return std::nullopt;
  return std::pair{base::to_ascii_lower(property), std::string(value)};
}

std::vector<std::pair<std::string, std::string>> collect_keyframe_declarations(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= body.size()) {
    size_t semicolon = std::min(body.find(';', start), body.size());
    // Empty pieces, such as the one after a trailing semicolon, give no declaration and are
    // dropped.
    if (auto d = parse_keyframe_declaration(body.substr(start, semicolon - start))) out.push_back(std::move(*d));
    start = semicolon + 1;
  }
  return out;
}

KeyframesMap parse_keyframes(std::string_view css) {
  KeyframesMap map;
  static constexpr std::string_view kPrefixes[] = {"@keyframes", "@-webkit-keyframes", "@-moz-keyframes"};
  size_t pos = 0;
  while (true) {
    size_t at = css.find('@', pos);
    if (at == std::string_view::npos) break;
    std::string_view rest = css.substr(at);
    size_t prefix = 0;
    for (std::string_view p : kPrefixes)
      if (rest.size() > p.size() && base::starts_with_ignore_ascii_case(rest, p)) {
        prefix = p.size();
        break;
      }
    if (prefix == 0) {
      // Moves only past the "@", not past the whole rule, so @keyframes nested in a block such as
      // @media are still found.
      pos = at + 1;
      continue;
    }
    size_t open = css.find('{', at + prefix);
    if (open == std::string_view::npos) break;
    std::string_view name = strip_quote_runs(trim(css.substr(at + prefix, open - at - prefix)));
    size_t close = matching_brace(css, open);
    if (close == std::string_view::npos) break;
    // A later rule of the same name replaces the earlier one whole; their frames are not merged.
    if (!name.empty()) map.insert_or_assign(std::string(name), parse_keyframe_blocks(css.substr(open + 1, close - open - 1)));
    pos = close + 1;
  }
  return map;
}

// `applies` tells whether the animation has any effect at `now`: before the start and after the
// end this depends on the fill mode, in between it is true.
Progress animation_progress(const AnimationSpec& animation, float now) {
  float t = now - animation.delay, d = animation.duration, n = animation.iteration_count;
  bool backwards = animation.fill_mode == FillMode::Backwards || animation.fill_mode == FillMode::Both;
  bool forwards = animation.fill_mode == FillMode::Forwards || animation.fill_mode == FillMode::Both;
  using D = AnimationDirection;
  // Without a duration there is no active phase, and the divisions by `d` below must not be
  // reached.
  if (d <= 0) return t < 0 ? Progress{backwards, 0} : Progress{forwards, 1};
  if (t < 0) return {backwards, (animation.direction == D::Reverse || animation.direction == D::AlternateReverse) ? 1.0f : 0.0f};
  if (std::isfinite(n) && t >= d * n) {
    // `k` is the index of the last iteration. A count of 2 gives k = 1, which is odd, so Alternate
    // ends at 0. The min keeps the cast in range, and the max turns the -1 of a zero count into 0.
    int64_t k = std::max<int64_t>(static_cast<int64_t>(std::ceil(std::min(n, 9e18f))) - 1, 0);
    bool odd = k % 2 != 0;
    float p = 1;
    switch (animation.direction) {
      case D::Normal: p = 1; break;
      case D::Reverse: p = 0; break;
      case D::Alternate: p = odd ? 0 : 1; break;
      case D::AlternateReverse: p = odd ? 1 : 0; break;
    }
    return {forwards, p};
  }
  // With t = 2.5 and d = 2, p is 1.25: the second iteration, a quarter through, so Alternate gives
  // 0.75. The parity comes from fmod on the double, as a very large iteration number might not fit
  // an integer type.
  double p = static_cast<double>(t) / d;
  double whole = std::floor(p);
  bool odd = std::fmod(whole, 2.0) != 0;
  auto f = static_cast<float>(p - whole);
  switch (animation.direction) {
    case D::Normal: return {true, f};
    case D::Reverse: return {true, 1 - f};
    case D::Alternate: return {true, odd ? 1 - f : f};
    case D::AlternateReverse: return {true, odd ? f : 1 - f};
  }
  return {true, f};
}

// Each property is sampled on its own, between the nearest keyframes that declare it, so a
// keyframe without the property does not interrupt it. `keyframes` must be sorted by offset.
std::vector<std::pair<std::string, std::string>> sample_animation(const AnimationSpec& animation,
                                                                  const std::vector<Keyframe>& keyframes, float now) {
  std::vector<std::pair<std::string, std::string>> out;
  Progress progress = animation_progress(animation, now);
  if (!progress.applies || keyframes.empty()) return out;
  float p = progress.progress;
  // These views point into `keyframes`, which outlives them here; the result gets its own strings.
  std::vector<std::string_view> names;
  for (const Keyframe& k : keyframes)
    for (const auto& [name, value] : k.declarations)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  for (std::string_view name : names) {
    std::optional<std::pair<float, std::string_view>> from_v, to_v;
    for (const Keyframe& k : keyframes) {
      auto d = std::find_if(k.declarations.begin(), k.declarations.end(), [&](const auto& e) { return e.first == name; });
      if (d == k.declarations.end()) continue;
      // `from_v` is overwritten until the last keyframe at or before p, while `to_v` keeps the
      // first at or after it. With offsets 0, 0.5 and 1 and p = 0.6, they are 0.5 and 1, and x
      // below is 0.2.
      if (p >= k.offset) from_v = std::pair<float, std::string_view>{k.offset, d->second};
      if (k.offset >= p && !to_v) to_v = std::pair<float, std::string_view>{k.offset, d->second};
    }
    if (!from_v && !to_v) continue;
    if (!from_v || !to_v) {
      out.emplace_back(name, std::string(from_v ? from_v->second : to_v->second));
      continue;
    }
    // Both ends share an offset when p falls exactly on a keyframe; dividing by their distance
    // would then be a division by zero.
    if (std::fabs(to_v->first - from_v->first) < 1.1920929e-7f) {
      out.emplace_back(name, std::string(from_v->second));
      continue;
    }
    // Easing runs afresh between each pair of keyframes, not once over the whole iteration.
    float x = std::clamp((p - from_v->first) / (to_v->first - from_v->first), 0.0f, 1.0f);
    out.emplace_back(name, interpolate_value(from_v->second, to_v->second, ease(animation.timing, x)));
  }
  return out;
}

// Tries a number with a unit, then a colour, then a function list. Values that fit none of these
// flip at the midpoint: "none" to "block" stays "none" until x reaches 0.5.
std::string interpolate_value(std::string_view from, std::string_view to, float x) {
  std::string_view a = trim(from), b = trim(to);
  auto na = parse_number_unit(a), nb = parse_number_unit(b);
  if (na && nb && na->second == nb->second) return format_number(na->first + (nb->first - na->first) * x, na->second);
  auto ca = parse_simple_color(a), cb = parse_simple_color(b);
  if (ca && cb) {
    int rgb[3];
    // Eased x may overshoot, so channels are clamped to keep two hex digits each. Black to white
    // at 0.5 gives 127.5, rounded to 128, hence "#808080".
    for (int i = 0; i < 3; ++i)
      rgb[i] = static_cast<int>(std::clamp(std::round((*ca)[i] + ((*cb)[i] - (*ca)[i]) * x), 0.0f, 255.0f));
    float alpha = (*ca)[3] + ((*cb)[3] - (*ca)[3]) * x;
    char buf[96];
    if (alpha >= 0.999f) {
      std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    } else {
      std::snprintf(buf, sizeof buf, "rgba(%d, %d, %d, %.3f)", rgb[0], rgb[1], rgb[2], static_cast<double>(alpha));
    }
    return buf;
  }
  if (auto f = interpolate_functions(a, b, x)) return *f;
  return std::string(x < 0.5f ? a : b);
}

// The unit is whatever follows the leading run of number characters, lower-cased so that units
// compare equal: "10PX" gives 10 and "px", a bare number an empty unit.
std::optional<std::pair<float, std::string>> parse_number_unit(std::string_view text) {
  text = trim(text);
  size_t n = 0;
  while (n < text.size() && (base::is_ascii_digit(text[n]) || text[n] == '+' || text[n] == '-' || text[n] == '.' || text[n] == 'e'))
    ++n;
  auto v = parse_number(text.substr(0, n), false);
  if (!v) return std::nullopt;
  return std::pair{*v, base::to_ascii_lower(trim(text.substr(n)))};
}

// Returns red, green and blue on a 0 to 255 scale and alpha on 0 to 1, the scales
// interpolate_value writes back.
std::optional<std::array<float, 4>> parse_simple_color(std::string_view raw) {
  std::string t = base::to_ascii_lower(trim(raw));
  std::string_view v = t;
  if (v.starts_with("#")) {
    std::vector<int> digits;
    for (char c : v.substr(1))
      if (base::is_ascii_hex(c)) digits.push_back(base::is_ascii_digit(c) ? c - '0' : c - 'a' + 10);
    if (digits.size() == 6)
      return std::array<float, 4>{float(digits[0] * 16 + digits[1]), float(digits[2] * 16 + digits[3]),
                                  float(digits[4] * 16 + digits[5]), 1};
    // Multiplying by 17 doubles a hex digit: "f" is 15 * 17 = 255, the same as "ff".
    if (digits.size() == 3) return std::array<float, 4>{float(digits[0] * 17), float(digits[1] * 17), float(digits[2] * 17), 1};
    return std::nullopt;
  }
  size_t open = v.starts_with("rgba(") ? 5 : v.starts_with("rgb(") ? 4 : 0;
  if (open > 0 && v.ends_with(")")) {
    std::string inner(v.substr(open, v.size() - open - 1));
    // Turns the slash before an alpha value into one more separator, so "1, 2, 3 / 0.5" splits
    // into four pieces.
    std::replace(inner.begin(), inner.end(), '/', ',');
    std::vector<float> n;
    size_t start = 0;
    while (start <= inner.size()) {
      size_t c = std::min(inner.find(',', start), inner.size());
      if (auto f = parse_number(trim(std::string_view(inner).substr(start, c - start)))) n.push_back(*f);
      start = c + 1;
    }
    if (n.size() < 3) return std::nullopt;
    return std::array<float, 4>{n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
  }
  if (v == "red") return std::array<float, 4>{255, 0, 0, 1};
  if (v == "blue") return std::array<float, 4>{0, 0, 255, 1};
  if (v == "black") return std::array<float, 4>{0, 0, 0, 1};
  if (v == "white") return std::array<float, 4>{255, 255, 255, 1};
  if (v == "green") return std::array<float, 4>{0, 128, 0, 1};
  // Transparent is black with zero alpha, so halfway to red it gives "rgba(128, 0, 0, 0.500)".
  if (v == "transparent") return std::array<float, 4>{0, 0, 0, 0};
  return std::nullopt;
}

// Gives nullopt unless the whole text is a run of calls, so a keyword such as "none" fails. Empty
// parentheses count as one empty argument.
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> parse_function_list(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  while (!text.empty()) {
    size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string name = base::to_ascii_lower(trim(text.substr(0, open)));
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c == '-' || base::is_ascii_alnum(c); }))
      return std::nullopt;
    // The first ")" ends the arguments. A nested call therefore leaves a stray ")" behind, which
    // makes the whole list fail.
    size_t close = text.find(')', open);
    if (close == std::string_view::npos) return std::nullopt;
    std::vector<std::string> args;
    std::string_view inner = text.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= inner.size()) {
      size_t c = std::min(inner.find(',', start), inner.size());
      args.emplace_back(trim(inner.substr(start, c - start)));
      start = c + 1;
    }
    out.emplace_back(std::move(name), std::move(args));
    text = trim(text.substr(close + 1));
  }
  return out;
}

}  // namespace css
