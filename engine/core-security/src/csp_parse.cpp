// Parsing serialized policies (CSP Level 3 §2.2.1) and source expressions,
// read more loosely than the §2.3.1 grammar: every token becomes a source.
#include <unordered_set>

#include "base/ascii.h"
#include "base/hash.h"
#include "base/split.h"
#include "security/csp.h"

namespace security {

namespace {

// Calls `each` for every non-empty run between ASCII whitespace.
template <class F>
void for_each_token(std::string_view text, F&& each) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && base::is_ascii_space(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !base::is_ascii_space(text[i])) ++i;
    // Trailing white space leaves `i` equal to `start` at the end of the text, and this test keeps
    // it from yielding an empty token.
    if (i > start) each(text.substr(start, i - start));
  }
}

bool is_port_text(std::string_view s) {
  if (s == "*") return true;
  if (s.empty()) return false;
  for (char c : s)
    if (!base::is_ascii_digit(c)) return false;
  return true;
}

CspSource host_source(std::string lowered) {
  CspSource source;
  source.kind = CspSource::Kind::HostSource;
  std::string_view rest = lowered;
  if (size_t sep = rest.find("://"); sep != std::string_view::npos) {
    source.scheme_part = std::string(rest.substr(0, sep));
    rest.remove_prefix(sep + 3);
  }
  std::string_view host_port = rest;
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
    host_port = rest.substr(0, slash);
    source.path_part = std::string(rest.substr(slash));
  }
  source.host_part = std::string(host_port);
  // What follows the last colon counts as a port only if it is "*" or all digits; otherwise the
  // colon and the text after it stay in the host part.
  if (size_t colon = host_port.rfind(':'); colon != std::string_view::npos) {
    std::string_view port = host_port.substr(colon + 1);
    if (is_port_text(port)) {
      source.host_part = std::string(host_port.substr(0, colon));
      source.port_part = std::string(port);
    }
  }
  return source;
}

}  // namespace

// Tries the forms from the most specific to the least, with host_source taking whatever is left,
// so no token is rejected. Keywords and prefixes are recognized in any case through `lowered`.
CspSource CspSource::parse(std::string_view token) {
  CspSource source;
  if (token == "*") {
    source.kind = Kind::Wildcard;
    return source;
  }
  std::string lowered = base::to_ascii_lower(token);
  static constexpr std::pair<std::string_view, Kind> kKeywords[] = {
      {"'none'", Kind::None},
      {"'self'", Kind::Self},
      {"'unsafe-eval'", Kind::UnsafeEval},
      {"'unsafe-inline'", Kind::UnsafeInline},
      {"'strict-dynamic'", Kind::StrictDynamic},
  };
  for (auto [keyword, kind] : kKeywords) {
    if (lowered == keyword) {
      source.kind = kind;
      return source;
    }
  }
  if (lowered.starts_with("'nonce-")) {
    // Cut from `token`, not `lowered`, because check_inline compares nonces exactly: 'nonce-AbC'
    // yields AbC. The prefix with its opening quote is 7 characters long.
    std::string_view nonce = token.substr(7);
    while (nonce.ends_with('\'')) nonce.remove_suffix(1);
    source.kind = Kind::NonceSource;
    source.text = std::string(nonce);
    return source;
  }
  if (token.size() >= 8 &&
      (lowered.starts_with("'sha256-") || lowered.starts_with("'sha384-") || lowered.starts_with("'sha512-"))) {
    std::string_view hash = token;
    while (hash.starts_with('\'')) hash.remove_prefix(1);
    while (hash.ends_with('\'')) hash.remove_suffix(1);
    source.kind = Kind::HashSource;
    // Keeps the algorithm name in front of the digest, since hash_token_matches splits the text at
    // the first "-".
    source.text = std::string(hash);
    return source;
  }
  // "https:" becomes "https", without the colon, because matches_url compares the text with the
  // target's scheme. A token with a slash goes on to host_source.
  if (lowered.ends_with(':') && lowered.find('/') == std::string::npos) {
    lowered.pop_back();
    source.kind = Kind::SchemeSource;
    source.text = std::move(lowered);
    return source;
  }
  return host_source(std::move(lowered));
}

std::vector<CspSource> parse_source_list(std::string_view value) {
  std::vector<CspSource> sources;
  for_each_token(value, [&](std::string_view token) { sources.push_back(CspSource::parse(token)); });
  return sources;
}

CspPolicy CspPolicy::parse(std::string_view text, bool report_only) {
  CspPolicy policy;
  policy.report_only = report_only;
  std::unordered_set<std::string, base::RandomHash, base::StringEq> names;
  for (std::string_view piece : base::split_trimmed(text, ';')) {
    if (piece.empty()) continue;
    size_t space = 0;
    while (space < piece.size() && !base::is_ascii_space(piece[space])) ++space;
    std::string name = base::to_ascii_lower(piece.substr(0, space));
    // Skips a single separator; for_each_token drops further white space. A directive with no
    // value keeps an empty source list, which matches nothing and therefore refuses, unlike a
    // missing directive.
    std::string_view value = space < piece.size() ? piece.substr(space + 1) : std::string_view();
    // The name is copied into the set here, so it is still intact when it is moved into the
    // directive below.
    if (!names.insert(name).second) continue;  // the first occurrence wins
    policy.directives.push_back(CspDirective{std::move(name), parse_source_list(value)});
  }
  return policy;
}

}  // namespace security
