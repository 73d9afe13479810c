#pragma once
// The short plain-text summary of a feed item.
#include <string>
#include <string_view>

namespace news {

// Markup runs from "<" to the next ">" removed (a stray ">" too, an unclosed
// "<" drops the rest), white-space runs joined by single spaces, ends trimmed,
// then the first 280 Unicode scalar values.
std::string plain_text_excerpt(std::string_view text);

}  // namespace news
