#pragma once
// Turns a user's search text into an FTS5 match text that no input can turn
// into FTS5 syntax.
#include <string>
#include <string_view>

namespace storage {

// The maximal runs of alphanumeric characters (Unicode Alphabetic or general
// category N), each lower-cased with full Unicode mapping and wrapped in double
// quotes, joined by single spaces. Ill-formed UTF-8 separates runs. A text
// without letters or digits gives the empty string.
std::string fts_query(std::string_view text);

}  // namespace storage
