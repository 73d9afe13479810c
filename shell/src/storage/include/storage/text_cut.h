#pragma once
// Cuts of stored texts, counted in Unicode scalar values.
#include <cstddef>
#include <string_view>

namespace storage {

// The first `characters` scalar values of the UTF-8 text, never splitting a
// sequence.
std::string_view cut_characters(std::string_view text, size_t characters);

}  // namespace storage
