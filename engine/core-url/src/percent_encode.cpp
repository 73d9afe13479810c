// Percent-encode sets and UTF-8 percent-encoding (WHATWG URL §1.3).
#include <array>

#include "base/utf8.h"
#include "url/url.h"

namespace url {

namespace {

// One bit per ASCII code point; everything above U+007E is in every set.
struct AsciiSet {
  // Indexed by code point; true means the character must be escaped. '%' is in none of the sets
  // below, so escapes already present in the text pass through unchanged.
  std::array<bool, 128> bits{};
  constexpr AsciiSet(const AsciiSet& base, std::string_view extra) : bits(base.bits) {
    // Characters in extra must be ASCII, since the array ends at index 127.
    for (char c : extra) bits[static_cast<unsigned char>(c)] = true;
  }
  constexpr AsciiSet() {
    for (int c = 0; c < 128; ++c) bits[c] = c <= 0x1F || c > 0x7E;
  }
  // The range test comes first so that bits is never indexed past its end.
  constexpr bool has(char32_t c) const { return c >= 128 || bits[c]; }
};

constexpr AsciiSet kC0;
// Not a subset of the query set: this one has '`' and lacks '#'.
constexpr AsciiSet kFragment(kC0, " \"<>`");
constexpr AsciiSet kQuery(kC0, " \"#<>");
constexpr AsciiSet kSpecialQuery(kQuery, "'");
constexpr AsciiSet kPath(kQuery, "?^`{}");
constexpr AsciiSet kUserinfo(kPath, "/:;=@[\\]|");

}  // namespace

bool in_c0_control_set(char32_t c) { return kC0.has(c); }
bool in_fragment_set(char32_t c) { return kFragment.has(c); }
bool in_query_set(char32_t c) { return kQuery.has(c); }
bool in_special_query_set(char32_t c) { return kSpecialQuery.has(c); }
bool in_path_set(char32_t c) { return kPath.has(c); }
bool in_userinfo_set(char32_t c) { return kUserinfo.has(c); }

void percent_encode_code_point(std::string& out, char32_t c, EncodeSet set) {
  if (!set(c)) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else base::utf8_append(out, c);
    return;
  }
  // UTF-8 needs at most four bytes per code point, and each becomes three characters, hence the 12
  // in text.
  char bytes[4];
  size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    n = 1;
  } else {
    std::string encoded = base::utf8_encode(c);
    n = encoded.size();
    for (size_t i = 0; i < n; ++i) bytes[i] = encoded[i];
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[12];
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so that a byte of 0x80 or more can't give a negative index into kHex. U+00E9 is
    // the bytes C3 A9 and comes out as "%C3%A9".
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    text[3 * i] = '%';
    text[3 * i + 1] = kHex[b >> 4];
    text[3 * i + 2] = kHex[b & 15];
  }
  out.append(text, 3 * n);
}

std::string percent_encode_code_point(char32_t c, EncodeSet set) {
  std::string out;
  percent_encode_code_point(out, c, set);
  return out;
}

}  // namespace url
