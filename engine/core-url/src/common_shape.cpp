// The single-scan route for the common shape of request URLs. Each step is
// the state machine's for that shape (WHATWG URL §4.4: scheme, special
// authority, host, port, path, query and fragment states); anything the
// shape does not cover sends the input back to the state machine.
#include "common_shape.h"

#include <emmintrin.h>

#include "base/ascii.h"

namespace url {

namespace {

bool is_printable_ascii(char c) { return c > 0x20 && c < 0x7F; }

// Whether every byte is printable ASCII other than the backslash, sixteen
// bytes a step.
bool is_printable_without_backslash(std::string_view s) {
  size_t i = 0;
  const __m128i space = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F), backslash = _mm_set1_epi8('\\');
  for (; i + 16 <= s.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    // Signed: bytes from 0x80 up compare below the space.
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, backslash));
    if (_mm_movemask_epi8(_mm_andnot_si128(bad, _mm_cmpgt_epi8(v, space))) != 0xFFFF) return false;
  }
  for (; i < s.size(); ++i)
    if (!is_printable_ascii(s[i]) || s[i] == '\\') return false;
  return true;
}

// Which printable ASCII bytes an encode set holds, looked up without a call per byte.
struct PrintableSet {
  bool holds[128] = {};
  explicit PrintableSet(EncodeSet set) {
    for (char32_t c = 0x21; c < 0x7F; ++c) holds[c] = set(c);
  }
};

// Appends the printable ASCII `text`, each byte of `set` as "%XX".
void append_encoded(std::string& out, std::string_view text, const PrintableSet& set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.reserve(out.size() + text.size());
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!set.holds[c]) continue;
    out.append(text.substr(run, i - run));
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
    run = i + 1;
  }
  out.append(text.substr(run));
}

// A domain that domain-to-ASCII maps to its lower-case self: labels of
// letters, digits and hyphens, none empty, none an A-label, and a last label
// that cannot be a number (so the host is not an IPv4 address).
bool read_plain_domain(std::string_view host, std::string& out) {
  if (host.empty()) return false;
  out.resize(host.size());
  size_t label_start = 0;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '.') {
      const char c = host[i];
      if (!base::is_ascii_alnum(c) && c != '-') return false;
      out[i] = base::ascii_lower(c);
      continue;
    }
    if (i < host.size()) out[i] = '.';
    const std::string_view label = std::string_view(out).substr(label_start, i - label_start);
    if (label.empty()) return false;
    if (label.size() >= 4 && label.substr(0, 4) == "xn--") return false;
    if (i == host.size() && base::is_ascii_digit(label[0])) return false;
    label_start = i + 1;
  }
  return true;
}

bool is_dot_segment(std::string_view s) {
  if (s.size() > 6) return false;
  return s == "." || s == ".." || base::equals_ignore_ascii_case(s, "%2e") ||
         base::equals_ignore_ascii_case(s, ".%2e") || base::equals_ignore_ascii_case(s, "%2e.") ||
         base::equals_ignore_ascii_case(s, "%2e%2e");
}

}  // namespace

bool parse_common_shape(std::string_view input, Url& out) {
  static const PrintableSet path_set(in_path_set), query_set(in_special_query_set), fragment_set(in_fragment_set);
  // Printable ASCII throughout: nothing to trim, strip or decode.
  if (!is_printable_without_backslash(input)) return false;

  // Scheme, then "//" and an authority that does not start with more slashes.
  const size_t colon = input.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 5) return false;
  out.scheme = base::to_ascii_lower(input.substr(0, colon));
  const std::string_view scheme = out.scheme;
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" && scheme != "ftp") return false;
  std::string_view rest = input.substr(colon + 1);
  if (rest.size() < 3 || rest[0] != '/' || rest[1] != '/' || rest[2] == '/') return false;
  rest.remove_prefix(2);

  // Authority: host and optional port, up to the path, query or fragment.
  // Only letters, digits, "-", "." and one ":" followed by digits; anything
  // else (userinfo, an IPv6 address, percent-encoding) goes to the state machine.
  size_t authority_end = 0, port_colon = std::string_view::npos;
  for (; authority_end < rest.size(); ++authority_end) {
    const char c = rest[authority_end];
    if (c == '/' || c == '?' || c == '#') break;
    if (c == ':' && port_colon == std::string_view::npos) port_colon = authority_end;
    else if (!base::is_ascii_alnum(c) && c != '-' && c != '.') return false;
  }
  const std::string_view authority = rest.substr(0, authority_end);
  if (!read_plain_domain(authority.substr(0, port_colon), out.host.emplace().text)) return false;
  out.host->kind = Host::Kind::Domain;
  out.port.reset();
  if (port_colon != std::string_view::npos) {
    std::string digits(authority.substr(port_colon + 1));
    if (!parse_port(out, digits)) return false;
  }
  rest = rest.substr(authority_end);

  // Path: the segments between slashes, up to the query or fragment; a
  // segment with nothing to encode is copied whole.
  size_t path_end = 0, slashes = 0;
  for (; path_end < rest.size() && rest[path_end] != '?' && rest[path_end] != '#'; ++path_end)
    slashes += rest[path_end] == '/';
  std::string_view path = rest.substr(0, path_end);
  out.path = UrlPath{};
  if (!path.empty()) path.remove_prefix(1), --slashes;  // the leading "/"
  out.path.segments.reserve(slashes + 1);
  for (size_t start = 0;;) {
    size_t end = start;
    bool plain = true;
    for (; end < path.size() && path[end] != '/'; ++end) plain &= !path_set.holds[static_cast<unsigned char>(path[end])];
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && (segment[0] == '.' || segment[0] == '%') && is_dot_segment(segment)) return false;
    if (plain) out.path.segments.emplace_back(segment);
    else append_encoded(out.path.segments.emplace_back(), segment, path_set);
    if (end == path.size()) break;
    start = end + 1;
  }
  rest.remove_prefix(path_end);

  out.query.reset();
  out.fragment.reset();
  if (!rest.empty() && rest[0] == '?') {
    const size_t hash = rest.find('#');
    append_encoded(out.query.emplace(), rest.substr(1, hash == std::string_view::npos ? hash : hash - 1),
                   query_set);
    rest = hash == std::string_view::npos ? std::string_view() : rest.substr(hash);
  }
  if (!rest.empty()) append_encoded(out.fragment.emplace(), rest.substr(1), fragment_set);
  return true;
}

}  // namespace url
