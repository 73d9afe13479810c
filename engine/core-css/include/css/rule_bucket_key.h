#pragma once
// The rule-index bucket of a selector, chosen from its rightmost compound:
// a rule filed under a key can only match elements that carry that key.
#include <cstdint>
#include <string>
#include <string_view>

namespace css {

struct RuleBucketKey {
  enum class Kind : uint8_t { Id = 0, Class = 1, Tag = 2, Universal = 3, PseudoElement = 4 };
  Kind kind = Kind::Universal;
  std::string key;  // the id or class (case kept), or the lower-cased tag
  bool operator==(const RuleBucketKey&) const = default;
};

RuleBucketKey rule_bucket_key(std::string_view selector);

// Every character a letter or a digit (ASCII or Unicode); false for the empty text.
bool is_alphanumeric_name(std::string_view text);
// The same, also allowing "-" and "_".
bool is_identifier(std::string_view text);

}  // namespace css
