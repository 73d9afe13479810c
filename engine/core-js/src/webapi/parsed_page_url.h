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

}  // namespace js
