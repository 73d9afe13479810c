#include "storage/fts_query.h"

#include "base/unicode.h"
#include "base/utf8.h"

namespace storage {

namespace {

void append_quoted_fts_word(std::string& out, std::string_view run) {
  if (!out.empty()) out += ' ';
  out += '"';
  out += base::to_lower_full(run);  // lower-casing a whole run gives a word-final sigma its final form
  out += '"';
}

}  // namespace

std::string fts_query(std::string_view text) {
  std::string out;
  size_t run_start = 0, pos = 0;
  bool in_run = false;
  while (pos < text.size()) {
    size_t at = pos;
    char32_t cp = base::utf8_next(text, pos);
    // utf8_next gives U+FFFD for ill-formed bytes, which is not alphanumeric.
    bool word = base::is_alphabetic(cp) || base::is_numeric(cp);
    if (word && !in_run) {
      run_start = at;
      in_run = true;
    } else if (!word && in_run) {
      append_quoted_fts_word(out, text.substr(run_start, at - run_start));
      in_run = false;
    }
  }
  if (in_run) append_quoted_fts_word(out, text.substr(run_start));
  return out;
}

}  // namespace storage
