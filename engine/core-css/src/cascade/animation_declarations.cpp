// An element's animation properties (CSS Animations 1 §3) read into one
// AnimationSpec; only the first animation of a list counts.
#include <cmath>

#include "base/ascii.h"
#include "css/animations.h"
#include "css/length.h"
#include "css/value_builders.h"
#include "lib/text_scan.h"

namespace css {

namespace {

std::optional<float> number(std::string_view s) { return parse_number(s); }

TimingFunction bezier(float x1, float y1, float x2, float y2) {
  TimingFunction t;
  t.kind = TimingFunction::CubicBezier;
  t.bezier = {x1, y1, x2, y2};
  return t;
}

std::vector<std::string_view> split_commas(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t c = s.find(',', start);
    out.push_back(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start));
    if (c == std::string_view::npos) return out;
    start = c + 1;
  }
}

}  // namespace

std::string first_list_item(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (text[i] == ',' && depth == 0) return std::string(trim(text.substr(0, i)));
  }
  return std::string(trim(text));
}

std::optional<float> parse_time_ms(std::string_view raw) {
  std::string t = base::to_ascii_lower(trim(raw));
  std::string_view v = t;
  if (v.size() > 1 && v.ends_with("ms")) return number(trim(v.substr(0, v.size() - 2)));
  if (v.ends_with("s")) {
    auto n = number(trim(v.substr(0, v.size() - 1)));
    if (n) return *n * 1000;
  }
  return std::nullopt;
}

float parse_iteration_count(std::string_view text) {
  if (text.size() == 8 && base::equals_ignore_ascii_case(text, "infinite")) return std::numeric_limits<float>::infinity();
  return number(text).value_or(1.0f);
}

AnimationDirection parse_animation_direction(std::string_view text) {
  std::string t = base::to_ascii_lower(text);
  if (t == "alternate-reverse") return AnimationDirection::AlternateReverse;
  if (t == "alternate") return AnimationDirection::Alternate;
  if (t == "reverse") return AnimationDirection::Reverse;
  return AnimationDirection::Normal;
}

FillMode parse_fill_mode(std::string_view text) {
  std::string t = base::to_ascii_lower(text);
  if (t == "both") return FillMode::Both;
  if (t == "backwards") return FillMode::Backwards;
  if (t == "forwards") return FillMode::Forwards;
  return FillMode::None;
}

TimingFunction parse_timing_function(std::string_view raw) {
  std::string t = base::to_ascii_lower(trim(raw));
  std::string_view v = t;
  if (v == "linear") return TimingFunction{TimingFunction::Linear};
  if (v == "ease-in") return bezier(0.42f, 0, 1, 1);
  if (v == "ease-out") return bezier(0, 0, 0.58f, 1);
  if (v == "ease-in-out") return bezier(0.42f, 0, 0.58f, 1);
  if (v == "step-start" || v == "step-end") {
    TimingFunction s{TimingFunction::Steps};
    s.jump_start = v == "step-start";
    return s;
  }
  if (v.starts_with("cubic-bezier(") && v.size() > 13 && v.ends_with(")")) {
    std::vector<float> n;
    for (std::string_view piece : split_commas(v.substr(13, v.size() - 14)))
      if (auto f = number(trim(piece))) n.push_back(*f);
    if (n.size() == 4) return bezier(n[0], n[1], n[2], n[3]);
    return TimingFunction{};
  }
  if (v.starts_with("steps(") && v.size() > 6 && v.ends_with(")")) {
    std::vector<std::string_view> pieces = split_commas(v.substr(6, v.size() - 7));
    TimingFunction s{TimingFunction::Steps};
    std::string_view count = trim(pieces[0]);
    if (count.starts_with("+")) count.remove_prefix(1);
    uint64_t c = 0;
    bool ok = !count.empty() && count.size() <= 10;
    for (char ch : count) ok = ok && base::is_ascii_digit(ch);
    if (ok)
      for (char ch : count) c = c * 10 + static_cast<uint64_t>(ch - '0');
    s.steps = ok && c <= UINT32_MAX ? static_cast<uint32_t>(c) : 1;
    if (pieces.size() > 1) {
      std::string_view pos = trim(pieces[1]);
      s.jump_start = pos == "start" || pos.starts_with("jump-start");
    }
    return s;
  }
  return TimingFunction{};
}

std::optional<AnimationSpec> parse_animation(const PropertyGetter& get) {
  AnimationSpec animation;
  if (auto shorthand = get("animation")) {
    int times = 0;
    for (const std::string& token : split_value_tokens(first_list_item(*shorthand))) {
      std::string low = base::to_ascii_lower(token);
      if (auto t = parse_time_ms(token)) {
        if (times == 0) animation.duration = *t;
        if (times == 1) animation.delay = *t;
        ++times;
      } else if (low == "infinite" || number(low)) {
        animation.iteration_count = parse_iteration_count(token);
      } else if (low == "none" || low == "both" || low == "forwards" || low == "backwards") {
        animation.fill_mode = parse_fill_mode(low);
      } else if (low == "normal" || low == "reverse" || low == "alternate" || low == "alternate-reverse") {
        animation.direction = parse_animation_direction(low);
      } else if (low == "paused" || low == "running") {
      } else if (low == "ease" || low == "linear" || low == "ease-in" || low == "ease-out" || low == "ease-in-out" ||
                 low == "step-start" || low == "step-end" || low.starts_with("cubic-bezier(") || low.starts_with("steps(")) {
        animation.timing = parse_timing_function(token);
      } else {
        animation.name = token;
      }
    }
  }
  if (auto v = get("animation-name")) animation.name = first_list_item(*v);
  if (auto v = get("animation-duration"))
    if (auto t = parse_time_ms(first_list_item(*v))) animation.duration = *t;
  if (auto v = get("animation-delay"))
    if (auto t = parse_time_ms(first_list_item(*v))) animation.delay = *t;
  if (auto v = get("animation-timing-function")) animation.timing = parse_timing_function(*v);
  if (auto v = get("animation-iteration-count")) animation.iteration_count = parse_iteration_count(first_list_item(*v));
  if (auto v = get("animation-direction")) animation.direction = parse_animation_direction(first_list_item(*v));
  if (auto v = get("animation-fill-mode")) animation.fill_mode = parse_fill_mode(first_list_item(*v));
  if (animation.name.empty() || animation.name == "none") return std::nullopt;
  return animation;
}

}  // namespace css
