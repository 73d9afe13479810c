#pragma once
// Text-level builders for shorthand values: tokens, colour test, border
// parts, colourless backgrounds and the font shorthand's longhands.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css/computed_style.h"

namespace css {

// The four box sides in the order of the shorthands' values.
inline constexpr std::string_view kBoxSides[] = {"top", "right", "bottom", "left"};
inline constexpr std::string_view kMarginSides[] = {"margin-top", "margin-right", "margin-bottom", "margin-left"};
inline constexpr std::string_view kPaddingSides[] = {"padding-top", "padding-right", "padding-bottom", "padding-left"};
// Per side (in kBoxSides order): the width, style and colour longhands.
inline constexpr std::string_view kBorderSideParts[4][3] = {
    {"border-top-width", "border-top-style", "border-top-color"},
    {"border-right-width", "border-right-style", "border-right-color"},
    {"border-bottom-width", "border-bottom-style", "border-bottom-color"},
    {"border-left-width", "border-left-style", "border-left-color"}};
enum BorderPartKind : size_t { kBorderWidth = 0, kBorderStyle = 1, kBorderColor = 2 };
// The numbers of the same longhands, in the same order (the shorthands write
// them by number, without looking their names up).
inline constexpr PropertyId kInsetSideIds[] = {PropertyId::kTop, PropertyId::kRight, PropertyId::kBottom, PropertyId::kLeft};
inline constexpr PropertyId kMarginSideIds[] = {PropertyId::kMarginTop, PropertyId::kMarginRight, PropertyId::kMarginBottom,
                                                PropertyId::kMarginLeft};
inline constexpr PropertyId kPaddingSideIds[] = {PropertyId::kPaddingTop, PropertyId::kPaddingRight,
                                                 PropertyId::kPaddingBottom, PropertyId::kPaddingLeft};
inline constexpr PropertyId kBorderSidePartIds[4][3] = {
    {PropertyId::kBorderTopWidth, PropertyId::kBorderTopStyle, PropertyId::kBorderTopColor},
    {PropertyId::kBorderRightWidth, PropertyId::kBorderRightStyle, PropertyId::kBorderRightColor},
    {PropertyId::kBorderBottomWidth, PropertyId::kBorderBottomStyle, PropertyId::kBorderBottomColor},
    {PropertyId::kBorderLeftWidth, PropertyId::kBorderLeftStyle, PropertyId::kBorderLeftColor}};

// Splits at white space outside parentheses; no empty tokens.
std::vector<std::string> split_value_tokens(std::string_view value);
// Whether the value splits so into two tokens or more.
bool has_several_value_tokens(std::string_view value);
inline std::vector<std::string> split_components(std::string_view value) { return split_value_tokens(value); }

// unset, revert, inherit, initial, revert-layer (CSS Cascade 5 §7.3), as
// written in lower case.
bool is_css_wide_keyword(std::string_view value);

bool is_color_token(std::string_view token);
inline bool looks_like_color(std::string_view token) { return is_color_token(token); }

struct BorderParts {
  std::optional<std::string> width, style, color;
};
BorderParts parse_border_value(std::string_view value);

// True when no token of a background value can be a colour.
bool background_lacks_color(const std::vector<std::string>& tokens);
inline bool is_colorless_background(const std::vector<std::string>& tokens) { return background_lacks_color(tokens); }

// Writes font-style, font-weight, font-size, line-height and font-family.
void apply_font_shorthand(PropertyMap& props, std::string_view value);
inline void expand_font_shorthand(PropertyMap& props, std::string_view value) { apply_font_shorthand(props, value); }

}  // namespace css
