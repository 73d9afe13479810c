/*
 * Reduces marked-up text to a one-line excerpt: tags go first, then white space collapses while
 * characters, not bytes, are counted up to the limit.
 */
#include "news/plain_text_excerpt.h"

#include "base/unicode.h"
#include "base/utf8.h"

namespace news {

namespace {

constexpr size_t kExcerptCharacters = 280;

std::string strip_markup(std::string_view text) {
  std::string out;
  bool in_tag = false;
  for (char c : text) {
    if (in_tag) {
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      in_tag = true;
    } else if (c != '>') {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string plain_text_excerpt(std::string_view text) {
  const std::string plain = strip_markup(text);
  std::string out;
  size_t characters = 0, pos = 0;
  bool pending_space = false;
  while (pos < plain.size() && characters < kExcerptCharacters) {
    const size_t at = pos;
    const char32_t cp = base::utf8_next(plain, pos);
    if (base::is_white_space(cp)) {
      // Written only once a visible character follows, so white space at either end of the text
      // disappears.
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) {
      out += ' ';
      pending_space = false;
      // The joining space counts too and may itself be the last character.
      if (++characters == kExcerptCharacters) break;
    }
    out.append(plain, at, pos - at);
    ++characters;
  }
  return out;
}

}  // namespace news
