/*
 * Measures white space at a byte position and cuts text into words by stepping over whole UTF-8
 * characters; the words are views into the caller's text, which must outlive them.
 */
#include "words/white_space_words.h"

#include "base/unicode.h"
#include "base/utf8.h"

namespace layout::words {

std::size_t white_space_len_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    return (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) ? 1 : 0;
  }
  // utf8_next moves next past the character, so next - pos is its length in bytes, 3 for U+2003.
  std::size_t next = pos;
  char32_t cp = base::utf8_next(text, next);
  return base::is_white_space(cp) ? next - pos : 0;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  // npos means that no word is open, so a run of separators adds no empty words.
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    std::size_t ws = white_space_len_at(text, pos);
    if (ws > 0) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, pos - start));
      start = std::string_view::npos;
      pos += ws;
      continue;
    }
    if (start == std::string_view::npos) start = pos;
    std::size_t next = pos;
    base::utf8_next(text, next);
    pos = next;
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

}  // namespace layout::words
