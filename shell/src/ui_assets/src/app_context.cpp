/*
 * Parses the fixed version text and gathers the configuration, the default icon and the asset set
 * into one context. The context holds views of constants and tables with static storage, so
 * copying it copies no file or pixel data.
 */
#include "ui_assets/app_context.h"

#include <charconv>

#include "base/invariant.h"
#include "url/url.h"
#include "window_icon_pixels.h"

namespace ui_assets {

namespace {

// One decimal component: digits only, no leading zero unless it is "0".
bool read_version_component(std::string_view text, uint32_t& out) {
  // Refuses "" and "01" but takes "0".
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be consumed: "1a" stops at the "a", and a number beyond 32 bits sets ec.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  size_t a = text.find('.');
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = text.find('.', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  if (!read_version_component(text.substr(0, a), v.major) ||
      !read_version_component(text.substr(a + 1, b - a - 1), v.minor) ||
      !read_version_component(text.substr(b + 1), v.patch))
    return std::nullopt;
  return v;
}

AppContext build_app_context(ChromeAssets assets) {
  auto version = parse_semantic_version(kVersion);
  // This check must come before *version is read below.
  base::check(version.has_value(), "the configured version is not a semantic version");
  base::check(url::parse(kDevelopmentUrl).has_value(), "the configured development URL does not parse");
  return AppContext{
      .identifier = kAppIdentifier,
      .content_security_policy = kContentSecurityPolicy,
      .development_url = kDevelopmentUrl,
      .package = PackageInfo{kProductName, *version, kDescription, kPackageName, kAuthors},
      .default_window_icon = std::span<const uint8_t>(detail::kDefaultWindowIconPixels),
      .assets = assets,
  };
}

}  // namespace ui_assets
