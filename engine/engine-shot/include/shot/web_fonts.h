#pragma once
// Web fonts: the @font-face rules of a page's style text become parsed faces,
// best first.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/font_face.h"
#include "paint/font_face.h"
#include "url/url.h"

namespace net {
struct CookieJar;
class HttpCache;
}  // namespace net

namespace shot {

class LoadByteBudget;

struct WebFontFace {
  std::string family;  // ASCII-lowercased
  std::vector<css::UnicodeRange> ranges;
  paint::FontFace face;
  uint16_t weight = 400;
  bool italic = false;
};

// Selection caps: weight and style combinations per family, range subsets per
// combination, rules in all.
inline constexpr size_t kMaxWebFontCombinations = 6;
inline constexpr size_t kMaxWebFontSubsets = 4;
inline constexpr size_t kMaxWebFontRules = 32;

// The rules that load, in load order: duplicates dropped, the combinations
// nearest regular and bold first, Latin-covering subsets first, within the caps.
std::vector<css::FontFaceRule> select_web_font_rules(std::vector<css::FontFaceRule> rules);

// The faces of the style text's @font-face rules, Latin-covering ones first;
// never fails (a source that cannot be fetched, converted or parsed is
// skipped). data: URLs always load; file: URLs only without network access;
// other URLs only with it.
std::vector<WebFontFace> load_web_fonts(std::string_view style_text, const std::optional<url::Url>& base,
                                        bool allow_network);

// A page load's network for its web fonts: its jar and cache, and whether
// local file: sources load (a page that is itself a local file).
struct WebFontNetwork {
  net::CookieJar& jar;
  net::HttpCache& cache;
  std::optional<std::string> referrer;
  bool local_files = false;
  std::shared_ptr<LoadByteBudget> budget;
};

// The same over the network: every source URL fetched through the load's
// jar and cache; file: sources only with `local_files`.
std::vector<WebFontFace> load_web_fonts(std::string_view style_text, const std::optional<url::Url>& base,
                                        WebFontNetwork& network);

}  // namespace shot
