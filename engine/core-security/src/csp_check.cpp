// CSP checks: the fetch directive fallback list (CSP Level 3 §6.8.3), matching
// URLs against source lists (§6.7.2) and the inline rules (§6.7.3), with this
// engine's stricter 'self', exact-text ports and byte-exact paths.
#include "base/ascii.h"
#include "base/invariant.h"
#include "security/csp.h"

namespace security {

namespace {

// Decides whether policies let a page load a URL or run inline code. The static entry points run
// one check per policy through combine, which merges the verdicts. Each check asks sources_for for
// the source list that governs the directive kind, following the fallback names in this table, and
// then looks for a source that matches. No governing list means the request is allowed, whereas a
// list without a match gives a refusal, blocking or report-only as the policy says.
struct KindNames {
  std::string_view name;
  std::string_view fallbacks[3];
};

// Indexed by the numeric value of CspDirectiveKind, so the rows must stay in the order of that
// enum. Fallbacks are tried from left to right, and unused slots stay empty and are skipped by
// sources_for.
constexpr KindNames kKinds[] = {
    {"script-src", {"default-src"}},
    {"style-src", {"default-src"}},
    {"img-src", {"default-src"}},
    {"font-src", {"default-src"}},
    {"connect-src", {"default-src"}},
    {"media-src", {"default-src"}},
    {"frame-src", {"child-src", "default-src"}},
    {"object-src", {"default-src"}},
    {"worker-src", {"child-src", "script-src", "default-src"}},
    {"manifest-src", {"default-src"}},
};

const KindNames& names_of(CspDirectiveKind kind) {
  const size_t index = static_cast<size_t>(kind);
  base::check(index < std::size(kKinds), "csp: directive kind out of range");
  return kKinds[index];
}

CspVerdict refusal(const CspPolicy& policy, CspDirectiveKind kind) {
  return CspVerdict{policy.report_only ? CspVerdict::Outcome::ReportOnly : CspVerdict::Outcome::Blocked,
                    std::string(directive_name(kind))};
}

// Only the target is lowercased here, because CspSource::parse has already lowercased the host
// part. "*.example.com" is compared as the suffix ".example.com", so it matches a.example.com but
// not example.com itself.
bool host_matches(const std::string& host_part, const url::Url& target) {
  if (host_part == "*") return true;
  const std::string host = base::to_ascii_lower(target.host_str());
  if (host_part.starts_with("*.")) {
    std::string_view suffix = std::string_view(host_part).substr(1);  // ".domain"
    return host.ends_with(suffix);
  }
  return host == host_part;
}

// A source without a port accepts just the default port of the target's scheme: for https, no port
// or 443, but not 8443. Ports are compared as text, so "0443" does not equal "443".
bool port_matches(const std::optional<std::string>& port_part, const url::Url& target) {
  const std::string default_text = default_port_text(target.scheme);
  const std::string effective = target.port ? std::to_string(*target.port) : default_text;
  if (!port_part) return effective == default_text;
  return *port_part == "*" || *port_part == effective;
}

// A trailing slash makes the source path a prefix: "/js/" matches "/js/app.js", while "/js"
// matches "/js" alone.
bool path_matches(const std::optional<std::string>& path_part, const url::Url& target) {
  if (!path_part) return true;
  const std::string path = target.path_str();
  if (path_part->ends_with('/')) return path.starts_with(*path_part);
  return path == *path_part;
}

// Hash tokens name their algorithm in any case; the digest itself is compared exactly.
bool hash_token_matches(std::string_view source, std::string_view token) {
  const size_t a = source.find('-'), b = token.find('-');
  if (a == std::string_view::npos || b == std::string_view::npos) return false;
  return base::equals_ignore_ascii_case(source.substr(0, a), token.substr(0, b)) &&
         source.substr(a + 1) == token.substr(b + 1);
}

// A blocking refusal ends the loop at once, so it wins over report-only ones wherever it stands.
// Otherwise the last report-only refusal is returned, or the default verdict if no policy refused,
// including when there are no policies.
template <class Check>
CspVerdict combine(std::span<const CspPolicy> policies, Check&& check) {
  CspVerdict remembered;
  for (const CspPolicy& policy : policies) {
    CspVerdict v = check(policy);
    if (v.outcome == CspVerdict::Outcome::Blocked) return v;
    if (v.outcome == CspVerdict::Outcome::ReportOnly) remembered = std::move(v);
  }
  return remembered;
}

}  // namespace

std::string_view directive_name(CspDirectiveKind kind) { return names_of(kind).name; }

std::string default_port_text(std::string_view scheme) {
  if (scheme == "ftp") return "21";
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  return {};
}

// Returns the first list found, even an empty one, so a directive of the kind's own hides its
// fallbacks rather than merging with them. The pointer refers into this policy's `directives` and
// lasts no longer than they do. Null means that nothing governs the kind.
const std::vector<CspSource>* CspPolicy::sources_for(CspDirectiveKind kind) const {
  const KindNames& names = names_of(kind);
  auto find = [&](std::string_view name) -> const std::vector<CspSource>* {
    for (const CspDirective& d : directives)
      if (d.name == name) return &d.sources;
    return nullptr;
  };
  if (const auto* own = find(names.name)) return own;
  for (std::string_view fallback : names.fallbacks)
    if (!fallback.empty())
      if (const auto* found = find(fallback)) return found;
  return nullptr;
}

bool CspSource::matches_url(const url::Url& target, const url::Url& page) const {
  switch (kind) {
    case Kind::Wildcard:
      return target.scheme != "data" && target.scheme != "blob" && target.scheme != "filesystem";
    case Kind::Self:
      return target.scheme == page.scheme && target.host_str() == page.host_str() && target.port == page.port;
    case Kind::SchemeSource:
      return target.scheme == text;
    case Kind::HostSource: {
      // Without a scheme of its own, the source takes the page's, and an http page may also load
      // over https. A scheme that is written out must be equal.
      const bool scheme_ok = scheme_part ? target.scheme == *scheme_part
                                         : target.scheme == page.scheme ||
                                               (page.scheme == "http" && target.scheme == "https");
      return scheme_ok && host_matches(host_part, target) && port_matches(port_part, target) &&
             path_matches(path_part, target);
    }
    // 'none', nonces, hashes and the other keywords match no URL, so a list holding only 'none'
    // refuses every target.
    default:
      return false;
  }
}

CspVerdict CspPolicy::check_url(CspDirectiveKind kind, const url::Url& target, const url::Url& page) const {
  const std::vector<CspSource>* sources = sources_for(kind);
  if (!sources) return {};
  for (const CspSource& s : *sources)
    if (s.matches_url(target, page)) return {};
  return refusal(*this, kind);
}

// A nonce or hash source anywhere in the list switches 'unsafe-inline' off, even if the caller
// passed neither. That is why 'unsafe-inline' is looked for in a second pass: it may stand before
// the nonce in the list.
CspVerdict CspPolicy::check_inline(CspDirectiveKind kind, std::optional<std::string_view> nonce,
                                   std::optional<std::string_view> hash_token) const {
  const std::vector<CspSource>* sources = sources_for(kind);
  if (!sources) return {};
  bool has_nonce_or_hash = false;
  for (const CspSource& s : *sources) {
    if (s.kind == CspSource::Kind::NonceSource) {
      has_nonce_or_hash = true;
      if (nonce && s.text == *nonce) return {};
    } else if (s.kind == CspSource::Kind::HashSource) {
      has_nonce_or_hash = true;
      if (hash_token && hash_token_matches(s.text, *hash_token)) return {};
    }
  }
  if (!has_nonce_or_hash)
    for (const CspSource& s : *sources)
      if (s.kind == CspSource::Kind::UnsafeInline) return {};
  return refusal(*this, kind);
}

CspVerdict CspPolicy::allows_url(std::span<const CspPolicy> policies, CspDirectiveKind kind, const url::Url& target,
                                 const url::Url& page) {
  return combine(policies, [&](const CspPolicy& p) { return p.check_url(kind, target, page); });
}

CspVerdict CspPolicy::allows_inline(std::span<const CspPolicy> policies, CspDirectiveKind kind,
                                    std::optional<std::string_view> nonce,
                                    std::optional<std::string_view> hash_token) {
  return combine(policies, [&](const CspPolicy& p) { return p.check_inline(kind, nonce, hash_token); });
}

}  // namespace security
