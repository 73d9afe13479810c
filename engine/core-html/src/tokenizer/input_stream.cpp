#include "input_stream.h"

#include "base/utf8.h"

namespace html {

std::u32string decode_input_stream(std::string_view text) {
  std::u32string out;
  // Never more characters than bytes.
  out.resize_and_overwrite(text.size(), [&](char32_t* begin, size_t) {
  char32_t* dst = begin;
  size_t pos = 0;
  const size_t n = text.size();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (pos < n) {
    unsigned char b = bytes[pos];
    if (b >= 0x80) {
      *dst++ = base::utf8_next(text, pos);
    } else if (b == '\r') {
      *dst++ = '\n';
      ++pos;
      if (pos < n && bytes[pos] == '\n') ++pos;
    } else {
      *dst++ = b;
      ++pos;
    }
  }
  return static_cast<size_t>(dst - begin);
  });
  return out;
}

}  // namespace html
