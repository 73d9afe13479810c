// The border-radius shorthand and its corner longhands (CSS Backgrounds 3
// §5.1: "border-radius: h{1,4} [/ v{1,4}]", corners in the order top-left,
// top-right, bottom-right, bottom-left, each list filled out as the four
// sides of margin are).
#include "cascade/corner_radii.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "css/value_builders.h"
#include "lib/text_scan.h"

namespace css {

namespace {

constexpr PropertyId kCornerIds[4] = {PropertyId::kBorderTopLeftRadius, PropertyId::kBorderTopRightRadius,
                                      PropertyId::kBorderBottomRightRadius, PropertyId::kBorderBottomLeftRadius};

struct Corner {
  std::string h, v;
};

// The corners of a shorthand value; nullopt when it does not read as one.
std::optional<std::array<Corner, 4>> corners_of(std::string_view value) {
  std::vector<std::string> h, v;
  bool slash = false;
  for (std::string& token : split_value_tokens(value)) {
    // "a/b" without spaces splits into its two sides too.
    std::string_view t = token;
    while (!t.empty()) {
      const size_t at = t.find('/');
      if (at != 0) (slash ? v : h).emplace_back(t.substr(0, at));
      if (at == std::string_view::npos) break;
      if (slash) return std::nullopt;
      slash = true;
      t = t.substr(at + 1);
    }
  }
  if (h.empty() || h.size() > 4 || v.size() > 4 || (slash && v.empty())) return std::nullopt;
  if (v.empty()) v = h;
  static constexpr size_t kPick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  std::array<Corner, 4> corners;
  for (size_t c = 0; c < 4; ++c) corners[c] = {h[kPick[h.size() - 1][c]], v[kPick[v.size() - 1][c]]};
  return corners;
}

std::string text_of(const Corner& corner) { return corner.h == corner.v ? corner.h : corner.h + " " + corner.v; }

// A corner longhand's text: "h" or "h v".
Corner corner_of(std::string_view text) {
  std::vector<std::string> parts = split_value_tokens(text);
  if (parts.empty()) return {"0", "0"};
  return {parts[0], parts.size() > 1 ? parts[1] : parts[0]};
}

}  // namespace

void split_border_radius(PropertyMap& props, std::string_view value) {
  props.set(PropertyId::kBorderRadius, value);
  std::string_view v = trim(value);
  // CSS Variables 1 §3.2: with var() in it, each corner holds the whole
  // text, substituted with the shorthand's, and takes its part of it after.
  if (is_css_wide_keyword(v) || value.find("var(") != std::string_view::npos) {
    for (PropertyId id : kCornerIds) props.set(id, v);
    return;
  }
  auto corners = corners_of(v);
  if (!corners) return;
  for (size_t c = 0; c < 4; ++c) props.set(kCornerIds[c], text_of((*corners)[c]));
}

void join_corner_radii(PropertyMap& props) {
  const std::string* own[4];
  bool any = false;
  for (size_t c = 0; c < 4; ++c) any |= (own[c] = props.value(kCornerIds[c])) != nullptr;
  if (!any) return;
  const std::string* shorthand = props.value(PropertyId::kBorderRadius);
  bool all_whole = shorthand != nullptr;
  for (size_t c = 0; c < 4 && all_whole; ++c) all_whole = own[c] && *own[c] == *shorthand;
  std::optional<std::array<Corner, 4>> whole;
  if (shorthand) whole = corners_of(*shorthand);
  std::array<Corner, 4> corners;
  std::array<bool, 4> from_whole{};
  for (size_t c = 0; c < 4; ++c) {
    from_whole[c] = own[c] && whole && shorthand && *own[c] == *shorthand;
    corners[c] = from_whole[c] ? (*whole)[c] : own[c] ? corner_of(*own[c]) : Corner{"0", "0"};
  }
  // A corner holding the whole text takes its own part, for its children.
  for (size_t c = 0; c < 4; ++c)
    if (from_whole[c] && text_of(corners[c]) != *own[c]) props.set(kCornerIds[c], text_of(corners[c]));
  // Every corner from the shorthand's text (the usual case): it stands.
  if (all_whole) return;
  std::string text;
  bool elliptical = false;
  for (const Corner& corner : corners) {
    if (!text.empty()) text += ' ';
    text += corner.h;
    elliptical |= corner.v != corner.h;
  }
  if (elliptical) {
    text += " /";
    for (const Corner& corner : corners) text += " " + corner.v;
  }
  props.set(PropertyId::kBorderRadius, text);
}

}  // namespace css
