// Network lines of the common filter syntax: options, anchors and the
// "*"-separated segments of a pattern.
#include "base/ascii.h"
#include "base/split.h"
#include "adblock/rule.h"

namespace adblock {

namespace {

// Parses one network line into a NetworkRule, or gives nullopt when the line cannot be used.
// NetworkRule::parse takes off "@@", hands the text after the last "$" to RuleOptions::parse,
// reads the anchors and cuts the lower-cased pattern at each "*". RuleOptions::parse feeds the
// comma-separated pieces to apply_option, which records their effect in the options and reports
// unknown names. The tables map option names to request types, to the hide flag or to no effect.
struct TypeName {
  std::string_view option;
  RequestType type;
};

constexpr TypeName kTypeOptions[] = {
    {"script", RequestType::Script},       {"image", RequestType::Image},
    {"stylesheet", RequestType::Stylesheet}, {"css", RequestType::Stylesheet},
    {"xmlhttprequest", RequestType::Xhr},  {"xhr", RequestType::Xhr},
    {"subdocument", RequestType::Subdocument}, {"frame", RequestType::Subdocument},
    {"font", RequestType::Font},           {"media", RequestType::Media},
    {"websocket", RequestType::Websocket}, {"ping", RequestType::Ping},
    {"beacon", RequestType::Ping},         {"document", RequestType::Document},
    {"other", RequestType::Other},
};

constexpr std::string_view kHideOptions[] = {"elemhide", "ehide", "generichide", "specifichide", "shide"};
// Recognised but without effect: apply_option returns true for them and sets nothing. The whole
// name has to match, so a piece with a value, such as "redirect=x", counts as unknown.
constexpr std::string_view kInertOptions[] = {
    "all",      "csp",         "doc",         "popup",         "cname",         "redirect",    "redirect-rule",
    "badfilter", "match-case", "removeparam", "inline-font", "inline-script", "genericblock",
};

template <class List>
bool listed(const List& list, std::string_view name) {
  for (std::string_view entry : list)
    if (entry == name) return true;
  return false;
}

// Splits at "|" and sorts the names by their "~": "a.com|~shop.a.com" includes a.com and excludes
// shop.a.com. applies_to checks the exclusions first, so the narrower exclusion holds within the
// included domain.
void add_domains(RuleOptions& options, std::string_view list) {
  size_t start = 0;
  while (true) {
    size_t bar = list.find('|', start);
    std::string_view name = list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (name.starts_with('~')) options.exclude_domains.push_back(base::to_ascii_lower(name.substr(1)));
    else options.include_domains.push_back(base::to_ascii_lower(name));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

// One option; false when it is not recognised.
bool apply_option(RuleOptions& options, std::string_view piece) {
  if (piece.size() >= 7 && piece.starts_with("domain=")) {
    add_domains(options, piece.substr(7));
    return true;
  }
  const bool negated = piece.starts_with('~');
  const std::string_view name = negated ? piece.substr(1) : piece;
  if (name == "third-party" || name == "3p") {
    // "~third-party" means the same as "first-party". When a line holds several party options, the
    // last one overwrites the others.
    options.party = negated ? Party::FirstPartyOnly : Party::ThirdPartyOnly;
    return true;
  }
  if (name == "first-party" || name == "1p") {
    options.party = negated ? Party::ThirdPartyOnly : Party::FirstPartyOnly;
    return true;
  }
  // Types add up: "script,image" covers both. With "~script" alone `types` stays empty, which
  // applies_to reads as no restriction, so all types but scripts are covered.
  if (std::optional<RequestType> type = request_type_for_option(name)) {
    (negated ? options.excluded_types : options.types).push_back(*type);
    return true;
  }
  if (name == "important") {
    options.important = true;
    return true;
  }
  if (listed(kHideOptions, name)) {
    options.hide = true;
    return true;
  }
  return listed(kInertOptions, name);
}

}  // namespace

std::string_view request_type_name(RequestType type) {
  // Indexed by the numeric value of RequestType, so the names must stay in the order of the
  // enumerators. A value past the end gives "other".
  static constexpr std::string_view kNames[] = {"script", "image",     "stylesheet", "xhr",      "subdocument", "font",
                                                "media",  "websocket", "ping",       "document", "other"};
  const size_t i = static_cast<size_t>(type);
  return i < std::size(kNames) ? kNames[i] : "other";
}

std::optional<RequestType> request_type_for_option(std::string_view name) {
  for (const TypeName& t : kTypeOptions)
    if (t.option == name) return t.type;
  return std::nullopt;
}

std::optional<RuleOptions> RuleOptions::parse(std::string_view text) {
  RuleOptions options;
  // Empty pieces, as in "script,,image", are skipped. A single unknown option fails the whole set,
  // since ignoring a restriction would make the rule apply more widely than its line says.
  for (std::string_view piece : base::split_trimmed(text, ','))
    if (!piece.empty() && !apply_option(options, piece)) return std::nullopt;
  return options;
}

std::optional<NetworkRule> NetworkRule::parse(std::string_view line) {
  line = trim_filter_line(line);
  if (classify_line(line) != LineKind::Network) return std::nullopt;
  NetworkRule rule;
  rule.text = std::string(line);
  std::string_view rest = line;
  if (rest.size() > 1 && rest.starts_with("@@")) {
    rule.exception = true;
    rest.remove_prefix(2);
  }
  std::string_view pattern = rest;
  // The last "$" starts the options, so earlier ones remain part of the pattern. In first place a
  // "$" is read as pattern text.
  if (size_t dollar = rest.rfind('$'); dollar != std::string_view::npos && dollar != 0) {
    std::optional<RuleOptions> options = RuleOptions::parse(rest.substr(dollar + 1));
    if (!options) return std::nullopt;
    rule.options = std::move(*options);
    pattern = rest.substr(0, dollar);
  }
  if (pattern.empty()) return std::nullopt;
  // A pattern between slashes, such as "/ads[0-9]/", is a regular expression in this syntax and is
  // rejected. The check follows the cutting of the options, so that "/ads[0-9]/$script" is caught
  // too.
  if (pattern.size() >= 3 && pattern.starts_with('/') && pattern.ends_with('/')) return std::nullopt;
  // The double bar has to be tested before the single one, which would match it as well and leave
  // a "|" in the pattern.
  if (pattern.size() > 1 && pattern.starts_with("||")) {
    rule.anchor = RuleAnchor::HostAnchor;
    pattern.remove_prefix(2);
  } else if (pattern.starts_with('|')) {
    rule.anchor = RuleAnchor::StartAnchor;
    pattern.remove_prefix(1);
  }
  if (pattern.empty()) return std::nullopt;
  if (pattern.ends_with('|')) {
    rule.end_anchor = true;
    pattern.remove_suffix(1);
    if (pattern.empty()) return std::nullopt;
  }
  // match_request lower-cases the URL, and the matching compares bytes, so the pattern has to be
  // lower case too.
  rule.pattern = base::to_ascii_lower(pattern);
  size_t start = 0;
  while (true) {
    size_t star = rule.pattern.find('*', start);
    // n stars give n + 1 segments, some of them possibly empty: "*ads*" becomes "", "ads" and "".
    // match_from skips the empty ones, and an empty first segment leaves the start of the match
    // free.
    rule.segments.push_back(rule.pattern.substr(start, star == std::string::npos ? std::string::npos : star - start));
    if (star == std::string::npos) break;
    start = star + 1;
  }
  return rule;
}

}  // namespace adblock
