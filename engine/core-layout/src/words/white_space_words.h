#pragma once
// Words of a style value, cut at Unicode White_Space characters (the
// separators the flex, grid and table readers agree on).
#include <cstddef>
#include <string_view>
#include <vector>

namespace layout::words {

// Byte length of the White_Space character that starts at `pos`, 0 when the
// character there is not white space (or `pos` is at the end).
std::size_t white_space_len_at(std::string_view text, std::size_t pos);

// The non-empty runs between White_Space characters, in order.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace layout::words
