// Unsigned numbers of HTTP fields (status codes, lengths, chunk sizes, max-age).
#include "lib/http_number.h"

#include "base/ascii.h"

namespace net {

std::optional<uint64_t> parse_http_unsigned(std::string_view text, unsigned radix, uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit;
    if (base::is_ascii_digit(c)) digit = static_cast<unsigned>(c - '0');
    else if (radix == 16 && base::is_ascii_hex(c)) digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    else return std::nullopt;
    // Tested before multiplying, so the next line cannot pass max. With max 65535 and 6553 read so
    // far, a digit 5 is accepted, while a 6 fails because (65535 - 6) / 10 is 6552.
    if (value > (max - digit) / radix) return std::nullopt;
    value = value * radix + digit;
  }
  return value;
}

}  // namespace net
