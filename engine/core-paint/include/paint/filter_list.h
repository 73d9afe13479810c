#pragma once
// The filter functions of a "filter" or "backdrop-filter" value.
#include <string_view>
#include <vector>

#include "paint/display_item.h"

namespace paint {

// The operations in text order. Unknown functions and stray text are
// skipped, unreadable arguments take defaults (1 for amounts, 0 for radii and
// angles, black at alpha 128 for a shadow colour); an unclosed function ends
// the list.
std::vector<FilterOp> parse_filter_list(std::string_view text);

}  // namespace paint
