#pragma once
// Content Security Policy (CSP Level 3): the policy model, its parser
// (§2.2.1) and the checks of URLs and inline content against it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace security {

struct CspSource {
  enum class Kind : uint8_t {
    None,
    Self,
    UnsafeInline,
    UnsafeEval,
    StrictDynamic,
    SchemeSource,  // text: the scheme, lower case, without ":"
    NonceSource,   // text: the nonce as written
    HashSource,    // text: "sha256-..." as written, without quotes
    HostSource,    // the four parts below, from the lower-cased token
    Wildcard,
  };

  Kind kind = Kind::None;
  std::string text;
  std::string host_part;                   // may be empty, "*" or begin with "*."
  std::optional<std::string> scheme_part;
  std::optional<std::string> port_part;    // "*" or decimal digits as written
  std::optional<std::string> path_part;    // begins with "/"

  // One non-empty token; never fails.
  static CspSource parse(std::string_view token);
  bool matches_url(const url::Url& target, const url::Url& page) const;

  bool operator==(const CspSource&) const = default;
};

struct CspDirective {
  std::string name;  // ASCII lower case
  std::vector<CspSource> sources;
};

// The fetch directive a check is for; each has its own fallback chain.
enum class CspDirectiveKind : uint8_t {
  ScriptSrc = 0,
  StyleSrc = 1,
  ImgSrc = 2,
  FontSrc = 3,
  ConnectSrc = 4,
  MediaSrc = 5,
  FrameSrc = 6,
  ObjectSrc = 7,
  WorkerSrc = 8,
  ManifestSrc = 9,
};
std::string_view directive_name(CspDirectiveKind kind);

struct CspVerdict {
  enum class Outcome : uint8_t { Allowed = 0, Blocked = 1, ReportOnly = 2 };
  Outcome outcome = Outcome::Allowed;
  std::string directive;  // the kind's own directive name on a refusal

  bool operator==(const CspVerdict&) const = default;
};

struct CspPolicy {
  std::vector<CspDirective> directives;  // names unique, first occurrence kept
  bool report_only = false;

  static CspPolicy parse(std::string_view text, bool report_only);

  // The governing source list: the kind's directive or the first of its fallbacks.
  const std::vector<CspSource>* sources_for(CspDirectiveKind kind) const;
  CspVerdict check_url(CspDirectiveKind kind, const url::Url& target, const url::Url& page) const;
  CspVerdict check_inline(CspDirectiveKind kind, std::optional<std::string_view> nonce,
                          std::optional<std::string_view> hash_token) const;

  // A page's policies in document order: the first Blocked wins, else the last ReportOnly.
  static CspVerdict allows_url(std::span<const CspPolicy> policies, CspDirectiveKind kind, const url::Url& target,
                               const url::Url& page);
  static CspVerdict allows_inline(std::span<const CspPolicy> policies, CspDirectiveKind kind,
                                  std::optional<std::string_view> nonce, std::optional<std::string_view> hash_token);
};

std::vector<CspSource> parse_source_list(std::string_view value);
// "21", "80" or "443" for ftp, http/ws and https/wss; "" otherwise.
std::string default_port_text(std::string_view scheme);

}  // namespace security
