#pragma once
// Content alignment along one axis: the keyword from a longhand and its
// shorthand, and the offset and gap it gives to the items.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace layout {

// The trimmed longhand when not blank; else the shorthand's first word (its
// second when `second_word` is set and it has one); else "normal".
std::string alignment_keyword(std::optional<std::string_view> longhand, std::optional<std::string_view> shorthand,
                              bool second_word);

struct ContentAlignment {
  float offset = 0;  // before the first item
  float gap = 0;     // extra space between neighbours
};

// Distributes free space `free_space` among `count` items; negative free space is never distributed.
ContentAlignment parse_content_alignment(std::string_view keyword, float free_space, std::size_t count);

}  // namespace layout
