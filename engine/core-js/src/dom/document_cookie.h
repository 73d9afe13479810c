#pragma once
// document.cookie assignment: one cookie text sets, replaces or deletes one
// entry of the page's cookie list (RFC 6265bis §5.6, the parts a script-side
// list without a jar needs: the pair, Expires, Max-Age and Path).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "js/document_state.h"

namespace js {

// RFC 6265bis §5.1.1 "cookie-date": seconds since 1970-01-01 00:00:00 UTC,
// or none when a part is missing or out of range (a malformed date).
std::optional<int64_t> parse_cookie_date(std::string_view text);

// Limits of RFC 6265bis §5.6 and the list's size: a longer name and value
// make the text ignored, a longer attribute value makes the attribute
// ignored, and an append past the count drops the oldest entry.
inline constexpr size_t kMaxCookiePairBytes = 4096;
inline constexpr size_t kMaxCookieAttributeBytes = 1024;
inline constexpr size_t kMaxDocumentCookies = 180;

// What a cookie text asks of the list at time `now` (seconds since 1970)
// for a document at `document_path`; none when the text is ignored. An
// expiry in the past (Max-Age 0 or negative wins over Expires) removes.
std::optional<ParsedCookie> parse_cookie_assignment(std::string_view text, std::string_view document_path, int64_t now);

// The cookie setter: parses the text against the document URL and the
// clock and updates the list; documents whose URL is not http or https
// keep no cookies (HTML §3.1.3 "cookie-averse").
void parse_document_cookie(std::string_view text);

}  // namespace js
