#include "input_stream.h"

#include "base/utf8.h"

namespace html {

std::u32string decode_input_stream(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());  // never more characters than bytes
  size_t pos = 0;
  const size_t n = text.size();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (pos < n) {
    unsigned char b = bytes[pos];
    if (b >= 0x80) {
      out.push_back(base::utf8_next(text, pos));
    } else if (b == '\r') {
      out.push_back('\n');
      ++pos;
      if (pos < n && bytes[pos] == '\n') ++pos;
    } else {
      out.push_back(b);
      ++pos;
    }
  }
  return out;
}

}  // namespace html
