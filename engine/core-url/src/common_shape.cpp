// The single-scan route for the common shape of request URLs. Each step is
// the state machine's for that shape (WHATWG URL §4.4: scheme, special
// authority, host, port, path, query and fragment states); anything the
// shape does not cover sends the input back to the state machine.
#include "common_shape.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/ascii.h"

namespace url {

namespace {

// Whether every byte is printable ASCII other than the backslash, sixteen
// bytes a step.
bool is_printable_without_backslash(std::string_view s) {
  const __m128i space = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F), backslash = _mm_set1_epi8('\\');
  const auto printable = [&](__m128i v) {
    // Signed: bytes from 0x80 up compare below the space.
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, backslash));
    return _mm_movemask_epi8(_mm_andnot_si128(bad, _mm_cmpgt_epi8(v, space))) == 0xFFFF;
  };
  size_t i = 0;
  for (; i + 16 <= s.size(); i += 16)
    if (!printable(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i)))) return false;
  if (i == s.size()) return true;
  // The tail is padded with a printable byte.
  alignas(16) char tail[16];
  std::memset(tail, 'a', sizeof tail);
  std::memcpy(tail, s.data() + i, s.size() - i);
  return printable(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
}

// Where the "/" bytes of a path are, found by the scan that finds its end;
// past kMax of them only the count is kept.
struct SlashList {
  static constexpr size_t kMax = 32;
  uint16_t at[kMax];
  size_t count = 0;

  void add(size_t offset) {
    if (count < kMax) at[count] = static_cast<uint16_t>(offset);
    ++count;
  }
  bool complete() const { return count <= kMax; }
};

// Which printable ASCII bytes a set holds, looked up without a call per byte
// and searched for sixteen input bytes a step.
class PrintableSet {
 public:
  explicit PrintableSet(bool (*holds)(char32_t)) {
    for (char32_t c = 0x21; c < 0x7F; ++c) {
      if (!(holds_[c] = holds(c))) continue;
      if (count_ < 16) members_[count_] = _mm_set1_epi8(static_cast<char>(c));
      ++count_;
    }
  }

  bool holds(unsigned char c) const { return c < 128 && holds_[c]; }

  // The offset of the first byte of the set in `s`, or s.size(); with
  // `slashes`, also lists the "/" bytes before it (inputs here are shorter
  // than 64 KiB when a list is asked for).
  size_t find(std::string_view s, SlashList* slashes = nullptr) const {
    if (count_ > 16) return find_bytewise(s, slashes);
    size_t i = 0;
    for (; i + 16 <= s.size(); i += 16)
      if (const size_t at = find_in_block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i)), i, slashes);
          at < 16)
        return i + at;
    if (i == s.size()) return i;
    // The tail is padded with zero bytes, which the set never holds.
    alignas(16) char tail[16] = {};
    std::memcpy(tail, s.data() + i, s.size() - i);
    const size_t at = find_in_block(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)), i, slashes);
    return at < 16 ? i + at : s.size();
  }

 private:
  size_t find_in_block(__m128i v, size_t offset, SlashList* slashes) const {
    __m128i hits = _mm_setzero_si128();
    for (int k = 0; k < count_; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, members_[k]));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    const size_t at = mask ? static_cast<size_t>(__builtin_ctz(mask)) : 16;
    if (slashes) {
      const unsigned slash = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('/'))));
      for (unsigned m = at < 16 ? slash & ((1u << at) - 1) : slash; m; m &= m - 1)
        slashes->add(offset + static_cast<size_t>(__builtin_ctz(m)));
    }
    return at;
  }

  size_t find_bytewise(std::string_view s, SlashList* slashes) const {
    size_t i = 0;
    for (; i < s.size() && !holds(static_cast<unsigned char>(s[i])); ++i)
      if (slashes && s[i] == '/') slashes->add(i);
    return i;
  }

  bool holds_[128] = {};
  __m128i members_[16];
  int count_ = 0;
};

// Appends the printable ASCII `text` from its first byte of `set` on, each
// byte of `set` as "%XX".
void append_encoded_from(std::string& out, std::string_view text, size_t first, const PrintableSet& set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.reserve(out.size() + text.size() + 8);
  size_t run = 0;
  for (size_t i = first; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!set.holds(c)) continue;
    out.append(text.substr(run, i - run));
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
    run = i + 1;
  }
  out.append(text.substr(run));
}

// Sets `out` to the printable ASCII `text` with each byte of `set` as "%XX".
void assign_encoded(std::string& out, std::string_view text, const PrintableSet& set) {
  if (const size_t first = set.find(text); first < text.size()) {
    out.clear();
    append_encoded_from(out, text, first, set);
  } else {
    out.assign(text);
  }
}

void assign_encoded(std::optional<std::string>& out, std::string_view text, const PrintableSet& set) {
  if (const size_t first = set.find(text); first < text.size()) append_encoded_from(out.emplace(), text, first, set);
  else out.emplace(text);
}

// A domain that domain-to-ASCII maps to its lower-case self, or an IPv4
// address written that way: labels of letters, digits and hyphens, none
// empty, none an A-label.
bool read_plain_domain(std::string_view host, std::optional<Host>& out) {
  if (host.empty()) return false;
  std::string domain(host);
  char* const text = domain.data();
  const size_t size = domain.size();
  size_t label_start = 0;
  for (size_t i = 0; i < size; i += 16) {
    // Sixteen bytes a step: lowered in place, checked to be letters, digits,
    // "-" or "."; the dots end labels.
    const size_t count = std::min<size_t>(16, size - i);
    alignas(16) char block[16] = {};
    if (count < 16) std::memcpy(block, text + i, count);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(count < 16 ? block : text + i));
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    const __m128i lower = _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i dot = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
    const __m128i allowed =
        _mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(dot, _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
    const unsigned real = (1u << count) - 1;
    if ((static_cast<unsigned>(_mm_movemask_epi8(allowed)) & real) != real) return false;
    if (count == 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + i), lower);
    } else {
      _mm_store_si128(reinterpret_cast<__m128i*>(block), lower);
      std::memcpy(text + i, block, count);
    }
    for (unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(dot)) & real; dots; dots &= dots - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(dots));
      const std::string_view label(text + label_start, at - label_start);
      if (label.empty() || label.starts_with("xn--")) return false;
      label_start = at + 1;
    }
  }
  const std::string_view last(text + label_start, size - label_start);
  if (last.empty() || last.starts_with("xn--")) return false;
  if (ends_in_a_number(domain)) {
    // WHATWG URL §3.5 host parsing: then it is an IPv4 address or nothing.
    const std::optional<uint32_t> address = parse_ipv4(domain);
    if (!address) return false;
    out.emplace(Host::address_v4(*address));
    return true;
  }
  out.emplace(Host::domain(std::move(domain)));
  return true;
}

}  // namespace

bool parse_common_shape(std::string_view input, Url& out) {
  static const PrintableSet path_set(in_path_set), query_set(in_special_query_set), fragment_set(in_fragment_set);
  static const PrintableSet authority_end_set([](char32_t c) { return c == '/' || c == '?' || c == '#'; });
  static const PrintableSet path_end_set([](char32_t c) { return c == '?' || c == '#'; });
  // Printable ASCII throughout: nothing to trim, strip or decode.
  if (!is_printable_without_backslash(input)) return false;

  // Scheme, then "//" and an authority that does not start with more slashes.
  const size_t colon = input.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 5) return false;
  char lowered[5];
  for (size_t i = 0; i < colon; ++i) lowered[i] = base::ascii_lower(input[i]);
  const std::string_view scheme(lowered, colon);
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" && scheme != "ftp") return false;
  out.scheme = std::string(scheme);  // within the short-string buffer, without a call
  std::string_view rest = input.substr(colon + 1);
  if (rest.size() < 3 || rest[0] != '/' || rest[1] != '/' || rest[2] == '/') return false;
  rest.remove_prefix(2);

  // Authority: host and optional port, up to the path, query or fragment.
  // Only a plain domain and one ":" followed by digits; anything else
  // (userinfo, an IPv6 address, percent-encoding) goes to the state machine.
  const size_t authority_end = authority_end_set.find(rest);
  const std::string_view authority = rest.substr(0, authority_end);
  const size_t port_colon = authority.find(':');
  if (!read_plain_domain(authority.substr(0, port_colon), out.host)) return false;
  out.port.reset();
  if (port_colon != std::string_view::npos) {
    std::string digits(authority.substr(port_colon + 1));
    if (!parse_port(out, digits)) return false;
  }
  rest = rest.substr(authority_end);

  // Path: the segments between slashes, up to the query or fragment; when
  // nothing in the path is to be encoded, each segment is copied whole.
  // The path set holds "?" and "#", so one scan usually finds both where the
  // path ends and that nothing before it is to be encoded.
  SlashList slashes;
  size_t path_end = rest.size() < 65536 ? path_set.find(rest, &slashes) : 0;
  const bool plain = rest.size() < 65536 &&
                     (path_end == rest.size() || rest[path_end] == '?' || rest[path_end] == '#');
  if (!plain) slashes = SlashList{}, path_end = path_end_set.find(rest);
  std::string_view path = rest.substr(0, path_end);
  out.path = UrlPath{};
  // The path starts with its "/", which opens no segment; each further "/"
  // ends one.
  if (!path.empty()) path.remove_prefix(1);
  const bool listed = plain && slashes.complete();
  out.path.segments.reserve(listed ? std::max<size_t>(slashes.count, 1) : 4);
  for (size_t start = 0, next_slash = 1;;) {
    size_t end;
    if (listed) {
      end = next_slash < slashes.count ? slashes.at[next_slash++] - 1 : path.size();
    } else {
      const void* slash = std::memchr(path.data() + start, '/', path.size() - start);
      end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - path.data()) : path.size();
    }
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (!segment.empty() && (segment[0] == '.' || segment[0] == '%') &&
        (is_single_dot(segment) || is_double_dot(segment))) {
      // WHATWG URL §4.4 path state: ".." drops the segment before it, and
      // either one at the end leaves an empty last segment.
      if (is_double_dot(segment) && !out.path.segments.empty()) out.path.segments.pop_back();
      if (last) out.path.segments.emplace_back();
    } else if (plain) out.path.segments.emplace_back(segment);
    else assign_encoded(out.path.segments.emplace_back(), segment, path_set);
    if (last) break;
    start = end + 1;
  }
  rest.remove_prefix(path_end);

  out.query.reset();
  out.fragment.reset();
  if (!rest.empty() && rest[0] == '?') {
    const size_t hash = rest.find('#');
    assign_encoded(out.query, rest.substr(1, hash == std::string_view::npos ? hash : hash - 1), query_set);
    rest = hash == std::string_view::npos ? std::string_view() : rest.substr(hash);
  }
  if (!rest.empty()) assign_encoded(out.fragment, rest.substr(1), fragment_set);
  return true;
}

}  // namespace url
