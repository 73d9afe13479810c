// The unitless length quirk of quirks-mode documents (Quirks Mode §3.9).
#include "css/quirky_length.h"

#include <algorithm>
#include <array>

#include "lib/number_token.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Quirks Mode §3.9's list, sorted.
constexpr std::array<std::string_view, 33> kQuirkyProperties = {
    "background-position", "border-bottom-width", "border-left-width", "border-right-width", "border-spacing",
    "border-top-width",    "border-width",        "bottom",            "clip",               "font-size",
    "height",              "left",                "letter-spacing",    "margin",             "margin-bottom",
    "margin-left",         "margin-right",        "margin-top",        "max-height",         "max-width",
    "min-height",          "min-width",           "padding",           "padding-bottom",     "padding-left",
    "padding-right",       "padding-top",         "right",             "text-indent",        "top",
    "vertical-align",      "width",               "word-spacing",
};
// The binary search below needs this order; a name added out of place fails the build instead of
// making lookups miss.
static_assert(std::is_sorted(kQuirkyProperties.begin(), kQuirkyProperties.end()));

}  // namespace

bool takes_quirky_length(std::string_view property) {
  return std::binary_search(kQuirkyProperties.begin(), kQuirkyProperties.end(), property);
}

// Nullopt means there is nothing to rewrite. For "margin" the value "5 0 1em" becomes "5px 0 1em":
// zero and dimensions keep their text.
std::optional<std::string> quirky_lengths_in_px(std::string_view property, std::string_view value) {
  if (!takes_quirky_length(property)) return std::nullopt;
  std::string out;
  size_t copied = 0;
  all_top_level_tokens(value, [&](std::string_view token) {
    if (is_non_zero_number_token(token)) {
      // The offset comes from pointer subtraction, so each token has to be a view into value and
      // not a copy.
      const auto end = static_cast<size_t>(token.data() - value.data()) + token.size();
      out.append(value.substr(copied, end - copied)).append("px");
      copied = end;
    }
    return true;
  });
  // A matched token has at least one byte and moves copied past 0, so 0 can only mean that none
  // matched.
  if (copied == 0) return std::nullopt;
  out.append(value.substr(copied));
  return out;
}

// A value without a number that needs "px" gives the default result in both modes. With one,
// quirks mode returns true and the rewritten text, and the other mode returns false and no text.
AuthorLengths author_lengths_in_mode(std::string_view property, std::string_view value, bool quirks) {
  std::optional<std::string> px = quirky_lengths_in_px(property, value);
  if (!px) return {};
  if (!quirks) return {false, std::nullopt};
  return {true, std::move(px)};
}

}  // namespace css
