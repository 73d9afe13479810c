#pragma once
// The script engine's regular expressions: a pattern and flags compile into an
// immutable tree of nodes, which a backtracking matcher runs over a subject of
// code points. Every position is a code-point index into the subject.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace js {

struct RegexNode;
using RegexNodePtr = std::unique_ptr<RegexNode>;

struct RegexChar {
  char32_t c;
};
struct RegexAny {};
struct RegexClass {
  std::vector<char32_t> singles;
  std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive; a reversed range matches nothing
  std::string escapes;                                // letters from d D s S w W
  std::vector<std::pair<std::string, bool>> properties;  // \p{name} (false) and \P{name} (true), unicode only
  bool negated = false;
  // Filled by compilation: the ASCII code points the class matches under the
  // expression's flags, negation included.
  uint64_t ascii[2] = {0, 0};
  bool ascii_known = false;
};
struct RegexClassEscape {
  char letter;  // d D s S w W
};
struct RegexProperty {
  std::string name;
  bool negated = false;
  // Filled by compilation: the ASCII code points it holds, negation included.
  uint64_t ascii[2] = {0, 0};
  bool ascii_known = false;
};
struct RegexLineStart {};
struct RegexLineEnd {};
struct RegexWordBoundary {
  bool at_boundary;  // \b true, \B false
};
struct RegexBackref {
  uint32_t group;  // from 1
};
struct RegexNamedBackref {
  std::string name;
};
struct RegexGroup {
  std::optional<uint32_t> capture;
  RegexNodePtr body;
};
struct RegexLook {
  RegexNodePtr body;
  bool behind = false;
  bool negated = false;
  // Bounds on the length of text the body can match (no max: unbounded); a
  // lookbehind only tries start positions within them.
  uint64_t min_length = 0;
  std::optional<uint64_t> max_length;
};
struct RegexConcat {
  std::vector<RegexNode> items;
};
struct RegexAlt {
  std::vector<RegexNode> alternatives;  // at least two
};
struct RegexRepeat {
  std::optional<uint64_t> max;
  RegexNodePtr body;
  uint64_t min = 0;
  bool greedy = true;
  // The capturing groups inside the body, [first_group, first_group +
  // group_count), which each iteration starts without (ECMA-262 §22.2.2.3.1
  // RepeatMatcher, step 4).
  uint32_t first_group = 0;
  uint32_t group_count = 0;
};
// The flags a modifier group (?ims-ims:...) turns on and off for its body.
enum RegexModifierFlag : uint8_t { kModifierIgnoreCase = 1, kModifierMultiline = 2, kModifierDotAll = 4 };
struct RegexModifiers {
  RegexNodePtr body;
  uint8_t add = 0;     // RegexModifierFlag bits
  uint8_t remove = 0;
};

struct RegexNode {
  std::variant<RegexChar, RegexAny, RegexClass, RegexClassEscape, RegexProperty, RegexLineStart,
               RegexLineEnd, RegexWordBoundary, RegexBackref, RegexNamedBackref, RegexGroup, RegexLook,
               RegexConcat, RegexAlt, RegexRepeat, RegexModifiers>
      value;
};

struct RegexMatch {
  size_t start = 0;
  size_t end = 0;
  // One entry per capturing group, in group order; none when the group did not take part.
  using Capture = std::optional<std::pair<size_t, size_t>>;
  std::vector<Capture> captures;
};

// The error texts of a search that gave up (as opposed to finding no match).
inline constexpr std::string_view kRegexBudgetExhausted = "regex step budget exhausted";
inline constexpr std::string_view kRegexTooDeep = "regex match too deep";

// A compiled regular expression; never changed after compilation.
struct Regex {
  std::vector<std::pair<std::string, uint32_t>> named_groups;  // in order of appearance; names may repeat
  std::string source;
  std::string flags;
  RegexNode root;
  uint32_t group_count = 0;
  std::optional<char32_t> first_char;  // every match begins with it
  // The code points a match can begin with, when not every one can: a bit
  // per ASCII code point and one for all the others together.
  struct FirstChars {
    uint64_t ascii[2] = {0, 0};
    bool non_ascii = false;
    bool holds(char32_t c) const { return c < 128 ? (ascii[c >> 6] >> (c & 63)) & 1 : non_ascii; }
  };
  std::optional<FirstChars> first_chars;
  bool ignore_case = false;
  bool multiline = false;
  bool dot_all = false;
  bool global = false;
  bool sticky = false;
  bool unicode = false;
  bool anchored = false;  // can only match where ^ holds at its start

  // Any flags text compiles; unknown and repeated letters are ignored
  // (valid_regex_flags tells which texts the language allows).
  static base::Result<Regex> compile(std::string_view pattern, std::string_view flags);

  // The leftmost match at or after `start` (only at `start` when sticky). No
  // match is a value; an error text (kRegexBudgetExhausted, kRegexTooDeep)
  // says the search gave up before it could decide.
  base::Result<std::optional<RegexMatch>> exec_at(std::span<const char32_t> subject, size_t start) const;
};

// The early error of a pattern under `flags`, if it has one (ECMA-262
// §22.2.1.1 over the strict grammar of a unicode pattern, §B.1.2's for any
// other); a literal and the RegExp constructor refuse what compile would read.
std::optional<std::string> regex_early_error(std::string_view pattern, std::string_view flags);
// Whether \p{name} names a property the matcher knows.
bool regex_unicode_property_known(std::string_view name);

// ECMA-262 §22.2.3.1 RegExpInitialize: each of "dgimsuvy" at most once,
// nothing else, and never both "u" and "v".
bool valid_regex_flags(std::string_view flags);
// The letters of valid flags in the order RegExp.prototype.flags writes
// them ("dgimsuvy"), as a RegExp keeps them.
std::string canonical_regex_flags(std::string_view flags);

// What a RegExp's "source" shows for a pattern (EscapeRegExpPattern):
// "(?:)" for the empty one, "/" outside classes and line terminators
// escaped.
std::string regexp_source_text(std::string_view pattern);

// The sets of \d \D \s \S \w \W (ASCII digits and word characters, Unicode White_Space).
bool regex_class_escape_match(char letter, char32_t c);
// \p{name}: a General_Category value, a binary property, Script=/sc= or
// Script_Extensions=/scx= with a script, or Any, ASCII, Assigned. Names are
// matched exactly; an unknown name holds for no code point.
bool regex_unicode_property_match(std::string_view name, char32_t c);

}  // namespace js
