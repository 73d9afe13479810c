#pragma once
// The input stream of the tokenizer (HTML §13.2.3.5): UTF-8 decoded once into
// scalar values, with CR LF and lone CR normalised to LF.
#include <string>
#include <string_view>

namespace html {

// The end of the input, read as a character that no state consumes.
inline constexpr char32_t kEof = 0xFFFFFFFF;

std::u32string decode_input_stream(std::string_view text);

}  // namespace html
