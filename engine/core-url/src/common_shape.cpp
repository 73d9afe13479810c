// The single-scan route for the common shape of request URLs. Each step is
// the state machine's for that shape (WHATWG URL §4.4: scheme, special
// authority, host, port, path, query and fragment states); anything the
// shape does not cover sends the input back to the state machine.
#include "common_shape.h"

#include "base/ascii.h"

namespace url {

namespace {

bool is_printable_ascii(char c) { return c > 0x20 && c < 0x7F; }

// The first position at or after `from` holding one of the bytes `a`, `b`, `c`, or npos.
size_t find_any_of(std::string_view s, char a, char b, char c, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] == a || s[i] == b || s[i] == c) return i;
  return std::string_view::npos;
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
  size_t label_start = 0;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '.') {
      const char c = host[i];
      if (!base::is_ascii_alnum(c) && c != '-') return false;
      continue;
    }
    const std::string_view label = host.substr(label_start, i - label_start);
    if (label.empty()) return false;
    if (label.size() >= 4 && base::equals_ignore_ascii_case(label.substr(0, 4), "xn--")) return false;
    if (i == host.size() && base::is_ascii_digit(label[0])) return false;
    label_start = i + 1;
  }
  out = base::to_ascii_lower(host);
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
  for (char c : input)
    if (!is_printable_ascii(c) || c == '\\') return false;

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
  const size_t authority_end = find_any_of(rest, '/', '?', '#');
  const std::string_view authority = rest.substr(0, authority_end);
  if (find_any_of(authority, '@', '[', '%') != std::string_view::npos) return false;
  const size_t port_colon = authority.find(':');
  std::string domain;
  if (!read_plain_domain(authority.substr(0, port_colon), domain)) return false;
  out.host = Host::domain(std::move(domain));
  out.port.reset();
  if (port_colon != std::string_view::npos) {
    std::string digits(authority.substr(port_colon + 1));
    if (!parse_port(out, digits)) return false;
  }
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);

  // Path: the segments between slashes, up to the query or fragment.
  const size_t path_end = find_any_of(rest, '?', '#', '#');
  std::string_view path = rest.substr(0, path_end);
  out.path = UrlPath{};
  if (!path.empty()) path.remove_prefix(1);  // the leading "/"
  size_t slashes = 0;
  for (char c : path) slashes += c == '/';
  out.path.segments.reserve(slashes + 1);
  while (true) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (is_dot_segment(segment)) return false;
    append_encoded(out.path.segments.emplace_back(), segment, path_set);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  rest = path_end == std::string_view::npos ? std::string_view() : rest.substr(path_end);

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
