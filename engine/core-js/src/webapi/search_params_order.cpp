// The order URLSearchParams.sort puts its pairs in (WHATWG URL §6.2 sort():
// by name, comparing UTF-16 code units, stably). Names are kept as UTF-8
// (WTF-8) text, whose byte order is code point order: the two orders differ
// where a character beyond U+FFFF (a surrogate pair, 0xD800.. in UTF-16)
// meets one of U+E000..U+FFFF, so the texts are compared unit by unit from
// the character where they first differ.
#include <algorithm>

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/page_location.h"

namespace js {

namespace {

bool is_continuation_byte(std::string_view text, size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The UTF-16 code units of a text from a character boundary on; ill-formed
// bytes read as U+FFFD, as the decoder reads them everywhere else.
class CodeUnitReader {
 public:
  CodeUnitReader(std::string_view text, size_t from) : text_(text), pos_(from) {}

  bool next(char16_t& unit) {
    if (trail_) {
      unit = trail_;
      trail_ = 0;
      return true;
    }
    if (pos_ >= text_.size()) return false;
    const char32_t cp = base::utf8_next(text_, pos_);
    if (cp < 0x10000) {
      unit = static_cast<char16_t>(cp);
      return true;
    }
    unit = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    trail_ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_;
  char16_t trail_ = 0;
};

}  // namespace

bool search_params_key_less(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
  // Back to a byte that starts a character in both texts: the decoder never
  // takes a byte outside 0x80..0xBF as part of an earlier character, so from
  // there on both read alike up to the first difference.
  while (at > 0 && (is_continuation_byte(a, at) || is_continuation_byte(b, at))) --at;
  CodeUnitReader left(a, at), right(b, at);
  for (;;) {
    char16_t x = 0, y = 0;
    const bool has_x = left.next(x), has_y = right.next(y);
    if (!has_x || !has_y) return !has_x && has_y;
    if (x != y) return x < y;
  }
}

std::string search_params_sort_key(const Value& pair) {
  if (!pair.is_array()) return "undefined";
  return get_index(pair, Value::number(0)).to_string();
}

bool search_params_less(const Value& a, const Value& b) {
  return search_params_key_less(search_params_sort_key(a), search_params_sort_key(b));
}

bool pair_key_less(const Value& a, const Value& b) { return search_params_less(a, b); }

bool compare_entry_keys(const Value& left, const Value& right) { return search_params_less(left, right); }

}  // namespace js
