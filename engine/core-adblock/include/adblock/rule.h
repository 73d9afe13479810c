#pragma once
// Network rules of the common ad-blocking filter syntax: parsing, tokens and
// the per-rule matching steps (options, anchors, "*" segments and "^").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"

namespace adblock {

// The network stack's request classes.
enum class RequestType : uint8_t {
  Script = 0,
  Image = 1,
  Stylesheet = 2,
  Xhr = 3,
  Subdocument = 4,
  Font = 5,
  Media = 6,
  Websocket = 7,
  Ping = 8,
  Document = 9,
  Other = 10,
};
// "script", "image", ... "other".
std::string_view request_type_name(RequestType type);
// The type an option name selects ("script", "css", "xmlhttprequest", ...), if any.
std::optional<RequestType> request_type_for_option(std::string_view name);

enum class Party : uint8_t { FirstPartyOnly = 0, ThirdPartyOnly = 1, EitherParty = 2 };
enum class RuleAnchor : uint8_t { HostAnchor = 0, StartAnchor = 1, NoAnchor = 2 };

struct RuleOptions {
  std::vector<RequestType> types;  // empty: every type
  std::vector<RequestType> excluded_types;
  std::vector<std::string> include_domains;  // lower case; empty: every page
  std::vector<std::string> exclude_domains;
  bool important = false;
  bool hide = false;  // element-hiding options: such rules are never kept
  Party party = Party::EitherParty;

  // The text after the options "$"; none when any option is unrecognised.
  static std::optional<RuleOptions> parse(std::string_view text);
};

struct NetworkRule {
  std::string pattern;  // ASCII lower case, without marker, anchors and options
  RuleOptions options;
  std::vector<std::string> segments;  // pattern cut at every "*", empty pieces kept
  std::string text;                   // the trimmed line as written
  bool exception = false;
  bool end_anchor = false;
  RuleAnchor anchor = RuleAnchor::NoAnchor;

  // One untrimmed line; none for blank, comment, header and element-hiding
  // lines and for refused rules.
  static std::optional<NetworkRule> parse(std::string_view line);

  // The option filter for one request.
  bool applies_to(RequestType type, bool third_party, std::string_view page_host) const;
  // The anchor handling over the lower-cased URL `u` with host `h`.
  bool matches_url(std::string_view u, std::string_view h) const;
  // The segment match from one start position.
  bool matches_at(std::string_view u, size_t start) const;
};

// What a trimmed filter-list line is.
enum class LineKind : uint8_t { Blank, Comment, Header, ElementHiding, Network };
LineKind classify_line(std::string_view trimmed);

// Lines of a text cut at "\n" (one "\r" before it dropped) and trimmed of
// Unicode white space.
std::vector<std::string_view> trimmed_lines(std::string_view text);
// One line trimmed of Unicode white space.
std::string_view trim_filter_line(std::string_view line);

// Tokens of a lower-cased text: runs of ASCII letters, digits and "%" that
// begin with a letter or digit, three bytes or longer, in text order.
std::vector<std::string_view> tokenize(std::string_view text);
// The same into a reused list (cleared first).
void tokenize_into(std::string_view text, std::vector<std::string_view>& tokens);

// The tokens of a rule's pattern that may index it: those the pattern
// delimits on both sides (a byte other than "*" that no token holds, a start
// anchor before, an end anchor or "^" after), so that every URL the rule
// matches holds them as whole tokens. A word the pattern cuts off, as in
// "/stat/count" or "ads*", may run on in the URL and never indexes.
void index_tokens_into(const NetworkRule& rule, std::vector<std::string_view>& tokens);

using TokenCounts = std::unordered_map<std::string, uint64_t, base::RandomHash, base::StringEq>;
// The rarest token, the earliest on a tie.
std::string_view best_token(const std::vector<std::string_view>& tokens, const TokenCounts& counts);

// The host equals the domain or ends with "." and the whole domain.
bool host_on_domain(std::string_view host, std::string_view domain);
// The host of a URL text (case unchanged): after "://", before "/?#", after the
// last "@", without a ":digits" port.
std::string request_host(std::string_view url);
// The last two labels, or three under a known two-level suffix.
std::string registrable_domain(std::string_view host);

}  // namespace adblock
