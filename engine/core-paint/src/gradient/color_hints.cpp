// Colour hints (CSS Images 4 §3.5.3, the transition midpoint) approximated
// by fifteen plain stops along the hinted curve, and the typed reading of
// stop texts.
#include "paint/color_hints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "base/ascii.h"
#include "base/float_text.h"
#include "base/numeric.h"
#include "color/css_text.h"
#include "gradient/open_stop_positions.h"
#include "paint/color_parse.h"
#include "paint/length_readers.h"

namespace paint {

namespace {

// The returned view points into `text` and is empty when there are no words.
std::string_view last_hint_word(std::string_view text) {
  std::string_view last;
  for_each_css_token(text, [&](std::string_view word) {
    last = word;
    return true;
  });
  return last;
}

// The last word as a percentage fraction: "30%" is 0.3.
std::optional<float> trailing_percent_fraction(std::string_view text) {
  std::string_view word = last_hint_word(text);
  if (!word.ends_with('%')) return std::nullopt;
  auto n = read_css_number(strip_trailing(word, "%"));
  if (!n) return std::nullopt;
  return *n / 100.0f;
}

// Some word is a px or deg position (and no percentage).
bool has_absolute_stop_position(std::string_view text) {
  bool found = false;
  for_each_css_token(text, [&](std::string_view word) {
    if (word.ends_with('%') || word.ends_with("px") || word.ends_with("deg")) {
      // The unit is peeled off before the number is read, so "20px" counts but a word that merely
      // ends in "px" or "deg" does not.
      std::string_view number = word;
      while (!number.empty() && (number.back() == '%' || base::is_ascii_alpha(number.back()))) number.remove_suffix(1);
      if (read_css_number(number) && !word.ends_with('%')) found = true;
    }
    return !found;
  });
  return found;
}

std::string hint_rgb_prefix(int r, int g, int b) {
  return "rgb(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ") ";
}

// Linear blend of one channel, rounded and clamped to a byte: 0 to 200 at t = 0.25 gives 50.
int hint_channel(float c0, float c1, float t) {
  return base::saturating_cast<std::uint8_t>(std::roundf(c0 + (c1 - c0) * t));
}

// A reading of one position word, by the stop-list rules.
std::optional<StopSpec> stop_list_position(std::string_view word, bool angle_mode) {
  if (word.ends_with('%')) {
    auto v = read_css_number(word.substr(0, word.size() - 1));
    if (v) return StopSpec{StopKind::Fraction, *v / 100.0f, {}};
    return std::nullopt;
  }
  // In angle mode a number without a unit counts as degrees, so "90" and "90deg" both give 0.25.
  if (angle_mode) {
    auto v = word.ends_with("deg") ? read_css_number(word.substr(0, word.size() - 3)) : read_css_number(word);
    if (v) return StopSpec{StopKind::Fraction, *v / 360.0f, {}};
    return std::nullopt;
  }
  if (word.ends_with("px")) {
    auto v = read_css_number(word.substr(0, word.size() - 2));
    if (v) return StopSpec{StopKind::Length, *v, {}};
    return std::nullopt;
  }
  // Zero is the one length accepted without a unit; another bare number is left to the colour
  // text.
  auto v = read_css_number(word);
  if (v && *v == 0) return StopSpec{StopKind::Length, 0, {}};
  return std::nullopt;
}

}  // namespace

// The first text comes out unchanged as the first result, be it stop or hint, so callers can
// expand the list and then drop a leading direction or shape.
std::vector<std::string> expand_color_hints(const std::vector<std::string>& texts) {
  std::vector<bool> is_hint(texts.size());
  std::vector<std::size_t> stops;  // indices of the colour stops
  bool smooth = true;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    is_hint[i] = is_stop_position(texts[i]);
    if (is_hint[i]) continue;
    stops.push_back(i);
    // A px or deg position cannot be set against percentages here, so a single one turns the curve
    // off for the whole list.
    if (has_absolute_stop_position(texts[i])) smooth = false;
  }
  if (stops.size() == texts.size()) return texts;

  std::vector<std::optional<float>> pos(stops.size());
  for (std::size_t s = 0; s < stops.size(); ++s) pos[s] = trailing_percent_fraction(texts[stops[s]]);
  // After this each entry holds a value, which the dereferences of `pos` below rely on.
  fill_open_stop_positions(pos);

  std::vector<std::string> out;
  // Counts the colour stops already written, so stops[n - 1] is the stop before a hint and
  // stops[n] the one after it.
  std::size_t n = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!is_hint[i]) {
      out.push_back(texts[i]);
      ++n;
      continue;
    }
    if (n == 0 || n == stops.size()) {
      out.push_back(texts[i]);
      continue;
    }
    const std::optional<Color> c0 = stop_color(texts[stops[n - 1]]);
    const std::optional<Color> c1 = stop_color(texts[stops[n]]);
    if (!c0 || !c1) {
      out.push_back(texts[i]);
      continue;
    }
    const float p0 = *pos[n - 1], p1 = *pos[n];
    const float d = p1 - p0;
    const float hint = trailing_percent_fraction(texts[i]).value_or((p0 + p1) / 2);
    // The hint's place within its interval. The clamp keeps log(h) finite and away from zero, and
    // an empty interval falls back to the middle.
    const float h = d > 0.000001f ? std::clamp((hint - p0) / d, 0.001f, 0.999f) : 0.5f;
    if (smooth && d > 0.000001f && std::fabs(h - 0.5f) >= 0.001f) {
      // The exponent solves h^e = 0.5, so the even mix falls exactly on the hint: h = 0.25 gives e
      // = 0.5, and 0.25^0.5 = 0.5.
      const float e = -0.6931472f / std::log(h);
      for (int j = 1; j <= 15; ++j) {
        // Sixteenths of the interval without its two ends, which are the neighbouring stops
        // themselves.
        const float x = static_cast<float>(j) * 0.0625f;
        const float t = std::pow(x, e);
        const float p = (x * d + p0) * 100.0f;
        out.push_back(hint_rgb_prefix(hint_channel(c0->r, c1->r, t), hint_channel(c0->g, c1->g, t),
                                      hint_channel(c0->b, c1->b, t)) +
                      base::format_f32(p) + "%");
      }
    } else {
      // Without a curve one stop with the mean colour stands at the hint's own position text,
      // which keeps its unit.
      out.push_back(hint_rgb_prefix((c0->r + c1->r) / 2, (c0->g + c1->g) / 2, (c0->b + c1->b) / 2) +
                    std::string(trim_css(texts[i])));
    }
  }
  return out;
}

std::optional<std::vector<StopSpec>> parse_color_stop_list(const std::vector<std::string>& texts, bool angle_mode) {
  std::vector<StopSpec> out;
  for (const std::string& text : texts) {
    std::vector<std::string_view> words;
    for_each_css_token(text, [&](std::string_view word) {
      words.push_back(word);
      return true;
    });
    if (words.empty()) continue;
    std::vector<StopSpec> positions;
    while (!words.empty()) {
      std::optional<StopSpec> p = stop_list_position(words.back(), angle_mode);
      if (!p) break;
      positions.push_back(*p);
      words.pop_back();
    }
    std::string joined;
    for (std::string_view word : words) {
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    const std::optional<Color> color = parse_css_color(joined);
    if (!color) return std::nullopt;
    if (positions.empty()) positions.push_back({StopKind::None, 0, {}});
    // Positions were collected from the back, so they are walked in reverse: "red 10% 30%" gives
    // red at 0.1, then red at 0.3.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
      it->color = *color;
      out.push_back(*it);
    }
  }
  // Counts resulting stops, not texts, so a single colour with two positions is enough.
  if (out.size() < 2) return std::nullopt;
  return out;
}

}  // namespace paint
