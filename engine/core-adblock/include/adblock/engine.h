#pragma once
// The compiled network half of the content blocker and per-request matching.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "adblock/rule.h"
#include "base/hash.h"

namespace adblock {

struct MatchOutcome {
  enum class Tag : uint8_t { NoMatch = 0, Blocked = 1, Allowed = 2 };
  Tag tag = Tag::NoMatch;
  std::optional<std::string> rule_text;  // the deciding rule's text

  bool operator==(const MatchOutcome&) const = default;
};

using RulesByToken = std::unordered_map<std::string, std::vector<NetworkRule>, base::RandomHash, base::StringEq>;

struct FilterEngine {
  std::vector<NetworkRule> generic_rules;       // blocking rules without a token
  std::vector<NetworkRule> generic_exceptions;  // exception rules without a token
  RulesByToken rules_by_token;
  RulesByToken exceptions_by_token;
  uint64_t rule_count = 0;
  uint64_t skipped_count = 0;  // network lines that gave no kept rule

  // Compiles the texts in order; never fails.
  static FilterEngine parse(std::span<const std::string> texts);
  static FilterEngine parse(std::span<const std::string_view> texts);

  MatchOutcome match_request(std::string_view url, std::string_view page_host, RequestType type) const;
};

// The first rule of one half that applies to the request and matches the URL.
const NetworkRule* find_rule(const RulesByToken& by_token, const std::vector<NetworkRule>& generic,
                             const std::vector<std::string_view>& url_tokens, std::string_view u, std::string_view h,
                             std::string_view p, RequestType type, bool third_party);

}  // namespace adblock
