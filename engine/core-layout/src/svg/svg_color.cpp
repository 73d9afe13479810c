// SVG 2 §13.2 paint colours through the CSS Color 3 forms the SVG code
// knows: hex notation, rgb() and rgba(), currentColor and a short name table.
#include "layout/svg_color.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "base/numeric.h"
#include "base/unicode.h"
#include "css/length.h"

namespace layout {

namespace {

// Turns the text of an SVG colour into a packed RGBA value, or into nothing when it gives no
// colour to paint. parse_svg_color lowercases its input first, and the hex reader and the name
// table depend on that because they know only lower-case forms. It then tries the keywords, hex
// notation, the rgb forms and last the names; once a "#" or "rgb(" form is recognised, a failure
// inside it ends the search.
struct SvgNamedColor {
  std::string_view name;
  PackedRgba rgba;
};

constexpr std::array<SvgNamedColor, 23> kSvgColorNames = {{
    {"red", pack_rgba(255, 0, 0, 255)},          {"blue", pack_rgba(0, 0, 255, 255)},
    {"gray", pack_rgba(128, 128, 128, 255)},     {"grey", pack_rgba(128, 128, 128, 255)},
    {"navy", pack_rgba(0, 0, 128, 255)},         {"teal", pack_rgba(0, 128, 128, 255)},
    {"lime", pack_rgba(0, 255, 0, 255)},         {"aqua", pack_rgba(0, 255, 255, 255)},
    {"cyan", pack_rgba(0, 255, 255, 255)},       {"black", pack_rgba(0, 0, 0, 255)},
    {"white", pack_rgba(255, 255, 255, 255)},    {"green", pack_rgba(0, 128, 0, 255)},
    {"silver", pack_rgba(192, 192, 192, 255)},   {"orange", pack_rgba(255, 165, 0, 255)},
    {"yellow", pack_rgba(255, 255, 0, 255)},     {"purple", pack_rgba(128, 0, 128, 255)},
    {"maroon", pack_rgba(128, 0, 0, 255)},       {"fuchsia", pack_rgba(255, 0, 255, 255)},
    {"magenta", pack_rgba(255, 0, 255, 255)},    {"darkgray", pack_rgba(169, 169, 169, 255)},
    {"darkgrey", pack_rgba(169, 169, 169, 255)}, {"lightgray", pack_rgba(211, 211, 211, 255)},
    {"lightgrey", pack_rgba(211, 211, 211, 255)},
}};

int svg_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<PackedRgba> parse_svg_hex(std::string_view digits) {
  // The count decides the form before any digit is stored: only 3, 4, 6 or 8
  // digits are a colour, so the array below can never be overrun.
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  uint8_t v[8];
  for (size_t i = 0; i < digits.size(); ++i) {
    const int d = svg_hex_digit(digits[i]);
    if (d < 0) return std::nullopt;
    v[i] = static_cast<uint8_t>(d);
  }
  // Two digits make one byte, and i is the index of the first: "80" gives 8 * 16 + 0 = 128.
  auto pair = [&](size_t i) { return static_cast<uint8_t>(v[i] * 16 + v[i + 1]); };
  // A short-form digit stands for itself written twice, which is a multiplication by 17: "a" is 10
  // and gives 170, or 0xaa.
  auto single = [&](size_t i) { return static_cast<uint8_t>(v[i] * 17); };
  switch (digits.size()) {
    case 3: return pack_rgba(single(0), single(1), single(2), 255);
    case 4: return pack_rgba(single(0), single(1), single(2), single(3));
    case 6: return pack_rgba(pair(0), pair(2), pair(4), 255);
    case 8: return pack_rgba(pair(0), pair(2), pair(4), pair(6));
    default: return std::nullopt;
  }
}

// Clamped into 0..255 and truncated (NaN gives 0).
uint8_t truncated_byte(float v) { return base::saturating_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

// Only pieces that parse as numbers enter the list. The empty piece between the comma and the
// space in "1, 2" is skipped, so the size of the result is the number of components read.
std::vector<float> parse_rgb_components(std::string_view text) {
  std::vector<float> numbers;
  size_t start = 0;
  auto take = [&](size_t end) {
    std::string_view piece = text.substr(start, end - start);
    if (piece.empty()) return;
    bool percent = false;
    while (piece.ends_with('%')) {
      piece.remove_suffix(1);
      percent = true;
    }
    auto v = css::parse_number(piece);
    if (!v) return;
    // The count stored so far decides the scale. In the first three places 20% becomes 51, on the
    // byte scale; from the fourth on 50% becomes 0.5, the 0..1 scale of a plain alpha.
    if (percent) *v = numbers.size() < 3 ? std::round(*v * 2.55f) : *v / 100.0f;
    numbers.push_back(*v);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      take(i);
      start = i + 1;
    }
  }
  // The last piece has no separator behind it, so the loop has not taken it.
  take(text.size());
  return numbers;
}

std::optional<PackedRgba> parse_svg_color(std::string_view text, PackedRgba current) {
  const std::string lower = base::to_ascii_lower(base::trim_white_space(text));
  // This view points into `lower`, which has to stay alive and unchanged until the return.
  std::string_view s = lower;
  if (s.empty() || s == "transparent" || s == "none") return std::nullopt;
  if (s == "currentcolor") return current;
  if (s[0] == '#') return parse_svg_hex(s.substr(1));
  if (s.starts_with("rgb(") || s.starts_with("rgba(")) {
    // One of the two prefixes has matched, so s[3] exists and tells their lengths apart.
    std::string_view rest = s.substr(s[3] == 'a' ? 5 : 4);
    while (rest.ends_with(')')) rest.remove_suffix(1);
    const auto n = parse_rgb_components(rest);
    if (n.size() < 3) return std::nullopt;
    // Three components mean an opaque colour. An alpha of 0.5 gives 127.5, which is cut to 127.
    const uint8_t a = n.size() == 3 ? 255 : truncated_byte(n[3] * 255.0f);
    return pack_rgba(truncated_byte(n[0]), truncated_byte(n[1]), truncated_byte(n[2]), a);
  }
  for (const SvgNamedColor& c : kSvgColorNames)
    if (c.name == s) return c.rgba;
  return std::nullopt;
}

}  // namespace layout
