// Words: maximal runs of characters outside the Unicode White_Space set.
#include "base/unicode.h"
#include "base/utf8.h"
#include "diff/word_diff.h"

namespace diff {

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t pos = 0, start = std::string_view::npos;
  while (pos < text.size()) {
    const size_t at = pos;
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    // Ill-formed bytes decode as U+FFFD, which is not white space: they stay word bytes.
    const char32_t c = lead < 0x80 ? (++pos, char32_t{lead}) : base::utf8_next(text, pos);
    if (base::is_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace diff
