// Gradient images (CSS Images 3 §3 and CSS Images 4 §3.1-§3.3): the text of
// one gradient function read into a fully resolved stop list. Repeating forms
// are unrolled here; interpolation spaces are approximated by sixteenths.
#include "paint/gradient_item.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/ascii.h"
#include "base/float_text.h"
#include "base/numeric.h"
#include "color/css_text.h"
#include "paint/color_hints.h"
#include "paint/color_parse.h"
#include "paint/color_spaces.h"
#include "paint/gradient_geometry.h"
#include "paint/gradient_stops.h"

namespace paint {

namespace {

constexpr float kGradientDegToRad = 0.017453292f;

// The views point into `text`, so the caller must keep that string alive while it uses the words.
std::vector<std::string_view> gradient_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for_each_css_token(text, [&](std::string_view word) {
    out.push_back(word);
    return true;
  });
  return out;
}

// Joins words [begin, end) with single spaces; an empty range gives an empty string.
std::string join_gradient_words(const std::vector<std::string_view>& words, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

std::string lower_trimmed(std::string_view text) { return base::to_ascii_lower(trim_css(text)); }

std::optional<float> number_before_deg(std::string_view text) {
  return read_css_number(trim_css(strip_trailing(trim_css(text), "deg")));
}

std::string rgba_text(int r, int g, int b, float a) {
  return "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         base::format_f32(a) + ")";
}

// Rounds to the nearest byte and clamps, since a blend in another colour space can leave the 0 to
// 1 range: 0.5 gives 128 and 1.2 gives 255.
int unit_to_byte(float v) { return base::saturating_cast<std::uint8_t>(std::roundf(v * 255.0f)); }

// The arguments of `text` when it is `name(...)`: longer than the name, ends in ")".
std::optional<std::string_view> function_arguments(std::string_view text, std::string_view name) {
  // `name` includes the opening parenthesis. Requiring a longer text means the closing parenthesis
  // lies outside the name, so the length computed below cannot wrap around.
  if (text.size() <= name.size() || !text.starts_with(name) || !text.ends_with(')')) return std::nullopt;
  return text.substr(name.size(), text.size() - name.size() - 1);
}

// The arguments after the long or else the short prefix (repeating forms).
std::optional<std::string_view> repeating_arguments(std::string_view text, std::string_view long_name,
                                                    std::string_view short_name) {
  std::string_view rest;
  if (text.size() >= long_name.size() && text.starts_with(long_name)) {
    rest = text.substr(long_name.size());
  } else if (text.size() >= short_name.size() && text.starts_with(short_name)) {
    rest = text.substr(short_name.size());
  } else {
    return std::nullopt;
  }
  if (rest.empty() || !rest.ends_with(')')) return std::nullopt;
  return rest.substr(0, rest.size() - 1);
}

// Linear direction: (angle, whether the first piece was a direction).
std::pair<float, bool> direction_clause(std::string_view first) {
  const std::string t = lower_trimmed(first);
  // 180 degrees, towards the bottom, is the default. The false tells the caller that this piece is
  // a colour stop and must stay in the list.
  if (t.size() < 3) return {180.0f, false};
  // The suffix alone marks the piece as a direction, so an unreadable number still consumes it and
  // falls back to 180.
  if (t.ends_with("deg")) return {number_before_deg(t).value_or(180.0f), true};
  if (!t.starts_with("to ")) return {180.0f, false};
  const std::string_view rest = trim_css(std::string_view(t).substr(3));
  struct Direction {
    std::string_view words;
    float angle;
  };
  // The whole remaining text is compared, so both word orders of each corner are listed.
  static constexpr Direction kDirections[] = {
      {"top", 0},           {"right", 90},        {"bottom", 180},      {"left", 270},
      {"top right", 45},    {"right top", 45},    {"bottom right", 135}, {"right bottom", 135},
      {"bottom left", 225}, {"left bottom", 225}, {"top left", 315},    {"left top", 315}};
  for (const Direction& d : kDirections) {
    if (rest == d.words) return {d.angle, true};
  }
  // After "to " the piece is consumed even when its words are unknown; otherwise it would be read
  // as a colour and fail the gradient.
  return {180.0f, true};
}

// Stops of the plain linear and radial forms: one percentage after the last space.
std::optional<std::vector<GradientStop>> read_plain_stops(const std::vector<std::string>& stops) {
  // Two stops at least, which also keeps the divisor `last` from being zero.
  if (stops.size() < 2) return std::nullopt;
  std::vector<GradientStop> out;
  const float last = static_cast<float>(stops.size() - 1);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const std::string_view stop = trim_css(stops[i]);
    std::string_view color_text = stop;
    // The default place comes from the index: three stops get 0, 0.5 and 1. The seventeen stops
    // that expand_interpolation_space makes from two stops without positions land on exact
    // sixteenths.
    float position = static_cast<float>(i) / last;
    if (const std::size_t space = stop.rfind(' '); space != std::string_view::npos) {
      const std::string_view after = trim_css(stop.substr(space + 1));
      // The text after the last space may belong to the colour itself: in "rgb(1, 2, 3)" it is
      // "3)", which does not end in a percent sign, so the whole stop stays the colour.
      if (after.ends_with('%')) {
        color_text = trim_css(stop.substr(0, space));
        if (auto n = read_css_number(strip_trailing(after, "%"))) position = *n / 100.0f;
      }
    }
    const std::optional<Color> color = parse_css_color(color_text);
    if (!color) return std::nullopt;
    out.push_back({position, *color});
  }
  return out;
}

// A plain, case-sensitive substring search. The space in "at " is part of the match.
bool names_radial_shape(std::string_view piece) {
  for (std::string_view word : {"at ", "circle", "ellipse", "closest", "farthest"}) {
    if (piece.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// A conic stop position token as a fraction of a turn.
std::optional<float> conic_position(std::string_view token) {
  token = trim_css(token);
  // `unit` is the number of characters to cut off the end before reading the number.
  const auto before = [&](std::size_t unit) { return read_css_number(trim_css(token.substr(0, token.size() - unit))); };
  if (token.ends_with('%')) {
    auto n = before(1);
    return n ? std::optional<float>(*n / 100.0f) : std::nullopt;
  }
  if (token.ends_with("deg")) {
    auto n = number_before_deg(token);
    return n ? std::optional<float>(*n / 360.0f) : std::nullopt;
  }
  if (token.ends_with("turn")) return before(4);
  // Must be tested before "rad", because "grad" ends in "rad" too and "100grad" would be cut to
  // "100g". Here it gives 0.25.
  if (token.ends_with("grad")) {
    auto n = before(4);
    return n ? std::optional<float>(*n / 400.0f) : std::nullopt;
  }
  if (token.ends_with("rad")) {
    auto n = before(3);
    return n ? std::optional<float>(*n / 6.2831855f) : std::nullopt;
  }
  // A bare number counts as degrees, so 90 is a quarter turn.
  auto n = read_css_number(token);
  return n ? std::optional<float>(*n / 360.0f) : std::nullopt;
}

// Callers expand the hints before they drop the first piece; this works because the expansion
// leaves that piece in front.
std::vector<std::string> pieces_after(std::vector<std::string> pieces, bool drop_first) {
  if (drop_first && !pieces.empty()) pieces.erase(pieces.begin());
  return pieces;
}

// Catches pieces made of spaces as well as empty ones between commas. A wholly empty last piece
// has already been dropped by split_arguments.
bool has_blank_piece(const std::vector<std::string>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(), [](const std::string& p) { return trim_css(p).empty(); });
}

std::optional<DisplayItem> repeating_linear(std::string_view text, Rect rect, const Radii& radii) {
  auto args = repeating_arguments(trim_css(text), "repeating-linear-gradient(", "linear-gradient(");
  if (!args) return std::nullopt;
  std::vector<std::string> pieces = split_arguments(*args);
  if (pieces.empty()) return std::nullopt;
  // The direction is read from the pieces before expansion, while the list that loses its first
  // entry is the expanded one.
  const auto [angle, consumed] = direction_clause(pieces.front());
  auto specs = parse_color_stop_list(pieces_after(expand_color_hints(pieces), consumed), false);
  if (!specs) return std::nullopt;
  const float r = angle * kGradientDegToRad;
  // Length of the gradient line across the box, the scale for px stops. In a box of 200 by 100 it
  // is 200 at 90 degrees and about 212 at 45 degrees.
  const float length = std::fabs(std::sin(r)) * rect.width + std::fabs(std::cos(r)) * rect.height;
  return LinearGradient{rect, angle, repeat_gradient_stops(*specs, length), radii};
}

std::optional<DisplayItem> repeating_radial(std::string_view text, Rect rect, const Radii& radii) {
  auto args = repeating_arguments(trim_css(text), "repeating-radial-gradient(", "radial-gradient(");
  if (!args) return std::nullopt;
  std::vector<std::string> pieces = expand_color_hints(split_arguments(*args));
  const bool shape = !pieces.empty() && names_radial_shape(trim_css(pieces.front()));
  pieces = pieces_after(std::move(pieces), shape);
  // Unlike the repeating linear form, an empty stop is refused here.
  if (has_blank_piece(pieces)) return std::nullopt;
  auto specs = parse_color_stop_list(pieces, false);
  if (!specs) return std::nullopt;
  const float hw = 0.5f * rect.width, hh = 0.5f * rect.height;
  // Half the diagonal serves as the scale for px stops, about 111.8 for 200 by 100. The floor
  // keeps it above zero for an empty box.
  const float length = std::max(std::sqrt(hw * hw + hh * hh), 0.001f);
  // The geometry reads the first argument again from the text. If that is a colour stop, it finds
  // no position or size words and gives the centre with the farthest corner.
  const auto g = radial_gradient_geometry(first_function_argument(text), rect.width, rect.height);
  return RadialGradient{rect, repeat_gradient_stops(*specs, length), radii, {g[0], g[1]}, {g[2], g[3]}};
}

std::optional<DisplayItem> repeating_conic(std::string_view text, Rect rect, const Radii& radii) {
  auto args = repeating_arguments(trim_css(text), "repeating-conic-gradient(", "conic-gradient(");
  if (!args) return std::nullopt;
  std::vector<std::string> pieces = expand_color_hints(split_arguments(*args));
  float from = 0;
  bool consumed = false;
  if (!pieces.empty()) {
    const std::string first = lower_trimmed(pieces.front());
    if (first.size() >= 5 && first.starts_with("from ")) {
      consumed = true;
      const auto tokens = gradient_tokens(std::string_view(first).substr(5));
      // Only the word after "from" is the angle. A following "at" position stays in the same piece
      // and is picked up by the geometry call below.
      if (!tokens.empty()) from = number_before_deg(tokens.front()).value_or(0.0f);
    } else if (first.size() >= 3 && first.starts_with("at ")) {
      consumed = true;
    }
  }
  pieces = pieces_after(std::move(pieces), consumed);
  if (has_blank_piece(pieces)) return std::nullopt;
  // Angle mode turns given positions into fractions of a turn, so the repeat length passed below
  // is simply 1.
  auto specs = parse_color_stop_list(pieces, true);
  if (!specs) return std::nullopt;
  const auto g = radial_gradient_geometry(first_function_argument(text), rect.width, rect.height);
  return ConicGradient{rect, from, repeat_gradient_stops(*specs, 1.0f), radii, {g[0], g[1]}};
}

}  // namespace

// Rewrites "in <space>" gradients as ordinary ones with the blended colours written out, so the
// readers below need not know about colour spaces. Whatever cannot be read returns the input
// unchanged, and the caller goes on to parse that.
std::string expand_interpolation_space(std::string_view text) {
  const std::string_view t = trim_css(text);
  const std::size_t open = t.find('(');
  if (open == std::string_view::npos) return std::string(text);
  const std::size_t close = t.rfind(')');
  if (close == std::string_view::npos || close < open) return std::string(text);
  std::vector<std::string> pieces = split_arguments(t.substr(open + 1, close - open - 1));
  if (pieces.empty()) return std::string(text);

  // `words` holds views into this string, so it has to stay a named variable. Lower case makes the
  // search for "in" and the space name independent of case.
  const std::string first_lower = base::to_ascii_lower(pieces.front());
  const auto words = gradient_tokens(first_lower);
  const auto in = std::find(words.begin(), words.end(), "in");
  if (in == words.end() || in + 1 == words.end()) return std::string(text);
  const std::string space(*(in + 1));
  std::vector<std::string_view> rest;
  for (auto it = words.begin(); it != words.end(); ++it) {
    // Drops "in" and the space name and keeps the other words: "to right in oklab" leaves "to
    // right".
    if (it != in && it != in + 1) rest.push_back(*it);
  }
  const std::string first_piece = join_gradient_words(rest, 0, rest.size());

  struct SpaceStop {
    Color color;
    std::string position;
  };
  std::vector<SpaceStop> stops;
  // The stops follow the first piece, whether it is kept or removed.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const auto tokens = gradient_tokens(pieces[i]);
    if (tokens.empty()) return std::string(text);
    // Trailing % and px words are split off as the position, but the first token always stays with
    // the colour.
    std::size_t end = tokens.size();
    while (end > 1 && (tokens[end - 1].ends_with('%') || tokens[end - 1].ends_with("px"))) --end;
    const std::optional<Color> color = parse_css_color(join_gradient_words(tokens, 0, end));
    if (!color) return std::string(text);
    stops.push_back({*color, join_gradient_words(tokens, end, tokens.size())});
  }
  if (stops.size() < 2) return std::string(text);

  std::vector<std::string> args;
  // When nothing but the colour space was given, the piece disappears and the first stop becomes
  // the first argument.
  if (!first_piece.empty()) args.push_back(first_piece);
  const auto to_float = [](Color c) {
    return ColorF{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  };
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Color c = stops[i].color;
    std::string arg = rgba_text(c.r, c.g, c.b, static_cast<float>(c.a) / 255.0f);
    if (!stops[i].position.empty()) arg += ' ' + stops[i].position;
    args.push_back(std::move(arg));
    // The last stop has no successor to blend with.
    if (i + 1 == stops.size()) break;
    const ColorF a = to_float(c), b = to_float(stops[i + 1].color);
    for (int j = 1; j <= 15; ++j) {
      const float s = static_cast<float>(j) * 0.0625f;
      const ColorF m = interpolate_color(space, a, b, 1 - s, s);
      // The blended stops carry no position, so the reader of the result places them. Two stops
      // become 2 + 15 = 17 arguments.
      args.push_back(rgba_text(unit_to_byte(m.r), unit_to_byte(m.g), unit_to_byte(m.b), m.a));
    }
  }
  // The function name is copied as it stands, so a repeating form stays repeating.
  std::string out(trim_css(t.substr(0, open)));
  out += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i];
  }
  out += ')';
  return out;
}

// Gives the angle in degrees and the stops as fractions of the gradient line. One unreadable stop
// fails the whole gradient.
std::optional<std::pair<float, std::vector<GradientStop>>> parse_linear_gradient(std::string_view text) {
  auto args = function_arguments(trim_css(text), "linear-gradient(");
  if (!args) return std::nullopt;
  std::vector<std::string> pieces = split_arguments(*args);
  if (pieces.empty()) return std::nullopt;
  const auto [angle, consumed] = direction_clause(pieces.front());
  auto stops = read_plain_stops(pieces_after(expand_color_hints(pieces), consumed));
  if (!stops) return std::nullopt;
  return std::pair{angle, std::move(*stops)};
}

std::optional<std::vector<GradientStop>> parse_radial_gradient(std::string_view text) {
  auto args = function_arguments(trim_css(text), "radial-gradient(");
  if (!args) return std::nullopt;
  std::vector<std::string> pieces = split_arguments(*args);
  if (pieces.empty()) return std::nullopt;
  const std::string_view first = trim_css(pieces.front());
  bool shape = names_radial_shape(first);
  // A single word that is not a colour, such as "40px", is taken as a size and dropped from the
  // stops.
  if (!shape && first.find(' ') == std::string_view::npos) shape = !parse_css_color(first).has_value();
  if (!shape && first.find(' ') != std::string_view::npos) {
    // Several words: an explicit size ("40px 20px") when the first word is a
    // length, otherwise the first colour stop.
    const auto words = gradient_tokens(first);
    // `first` is trimmed and contains a space, so there is at least one word to look at.
    const std::string_view w = words.front();
    const bool unit = w.ends_with("px") || w.ends_with("em") || w.ends_with('%');
    // Cuts one character for a percent sign and two for px or em. "40px 20px" is therefore a size,
    // while "red 20%" stays a stop.
    shape = w == "0" || (unit && read_css_number(trim_css(w.substr(0, w.size() - (w.ends_with('%') ? 1 : 2)))));
  }
  return read_plain_stops(pieces_after(expand_color_hints(pieces), shape));
}

std::optional<std::pair<float, std::vector<GradientStop>>> parse_conic_gradient(std::string_view text) {
  auto args = function_arguments(trim_css(text), "conic-gradient(");
  if (!args) return std::nullopt;
  std::vector<std::string> pieces = split_arguments(*args);
  if (pieces.empty()) return std::nullopt;
  const std::string first = lower_trimmed(pieces.front());
  float from = 0;
  bool consumed = false;
  // Two or three characters can hold "at" but not "from", so the longer forms are tested
  // separately below.
  if (first.size() == 2 || first.size() == 3) {
    consumed = first.starts_with("at");
  } else if (first.size() >= 4 && first.starts_with("from")) {
    consumed = true;
    const auto tokens = gradient_tokens(trim_css(std::string_view(first).substr(4)));
    // Without a word after "from" the angle is read from "0", and an unreadable angle also becomes
    // 0.
    from = number_before_deg(tokens.empty() ? std::string_view("0") : tokens.front()).value_or(0.0f);
  } else if (first.size() >= 4 && first.starts_with("at")) {
    consumed = true;
  }
  const std::vector<std::string> stops = pieces_after(expand_color_hints(pieces), consumed);
  // Checked after the first piece has been dropped, so `last` below is at least 1.
  if (stops.size() < 2) return std::nullopt;
  std::vector<GradientStop> out;
  const float last = static_cast<float>(stops.size() - 1);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    std::vector<std::string_view> tokens;
    // Splitting at depth zero keeps a colour function with inner spaces in one token.
    for_each_token_at_depth_zero(stops[i], [&](std::string_view token) { tokens.push_back(token); });
    std::vector<float> positions;
    // At least one token is left for the colour, and at most two positions are taken per stop.
    while (tokens.size() > 1 && positions.size() < 2) {
      auto p = conic_position(tokens.back());
      if (!p) break;
      // Tokens are read from the back, so inserting at the front restores their order: "red 10%
      // 20%" gives 0.1 and 0.2, and red is written once for each.
      positions.insert(positions.begin(), *p);
      tokens.pop_back();
    }
    const std::optional<Color> color = parse_css_color(join_gradient_words(tokens, 0, tokens.size()));
    // A blank piece yields no tokens and fails the gradient here.
    if (tokens.empty() || !color) return std::nullopt;
    if (positions.empty()) positions.push_back(static_cast<float>(i) / last);
    for (float p : positions) out.push_back({p, *color});
  }
  return std::pair{from, std::move(out)};
}

// Cuts the first gradient function out of a longer value: "linear-gradient(red, blue) no-repeat"
// gives "linear-gradient(red, blue)". The walk back over letters and hyphens recovers the front of
// the name.
std::optional<std::string> extract_gradient(std::string_view text) {
  const std::size_t at = text.find("gradient(");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t begin = at;
  while (begin > 0 && (base::is_ascii_alpha(text[begin - 1]) || text[begin - 1] == '-')) --begin;
  // "gradient" has 8 letters, so this is the index of its opening parenthesis.
  const std::size_t open = at + 8;
  long depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    // The depth starts at 1 on that parenthesis, so the colour functions inside do not end the
    // text early. If it is never closed, there is no result.
    if (text[i] == ')' && --depth == 0) return std::string(text.substr(begin, i + 1 - begin));
  }
  return std::nullopt;
}

std::optional<DisplayItem> gradient_item(std::string_view input, Rect rect, const Radii& radii) {
  // This has to run before the dispatch, because the branches below parse the rewritten text.
  const std::string text = expand_interpolation_space(input);
  const auto has = [&](std::string_view name) { return text.find(name) != std::string::npos; };
  // Each repeating form is tested before its plain form, whose name is a substring of it; the
  // other way round, repeating gradients would go to the plain parser and be refused.
  if (has("repeating-linear-gradient")) return repeating_linear(text, rect, radii);
  if (has("linear-gradient")) {
    auto parsed = parse_linear_gradient(text);
    if (!parsed) return std::nullopt;
    return LinearGradient{rect, parsed->first, std::move(parsed->second), radii};
  }
  if (has("repeating-radial-gradient")) return repeating_radial(text, rect, radii);
  if (has("radial-gradient")) {
    auto stops = parse_radial_gradient(text);
    if (!stops) return std::nullopt;
    // Taken from the expanded text, where shape and position words are still in the first
    // argument.
    const auto g = radial_gradient_geometry(first_function_argument(text), rect.width, rect.height);
    return RadialGradient{rect, std::move(*stops), radii, {g[0], g[1]}, {g[2], g[3]}};
  }
  if (has("repeating-conic-gradient")) return repeating_conic(text, rect, radii);
  if (has("conic-gradient")) {
    auto parsed = parse_conic_gradient(text);
    if (!parsed) return std::nullopt;
    // Of the four values only the centre is used, since a conic gradient has no radius.
    const auto g = radial_gradient_geometry(first_function_argument(text), rect.width, rect.height);
    return ConicGradient{rect, parsed->first, std::move(parsed->second), radii, {g[0], g[1]}};
  }
  return std::nullopt;
}

}  // namespace paint
