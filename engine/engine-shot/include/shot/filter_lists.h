#pragma once
// Content blocking set up for the engine: the network rule engine and the
// element-hiding rules built once per process from the built-in lists and
// the cached subscriptions, the subscriptions refreshed into the cache on
// request, and the hiding sheet of each loaded page.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "net/shields.h"

namespace shot {

// One subscribed list: the cache file it is kept in and where it comes from.
struct FilterSubscription {
  std::string file_name;
  std::string url;
};

// The subscriptions: OMBRIX_FILTER_SOURCES when set ("NAME=URL" pairs
// separated by commas or white space; a NAME must be a plain ".txt" file
// name, other pairs are skipped), else the EasyList and EasyPrivacy lists.
std::vector<FilterSubscription> filter_subscriptions();

// One subscription's refresh: its file name (or the cache directory for a
// directory that cannot be made), the error, and the bytes written.
struct FilterListRefresh {
  std::string name;
  std::optional<std::string> error;
  uint64_t bytes = 0;
};

struct FilterRuleCounts {
  uint64_t network_rules = 0;
  uint64_t skipped_lines = 0;
  uint64_t hiding_rules = 0;
  uint64_t lists = 0;
};

// The cache directory: OMBRIX_FILTERS when set, else ombrix/filters under
// $XDG_DATA_HOME (an absolute path) or ~/.local/share; none without either.
std::optional<std::filesystem::path> filter_cache_dir();
// The directory's ".txt" files (extension case-sensitive), sorted by path.
std::vector<std::filesystem::path> cached_list_paths(const std::filesystem::path& dir);

// Builds the process's content blocker once: false (nothing built) while
// OMBRIX_NO_SHIELDS is set (read on every call), true otherwise. Later calls
// return true at once.
bool load_filter_lists();
// Builds from the built-in lists and the lists cached in `dir` and installs
// the network engine; the counts (OMBRIX_SHIELDS_DEBUG prints them). The
// hiding rules are stored only by the first build of the process.
FilterRuleCounts build_filter_lists(const std::optional<std::filesystem::path>& dir);
// The counts of the stored build; zeros before it.
FilterRuleCounts filter_rule_counts();

// Downloads every subscription into the cache directory (`dir`, else the
// cache directory; nothing without one): each is written to NAME.part and
// renamed over NAME, so a failed download keeps the older copy. The
// downloads skip the filter rules on this thread only; other requests of
// the process stay blocked meanwhile.
std::vector<FilterListRefresh> refresh_filter_lists(const std::optional<std::filesystem::path>& dir = std::nullopt);

// Installs the page's element-hiding sheet for the cascade of this thread
// (also when empty, replacing the previous page's); nothing before a build.
void apply_cosmetic_filters(const dom::Document& doc, std::string_view page_host);

net::ShieldsCounts shields_counts();
std::vector<net::BlockedRequest> shields_recent_blocks();

}  // namespace shot
