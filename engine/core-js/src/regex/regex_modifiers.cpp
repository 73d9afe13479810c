// The flags of a modifier group, "(?ims-ims:...)" (ECMA-262 §22.2.1 and the
// early errors of §22.2.1.1: no letter twice, and not "-" alone).
#include "js/regex.h"
#include "regex_parser.h"

namespace js {

namespace {

uint8_t modifier_bit(char32_t c) {
  switch (c) {
    case 'i': return kModifierIgnoreCase;
    case 'm': return kModifierMultiline;
    case 's': return kModifierDotAll;
    default: return 0;
  }
}

}  // namespace

std::optional<std::string> regex_read_modifiers(std::u32string_view s, size_t& at, uint8_t& add, uint8_t& remove) {
  size_t k = at;
  add = remove = 0;
  bool dash = false;
  for (; k < s.size() && s[k] != ':'; ++k) {
    if (s[k] == '-' && !dash) {
      dash = true;
      continue;
    }
    const uint8_t bit = modifier_bit(s[k]);
    if (bit == 0) return "unsupported group modifier";
    if ((add | remove) & bit) return "repeated flag in group modifier";
    (dash ? remove : add) |= bit;
  }
  if (k >= s.size()) return "unclosed group modifier";
  if (dash && add == 0 && remove == 0) return "empty group modifier";
  at = k + 1;
  return std::nullopt;
}

}  // namespace js
