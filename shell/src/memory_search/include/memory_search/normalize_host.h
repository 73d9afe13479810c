#pragma once
// The host key of a URL that memory search filters, groups and reports by.
#include <string>
#include <string_view>

namespace memory_search {

// The part after "://", before "#", "/" or "?", after the last "@", before
// ":", without leading "www." labels, ASCII letters lower-cased. Never refuses
// a text; the key may be empty.
std::string normalize_host(std::string_view url);

}  // namespace memory_search
