#pragma once
// The content blocker's filter lists downloaded again, one line per list.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shot/filter_lists.h"

namespace shields {

// "NAME: N KB" (bytes / 1024, rounded down) or "NAME: ERROR".
std::string refresh_line(const shot::FilterListRefresh& outcome);

// Refreshes the subscribed lists into the cache (`dir`, else the cache
// directory) and answers the lines as a JSON array of strings. The lists'
// own requests bypass the filter rules; page loads stay filtered meanwhile.
std::string shields_refresh(const std::optional<std::filesystem::path>& dir = std::nullopt);

}  // namespace shields
