#pragma once
// The pattern parser's state and steps (recursive descent; group nesting is bounded).
#include <optional>
#include <string>
#include <string_view>

#include "js/regex.h"

namespace js {

// Groups and lookarounds may nest this deep; the parse and every walk of the
// tree recurse once per level.
inline constexpr size_t kRegexMaxNesting = 250;

struct RegexParser {
  std::u32string pattern;  // decoded code points
  size_t pos = 0;
  uint32_t group_count = 0;
  std::vector<std::pair<std::string, uint32_t>> named_groups;
  size_t depth = 0;
  bool unicode = false;       // the u or v flag: \p{...} is a property escape in a class too
  uint32_t total_groups = 0;  // the capturing groups of the whole pattern

  bool at_end() const { return pos >= pattern.size(); }
  char32_t peek(size_t ahead = 0) const {
    return pos + ahead < pattern.size() ? pattern[pos + ahead] : char32_t{0};
  }
  bool has(size_t ahead = 0) const { return pos + ahead < pattern.size(); }
};

// The capturing groups a pattern holds, counted ahead of the parse (a
// backreference's digits are read up to that number); `names` receives
// their names, \u escapes read.
uint32_t regex_count_capture_groups(std::u32string_view pattern, std::vector<std::u32string>* names = nullptr);
base::Result<RegexNode> regex_parse_alternation(RegexParser& p);
base::Result<RegexNode> regex_parse_sequence(RegexParser& p);
// After "\u": the escaped character, or the letter "u" when the escape is malformed.
char32_t regex_parse_unicode_escape(RegexParser& p);
// The ASCII digits at the position; none when there are none or they overflow 64 bits.
std::optional<uint64_t> regex_parse_count(RegexParser& p);

// After "(?" at `at`, when the next character is one of "ims-": the flags of
// a modifier group "(?ims-ims:" (ECMA-262 §22.2.1, RegularExpressionModifiers).
// On success `at` is past the ":"; otherwise the error text, for a letter
// other than i, m or s, one given twice, or "-" with no letter on either side.
std::optional<std::string> regex_read_modifiers(std::u32string_view s, size_t& at, uint8_t& add, uint8_t& remove);
inline bool regex_modifier_begins(char32_t c) { return c == 'i' || c == 'm' || c == 's' || c == '-'; }

struct SingleChar {
  std::optional<char32_t> first_char;
  bool anchored = false;
};
SingleChar regex_node_single_char(const RegexNode& node);

// Fills the classes' ASCII sets, and re.first_chars where the set of first
// characters is narrower than all, from the tree and the flags.
void regex_prepare_scans(Regex& re);

// The shortest and longest text a node can match (no longest: unbounded).
std::pair<uint64_t, std::optional<uint64_t>> regex_length_bounds(const RegexNode& node);

}  // namespace js
