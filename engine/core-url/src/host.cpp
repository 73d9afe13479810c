// Host parsing and serialisation (WHATWG URL §3.5 host parser, §3.6 host serializer).
#include "url/host.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "url/domain.h"
#include "url/url.h"

namespace url {

namespace {

// "%" is missing from this list, so an opaque host may carry escapes. is_forbidden_domain_byte
// adds it, because a domain has already been percent-decoded when it is tested.
bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_byte(unsigned char c) {
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Returns -1 for a non-digit. Setting bit 0x20 folds upper case onto lower: 'B' becomes 'b',
// giving 11.
int hex_digit(char c) {
  if (base::is_ascii_digit(c)) return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

std::optional<Host> fail(ParseError* why, ParseError e) {
  if (why) *why = e;
  return std::nullopt;
}

std::optional<Host> parse_opaque_host(std::string_view text, ParseError* why) {
  // Forbidden host code points are all ASCII, so a byte test suffices.
  for (unsigned char c : text)
    if (is_forbidden_host_byte(c)) return fail(why, ParseError::InvalidDomainCharacter);
  return Host::opaque(percent_encode_c0(text));
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. "%41" gives
    // 4 * 16 + 1 = 65, 'A'.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      // The loop's own ++i steps over the third character. Decoded output is never scanned again,
      // so "%2541" yields "%41".
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string percent_encode_c0(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) percent_encode_code_point(out, base::utf8_next(text, pos), in_c0_control_set);
  return out;
}

std::optional<Host> parse_host(std::string_view text, bool not_special) { return parse_host(text, not_special, nullptr); }

std::optional<Host> parse_host(std::string_view text, bool not_special, ParseError* why) {
  // Brackets are tested before not_special, so special and other schemes share one IPv6 path.
  if (!text.empty() && text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return fail(why, ParseError::InvalidIpv6Address);
    std::optional<std::array<uint16_t, 8>> pieces = parse_ipv6(text.substr(1, text.size() - 2));
    if (!pieces) return fail(why, ParseError::InvalidIpv6Address);
    return Host::address_v6(*pieces);
  }
  // Leaves before the empty test below: an empty host is accepted here but is an error for a
  // special scheme.
  if (not_special) return parse_opaque_host(text, why);
  if (text.empty()) return fail(why, ParseError::EmptyHost);

  // Only a text with "%" or ill-formed UTF-8 needs a decoded copy.
  std::string decoded;
  // Views either the caller's text or `decoded`, which therefore has to live until the mapping is
  // done.
  std::string_view domain = text;
  if (text.find('%') != std::string_view::npos) {
    decoded = percent_decode(text);
    domain = decoded;
  }
  if (!base::utf8_valid(domain)) {
    // `domain` may already view `decoded`; the repaired string is complete before the assignment
    // replaces what it views.
    decoded = base::utf8_lossy(domain);
    domain = decoded;
  }
  std::optional<std::string> ascii = domain_to_ascii(domain);
  if (!ascii || ascii->empty()) return fail(why, ParseError::IdnaError);
  // Tested after mapping, since mapping can produce delimiters: U+FF0F becomes 0xFF0F - 0xFEE0 =
  // 0x2F, "/".
  for (unsigned char c : *ascii)
    if (is_forbidden_domain_byte(c)) return fail(why, ParseError::InvalidDomainCharacter);
  // Also works on the mapped text, so full-width digits are recognised as an IPv4 address.
  if (ends_in_a_number(*ascii)) {
    std::optional<uint32_t> address = parse_ipv4(*ascii);
    if (!address) return fail(why, ParseError::InvalidIpv4Address);
    return Host::address_v4(*address);
  }
  return Host::domain(std::move(*ascii));
}

std::string Host::serialize() const {
  switch (kind) {
    case Kind::Domain:
    case Kind::Opaque:
      return text;
    case Kind::Empty:
      return {};
    case Kind::Ipv4: {
      // WHATWG URL §3.6 IPv4 serializer: four decimal bytes joined by ".",
      // at most 15 characters, written in place.
      char out[15];
      size_t n = 0;
      for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned byte = (ipv4 >> shift) & 255;
        if (byte >= 100) out[n++] = static_cast<char>('0' + byte / 100);
        // Compares the whole byte, not the tens digit, so an inner zero is kept: 205 writes '2',
        // '0', '5', while 7 writes only '7'.
        if (byte >= 10) out[n++] = static_cast<char>('0' + byte / 10 % 10);
        out[n++] = static_cast<char>('0' + byte % 10);
        if (shift > 0) out[n++] = '.';
      }
      return std::string(out, n);
    }
    case Kind::Ipv6:
      return serialize_ipv6(ipv6);
  }
  return {};
}

}  // namespace url
