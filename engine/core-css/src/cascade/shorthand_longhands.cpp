// The longhands of each shorthand: the border sides by name, the others by
// the shorthand's name as their prefix, and the few whose names do not
// start with it listed beside it.
#include "cascade/shorthand_longhands.h"

#include <algorithm>

#include "css/value_builders.h"
#include "lib/text_scan.h"

namespace css {

namespace {

constexpr std::string_view kBorderLonghands[] = {
    "border-top-style", "border-right-style", "border-bottom-style", "border-left-style",
    "border-top-color", "border-right-color", "border-bottom-color", "border-left-color",
    "border-top-width", "border-right-width", "border-bottom-width", "border-left-width"};

constexpr std::string_view kLonghandTable[] = {
    "margin-top", "margin-right", "margin-bottom", "margin-left", "padding-top", "padding-right", "padding-bottom",
    "padding-left", "border-top-width", "border-right-width", "border-bottom-width", "border-left-width",
    "border-top-style", "border-right-style", "border-bottom-style", "border-left-style", "border-top-color",
    "border-right-color", "border-bottom-color", "border-left-color", "background-color", "background-image",
    "background-position", "background-size", "background-repeat", "background-attachment", "background-clip",
    "background-origin", "font-size", "font-weight", "font-style", "font-family", "font-variant", "font-stretch",
    "flex-grow", "flex-shrink", "flex-basis", "grid-template-columns", "grid-template-rows", "grid-template-areas",
    "grid-auto-columns", "grid-auto-rows", "grid-auto-flow", "list-style-type", "list-style-position",
    "list-style-image", "overflow-x", "overflow-y", "transition-property", "transition-duration",
    "transition-timing-function", "transition-delay", "animation-name", "animation-duration",
    "animation-timing-function", "animation-delay", "animation-iteration-count", "animation-direction",
    "animation-fill-mode", "text-decoration-line", "text-decoration-color", "text-decoration-style",
    "text-decoration-thickness", "outline-width", "outline-style", "outline-color", "gap-row", "column-gap",
    "row-gap", "place-items-align", "place-content-align"};

struct OtherLonghands {
  std::string_view shorthand;
  std::string_view longhands[4];
};
constexpr OtherLonghands kOtherLonghands[] = {
    {"font", {"line-height"}},
    {"inset", {"top", "right", "bottom", "left"}},
    {"border-width", {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"}},
    {"border-style", {"border-top-style", "border-right-style", "border-bottom-style", "border-left-style"}},
    {"border-color", {"border-top-color", "border-right-color", "border-bottom-color", "border-left-color"}},
    {"gap", {"row-gap", "column-gap"}},
    {"grid-gap", {"row-gap", "column-gap"}},
    {"border-radius",
     {"border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius", "border-bottom-left-radius"}},
    {"place-items", {"align-items", "justify-items"}},
    {"place-content", {"align-content", "justify-content"}},
    {"place-self", {"align-self", "justify-self"}},
    {"flex-flow", {"flex-direction", "flex-wrap"}},
    {"columns", {"column-width", "column-count"}},
};

}  // namespace

std::vector<std::string> longhands_of(std::string_view name) {
  std::vector<std::string> out;
  auto add = [&](std::string_view n) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.emplace_back(n);
  };
  if (name == "border") {
    for (std::string_view n : kBorderLonghands) add(n);
  } else if (name == "background") {
    add("background-color");
  } else if (name.starts_with("border-") && one_of(name.substr(7), kBoxSides)) {
    for (std::string_view kind : {"-style", "-color", "-width"}) add(std::string(name) + std::string(kind));
  }
  for (std::string_view n : kLonghandTable)
    if (n.size() > name.size() && n.starts_with(name) && n[name.size()] == '-') add(n);
  for (const OtherLonghands& other : kOtherLonghands)
    if (other.shorthand == name)
      for (std::string_view n : other.longhands)
        if (!n.empty()) add(n);
  return out;
}

}  // namespace css
