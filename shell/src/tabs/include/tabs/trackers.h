#pragma once
// The tracker list shared by the page's privacy script and the native request
// filter, and the native test of a URL against it. Depends on the standard
// library only: the web-process extension compiles it too.
#include <array>
#include <string_view>

namespace tabs {

inline constexpr size_t kTrackerCount = 104;

// Lower-case patterns: a host name, or a host name followed by a path (the
// pattern holds "/"). A host pattern matches the host and its sub-domains; a
// path pattern matches anywhere after the scheme.
extern const std::array<std::string_view, kTrackerCount> TRACKERS;

// The URL text lower-cased (ASCII only); the rest after the first "://"; the
// host part up to the first "/", "?" or "#", port and user information
// included. True when a host pattern equals the host or is a dot-separated
// suffix of it, or a path pattern occurs in the rest.
bool is_tracker_url(std::string_view url);

}  // namespace tabs
