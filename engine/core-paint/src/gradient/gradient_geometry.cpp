// Radial gradient geometry (CSS Images 3 §3.2: shape, size keyword and
// position of the ending shape), as fractions of the gradient's rectangle.
#include "paint/gradient_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "color/css_text.h"
#include "paint/length_readers.h"

namespace paint {

// Pieces keep their surrounding spaces. An empty piece between commas is kept, but one at the very
// end is dropped: "a,,b" gives three pieces and "a," gives one.
std::vector<std::string> split_arguments(std::string_view text) {
  std::vector<std::string> out;
  std::string piece;
  long depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

std::string first_function_argument(std::string_view text) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return {};
  std::string_view rest = text.substr(open + 1);
  const size_t close = rest.rfind(')');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  std::vector<std::string> pieces = split_arguments(rest);
  return pieces.empty() ? std::string() : std::move(pieces.front());
}

std::array<float, 4> radial_gradient_geometry(std::string_view text, float width, float height) {
  const LowerCopy lower(trim_css(text));
  const std::string_view t = lower.view();
  float cx = width * 0.5f, cy = height * 0.5f;
  if (const size_t at = t.find("at "); at != std::string_view::npos) {
    std::optional<std::string_view> tokens[2];
    int count = 0;
    for_each_css_token(t.substr(at + 3), [&](std::string_view word) {
      tokens[count++] = word;
      // Stopping after two words also keeps `count` inside the array.
      return count < 2;
    });
    cx = resolve_position_keyword(tokens[0], width, "left", "right");
    cy = resolve_position_keyword(tokens[1], height, "top", "bottom");
  }
  const float rest_x = std::max(width - cx, 0.0f), rest_y = std::max(height - cy, 0.0f);
  const float near_x = std::min(cx, rest_x), far_x = std::max(cx, rest_x);
  const float near_y = std::min(cy, rest_y), far_y = std::max(cy, rest_y);
  const bool circle = t.find("circle") != std::string_view::npos;
  const auto has = [&](std::string_view word) { return t.find(word) != std::string_view::npos; };
  constexpr float kSqrt2 = 1.4142135f;
  float rx, ry;
  if (has("closest-side")) {
    rx = circle ? std::min(near_x, near_y) : near_x;
    ry = circle ? rx : near_y;
  } else if (has("farthest-side")) {
    rx = circle ? std::max(far_x, far_y) : far_x;
    ry = circle ? rx : far_y;
  } else if (has("closest-corner")) {
    const bool both = near_x > 0 && near_y > 0;
    // An ellipse with the side distances as its proportions passes through the corner when both
    // are scaled by √2, since 1/2 + 1/2 = 1. A zero distance has no such ellipse, so the side
    // distances stay.
    rx = circle ? std::sqrt(near_x * near_x + near_y * near_y) : (both ? near_x * kSqrt2 : near_x);
    ry = circle ? rx : (both ? near_y * kSqrt2 : near_y);
  } else {
    // Farthest corner is also the result when no size keyword is found. A centred circle in 200 by
    // 100 gets √(100² + 50²) ≈ 111.8, returned as 0.559 of the width and 1.118 of the height.
    rx = circle ? std::sqrt(far_x * far_x + far_y * far_y) : far_x * kSqrt2;
    ry = circle ? rx : far_y * kSqrt2;
  }
  // Centre x and y, then radius x and y. The halves remain for a side without extent, which avoids
  // dividing by zero.
  std::array<float, 4> out{0.5f, 0.5f, 0.5f, 0.5f};
  if (width > 0) {
    out[0] = cx / width;
    // The floor keeps the radius above zero when the centre lies on an edge.
    out[2] = std::max(rx, 0.001f) / width;
  }
  if (height > 0) {
    out[1] = cy / height;
    out[3] = std::max(ry, 0.001f) / height;
  }
  return out;
}

}  // namespace paint
