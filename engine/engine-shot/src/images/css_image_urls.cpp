// The URLs that CSS background and mask values name, one per element.
#include "base/unicode.h"
#include "shot/box_images.h"

namespace shot {

namespace {

// Takes off every repeated quote at each end, and the two ends need not match.
std::string_view strip_quotes(std::string_view text, char quote) {
  while (!text.empty() && text.front() == quote) text.remove_prefix(1);
  while (!text.empty() && text.back() == quote) text.remove_suffix(1);
  return text;
}

// Gives at most one pair per element, in the order the style table is iterated. A value without a
// complete url(), or whose URL does not parse against the base, leaves the element out.
std::vector<std::pair<dom::NodeId, url::Url>> collect_urls(const css::StyleTable& styles, const url::Url& base,
                                                           std::span<const std::string_view> properties) {
  std::vector<std::pair<dom::NodeId, url::Url>> out;
  for (const auto& [node, style] : styles) {
    std::optional<std::string_view> value;
    for (std::string_view property : properties)
      if ((value = style.get(property))) break;
    // Only the first present property counts, even when it names no URL.
    if (!value || value->find("url(") == std::string_view::npos) continue;
    const std::optional<std::string> text = first_css_url(*value);
    if (!text) continue;
    if (std::optional<url::Url> u = url::parse(*text, &base)) out.emplace_back(static_cast<dom::NodeId>(node), *u);
  }
  return out;
}

}  // namespace

// The value `url( "a.png" ) no-repeat` gives `a.png`. An empty `url()` gives an empty string
// rather than none, while a missing closing bracket gives none.
std::optional<std::string> first_css_url(std::string_view value) {
  const size_t open = value.find("url(");
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = value.find(')', open + 4);
  if (close == std::string_view::npos) return std::nullopt;
  // The 4 is the length of "url(". White space must go before the quotes, because the stripping
  // looks only at the outermost characters.
  std::string_view text = base::trim_white_space(value.substr(open + 4, close - open - 4));
  text = strip_quotes(strip_quotes(text, '"'), '\'');
  return std::string(text);
}

std::vector<std::pair<dom::NodeId, url::Url>> collect_background_urls(const css::StyleTable& styles,
                                                                      const url::Url& base) {
  // The order is the priority: with "background-image: none" present, a URL in "background" is not
  // looked at.
  static constexpr std::string_view kProperties[] = {"background-image", "background"};
  return collect_urls(styles, base, kProperties);
}

std::vector<std::pair<dom::NodeId, url::Url>> collect_mask_urls(const css::StyleTable& styles, const url::Url& base) {
  // Standard names come before their prefixed forms within each pair, and both longhands before
  // the shorthands.
  static constexpr std::string_view kProperties[] = {"mask-image", "-webkit-mask-image", "mask", "-webkit-mask"};
  return collect_urls(styles, base, kProperties);
}

}  // namespace shot
