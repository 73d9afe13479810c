#pragma once
// The page's URL parsed, kept for as long as its text stays the same: a page
// that starts loads in a loop would otherwise parse it again for each check
// of each load.
#include <optional>

#include "url/url.h"

namespace js {

// This thread's document URL, parsed (none when it does not parse). The
// reference stays valid; a later call after the URL changed changes what it
// holds.
const std::optional<url::Url>& parsed_page_url();
// Its origin's text, "null" for a URL without a tuple origin or none.
const std::string& parsed_page_origin();
// Whether `target` has the page's origin (never for a "null" one).
bool same_origin_as_page(const url::Url& target);

}  // namespace js
