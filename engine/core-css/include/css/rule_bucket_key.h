#pragma once
// The rule-index bucket of a selector, chosen from its rightmost compound:
// a rule filed under a key can only match elements that carry that key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace css {

struct RuleBucketKey {
  enum class Kind : uint8_t { Id = 0, Class = 1, Tag = 2, Universal = 3, PseudoElement = 4 };
  Kind kind = Kind::Universal;
  std::string key;  // the id or class (case kept), or the lower-cased tag
  bool operator==(const RuleBucketKey&) const = default;
};

RuleBucketKey rule_bucket_key(std::string_view selector);
// Whether the trimmed selector ends in one of the five pseudo-elements the
// cascade styles (the bucket kind PseudoElement).
bool ends_in_pseudo_element(std::string_view trimmed);
// The bucket of a selector that does not end in a pseudo-element, from the
// simple-selector texts of its rightmost compound (split_compound's parts).
RuleBucketKey subject_bucket_key(const std::vector<std::string>& subject_parts);

// Every character a letter or a digit (ASCII or Unicode); false for the empty text.
bool is_alphanumeric_name(std::string_view text);
// The same, also allowing "-" and "_".
bool is_identifier(std::string_view text);

}  // namespace css
