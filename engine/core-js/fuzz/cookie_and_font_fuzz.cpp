// Feeds arbitrary bytes to the document.cookie grammar, the cookie date
// parser, and the font and "!important" routines of the style bindings:
// nothing crashes, a kept cookie's name and value fit the limit and hold
// no control character, and a font shorthand's serialisation is a fixed
// point of its own parse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dom/css_value_routines.h"
#include "dom/document_cookie.h"
#include "js/canvas2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (std::optional<js::ParsedCookie> cookie = js::parse_cookie_assignment(input, "/a/b", 1767225600)) {
    if (cookie->name.size() + cookie->value.size() > js::kMaxCookiePairBytes) __builtin_trap();
    for (char c : cookie->name + cookie->value)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) __builtin_trap();
  }
  (void)js::parse_cookie_date(input);
  const js::ImportantSplit split = js::split_important(input);
  if (split.value.size() > input.size()) __builtin_trap();
  if (auto longhands = js::font_longhands(input)) {
    const std::string once = js::serialize_font_shorthand(*longhands);
    auto again = js::font_longhands(once);
    if (!again || js::serialize_font_shorthand(*again) != once) __builtin_trap();
  }
  (void)js::parse_font_shorthand(input);
  return 0;
}
