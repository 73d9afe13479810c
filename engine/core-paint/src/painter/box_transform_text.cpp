/*
 * Folds the separate translate, rotate and scale properties and the transform property into one
 * transform function list. Each property that is set is split into tokens, rewritten as a function
 * and joined to the others by spaces. The result is empty when none of the four contributes.
 */
#include <vector>

#include "base/ascii.h"
#include "color/css_text.h"
#include "css/computed_style.h"
#include "paint/box_transform.h"

namespace paint {

namespace {

// The trimmed value, or nothing when it is unset, empty or "none".
std::optional<std::string_view> transform_property(const css::ComputedStyle& style, std::string_view name) {
  auto value = style.get(name);
  if (!value) return std::nullopt;
  const std::string_view text = trim_css(*value);
  if (text.empty() || base::equals_ignore_ascii_case(text, "none")) return std::nullopt;
  return text;
}

std::vector<std::string_view> transform_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  for_each_css_token(text, [&](std::string_view token) {
    tokens.push_back(token);
    // Collection stops after a fifth token, so a rotate value that is too long shows up as size 5
    // and matches no form.
    return tokens.size() < 5;  // no form reads more than four
  });
  return tokens;
}

std::string translate_piece(std::string_view text) {
  const auto t = transform_tokens(text);
  // A missing y becomes 0, so "10px" gives "translate(10px,0)".
  const std::string x(t.size() > 0 ? t[0] : "0"), y(t.size() > 1 ? t[1] : "0");
  if (t.size() < 3) return "translate(" + x + "," + y + ")";
  return "translate3d(" + x + "," + y + "," + std::string(t[2]) + ")";
}

std::string rotate_piece(std::string_view text) {
  const auto t = transform_tokens(text);
  if (t.size() == 1) return "rotate(" + std::string(t[0]) + ")";
  if (t.size() == 2) {
    if (t[0] == "z") return "rotate(" + std::string(t[1]) + ")";
    if (t[0] == "y") return "rotateY(" + std::string(t[1]) + ")";
    if (t[0] == "x") return "rotateX(" + std::string(t[1]) + ")";
    return {};
  }
  if (t.size() == 4) {
    return "rotate3d(" + std::string(t[0]) + "," + std::string(t[1]) + "," + std::string(t[2]) + "," +
           std::string(t[3]) + ")";
  }
  return {};
}

std::string scale_piece(std::string_view text) {
  const auto t = transform_tokens(text);
  // A single factor scales both axes, so "2" gives "scale(2,2)"; a third token is ignored.
  const std::string x(t.size() > 0 ? t[0] : "1"), y(t.size() > 1 ? t[1] : std::string_view(x));
  return "scale(" + x + "," + y + ")";
}

void append_piece(std::string& out, const std::string& piece) {
  // An unrecognised rotate arrives here empty and must not leave a stray space.
  if (piece.empty()) return;
  if (!out.empty()) out += ' ';
  out += piece;
}

}  // namespace

std::string box_transform_text(const css::ComputedStyle& style) {
  std::string text;
  // The order matters because transform functions do not commute: the list multiplies left to
  // right, so transform acts on the content first and translate last.
  if (auto v = transform_property(style, "translate")) append_piece(text, translate_piece(*v));
  if (auto v = transform_property(style, "rotate")) append_piece(text, rotate_piece(*v));
  if (auto v = transform_property(style, "scale")) append_piece(text, scale_piece(*v));
  if (auto v = transform_property(style, "transform")) append_piece(text, std::string(*v));
  return text;
}

}  // namespace paint
