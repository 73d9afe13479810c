/*
 * Cuts text to a number of UTF-8 characters, returning a view into the caller's text.
 */
#include "storage/text_cut.h"

#include "base/utf8.h"

namespace storage {

std::string_view cut_characters(std::string_view text, size_t characters) {
  size_t pos = 0;
  for (size_t count = 0; count < characters && pos < text.size(); ++count) base::utf8_next(text, pos);
  return text.substr(0, pos);
}

}  // namespace storage
