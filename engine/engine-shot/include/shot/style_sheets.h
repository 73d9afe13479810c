#pragma once
// A linked style sheet made self-contained before it joins the page's
// external CSS text: its url() references made absolute against the sheet,
// and its top-level @import rules replaced by the imported sheets' text,
// wrapped in the @layer, @supports and @media blocks the rules ask for.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace net {
struct CookieJar;
class HttpCache;
}  // namespace net

namespace shot {

// Imports are inlined to this many levels below the linked sheet.
inline constexpr uint8_t kImportDepth = 4;
// At most this many imports are taken up (fetched or tried) in the tree of
// one linked sheet; further @import rules are dropped.
inline constexpr size_t kMaxImportsPerSheet = 64;

// The body of one imported sheet, or none.
using ImportFetcher = std::function<std::optional<std::vector<uint8_t>>(const url::Url&)>;

// Every "url(" ... ")" whose value is relative made absolute against `base`;
// empty values, "#" fragments, "//" and the http:, https: and data: schemes
// stay as written (white space around the value dropped). The scan knows no
// CSS: "url(" in comments and strings is rewritten too.
std::string rewrite_css_urls(std::string_view text, const url::Url& base);

// The sheet text with each top-level "@import" statement replaced by the
// imported sheet's rewritten and inlined text. `seen` holds the absolute URLs
// taken up in this linked sheet's tree (each is fetched once); at depth 0
// the text comes back unchanged.
std::string inline_imports(std::string_view text, const url::Url& sheet_url, const ImportFetcher& fetch,
                           uint8_t depth, std::vector<std::string>& seen);
// The same with each import fetched through the load's jar and cache
// (data: URLs in place; file: URLs only for a local page).
std::string inline_imports(std::string_view text, const url::Url& sheet_url, net::CookieJar& jar,
                           net::HttpCache& cache, uint8_t depth, std::vector<std::string>& seen,
                           bool local_files = false);

// One fetched linked sheet as it joins the page: decoded as UTF-8 with
// replacements, its url() values rewritten, its imports inlined to depth 4.
std::string process_sheet(std::span<const uint8_t> body, const url::Url& sheet_url, const ImportFetcher& fetch);

}  // namespace shot
