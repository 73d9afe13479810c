// Pattern syntax after ECMA-262 §22.2.1, with its permissive readings: a
// character that cannot start a construct is a literal, an unknown escape is
// the escaped character, and a brace that is not a quantifier is a literal.
#include "regex_parser.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"
#include "regex_escape.h"

namespace js {

namespace {

RegexNode node(auto value) { return RegexNode{std::move(value)}; }

RegexNodePtr boxed(RegexNode n) { return std::make_unique<RegexNode>(std::move(n)); }

bool is_class_escape_letter(char32_t c) {
  return c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W';
}

// A group name's text with its \u escapes read.
std::u32string decoded_group_name(std::u32string_view text) {
  RegexParser p;
  p.pattern = std::u32string(text);
  std::u32string out;
  while (p.has()) {
    if (p.peek() == '\\' && p.peek(1) == 'u' && p.has(1)) {
      p.pos += 2;
      out += regex_parse_unicode_escape(p);
    } else {
      out += p.pattern[p.pos++];
    }
  }
  return out;
}

// Every character up to `close` (consumed when present); `closed` says
// whether it was. A group name's \u escapes stand for their characters
// (ECMA-262 §22.2.1, RegExpIdentifierName).
std::string read_name(RegexParser& p, char32_t close, bool& closed, bool group_name = false) {
  const size_t start = p.pos;
  while (p.has() && p.peek() != close) ++p.pos;
  std::u32string_view text = std::u32string_view(p.pattern).substr(start, p.pos - start);
  std::string name = base::utf32_to_utf8(group_name ? decoded_group_name(text) : std::u32string(text));
  closed = p.has();
  if (closed) ++p.pos;
  return name;
}

bool is_octal_digit(char32_t c) { return c >= '0' && c <= '7'; }

// ECMA-262 §22.2.1 DecimalEscape after "\" and its first digit: all its
// digits name a group (\17 with seventeen groups is one). Outside a
// unicode pattern a number past the groups is §B.1.2's legacy octal escape
// (\12 is a line feed), and \8 or \9 the digit itself.
RegexNode parse_decimal_escape(RegexParser& p, char32_t first) {
  const size_t after_first = p.pos;
  uint64_t number = first - '0';
  while (p.has() && p.peek() >= '0' && p.peek() <= '9') {
    if (number <= UINT32_MAX) number = number * 10 + (p.peek() - '0');
    ++p.pos;
  }
  if (number <= p.total_groups || p.unicode) return node(RegexBackref{static_cast<uint32_t>(std::min<uint64_t>(number, UINT32_MAX))});
  p.pos = after_first;
  if (first >= '8') return node(RegexChar{first});
  char32_t value = first - '0';
  if (p.has() && is_octal_digit(p.peek())) {
    value = value * 8 + (p.pattern[p.pos++] - '0');
    if (first <= '3' && p.has() && is_octal_digit(p.peek())) value = value * 8 + (p.pattern[p.pos++] - '0');
  }
  return node(RegexChar{value});
}

// After "\\c": the control character of an ASCII letter (its code modulo
// 32); in a class also of a digit or "_" (ECMA-262 §B.1.2
// ClassControlLetter). Otherwise the backslash is itself and the "c" is
// read again.
char32_t control_letter_escape(RegexParser& p, bool in_class) {
  const char32_t next = p.peek();
  const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
  if (p.has() && (letter || (in_class && (base::is_ascii_digit(next) || next == '_')))) {
    ++p.pos;
    return next % 32;
  }
  --p.pos;
  return '\\';
}

base::Result<RegexNode> parse_escape(RegexParser& p) {
  if (p.at_end()) return base::fail("dangling backslash");
  char32_t c = p.pattern[p.pos++];
  if (c == '0') return node(RegexChar{0});
  if (c >= '1' && c <= '9') return parse_decimal_escape(p, c);
  if (c == 'b' || c == 'B') return node(RegexWordBoundary{c == 'b'});
  if (is_class_escape_letter(c)) return node(RegexClassEscape{static_cast<char>(c)});
  if ((c == 'p' || c == 'P') && p.peek() == '{' && p.has()) {
    ++p.pos;
    bool closed;
    return node(RegexProperty{read_name(p, '}', closed), c == 'P'});
  }
  if (auto control = control_escape(c)) return node(RegexChar{*control});
  if (c == 'c') return node(RegexChar{control_letter_escape(p, false)});
  if (c == 'u') return node(RegexChar{regex_parse_unicode_escape(p)});
  if (c == 'x') return node(RegexChar{regex_parse_hex_escape(p)});
  if (c == 'k' && p.peek() == '<' && p.has()) {
    const size_t after_k = p.pos;
    ++p.pos;
    bool closed;
    std::string name = read_name(p, '>', closed, true);
    if (closed) return node(RegexNamedBackref{std::move(name)});
    // Unclosed, it is the identity escape of "k" that a pattern without
    // named groups or the u flag may hold (the early errors refused others).
    p.pos = after_k;
  }
  return node(RegexChar{c});
}

// The value of an escaped character in a class (after the "\"); `escape_letter`
// receives d D s S w W instead when `allow_escapes` is set.
char32_t class_escape_value(RegexParser& p, bool allow_escapes, char& escape_letter) {
  char32_t c = p.pattern[p.pos++];
  escape_letter = 0;
  if (allow_escapes && is_class_escape_letter(c)) {
    escape_letter = static_cast<char>(c);
    return 0;
  }
  if (c == '0') return 0;
  if (c == 'b') return 0x08;
  if (auto control = control_escape(c)) return *control;
  if (c == 'c') return control_letter_escape(p, true);
  if (c == 'u') return regex_parse_unicode_escape(p);
  if (c == 'x') return regex_parse_hex_escape(p);
  return c;
}

base::Result<RegexNode> parse_class(RegexParser& p) {
  RegexClass cls;
  if (p.peek() == '^' && p.has()) {
    cls.negated = true;
    ++p.pos;
  }
  for (;;) {
    if (p.at_end()) return base::fail("unclosed character class");
    char32_t c = p.pattern[p.pos++];
    if (c == ']') break;
    char32_t value = c;
    if (c == '\\') {
      if (p.at_end()) return base::fail("dangling backslash in class");
      // ECMA-262 §22.2.2.9 CharacterClassEscape :: p{...} inside a class.
      if (p.unicode && (p.peek() == 'p' || p.peek() == 'P') && p.peek(1) == '{' && p.has(1)) {
        const bool negated = p.peek() == 'P';
        p.pos += 2;
        bool closed;
        cls.properties.emplace_back(read_name(p, '}', closed), negated);
        continue;
      }
      char letter;
      value = class_escape_value(p, true, letter);
      if (letter) {
        cls.escapes += letter;
        continue;
      }
    }
    if (p.peek() == '-' && p.has(1) && p.peek(1) != ']') {
      p.pos += 2;
      char32_t high = p.pattern[p.pos - 1];
      if (high == '\\') {
        if (p.at_end()) return base::fail("dangling backslash");
        char unused;
        high = class_escape_value(p, false, unused);
      }
      cls.ranges.emplace_back(value, high);
    } else {
      cls.singles.push_back(value);
    }
  }
  return node(std::move(cls));
}

// A modifier group's flag for one of i, m and s; 0 for any other character.
uint8_t modifier_bit(char32_t c) {
  switch (c) {
    case 'i': return kModifierIgnoreCase;
    case 'm': return kModifierMultiline;
    case 's': return kModifierDotAll;
    default: return 0;
  }
}

base::Result<RegexNode> parse_group(RegexParser& p) {
  if (++p.depth > kRegexMaxNesting) return base::fail("pattern nesting too deep");
  struct Kind {
    bool look = false, behind = false, negated = false, capture = true;
    std::optional<std::string> name;
  } kind;
  if (p.peek() == '?' && p.has()) {
    ++p.pos;
    char32_t c = p.peek();
    if (p.at_end()) return base::fail("unsupported group modifier");
    if (c == ':') {
      kind.capture = false;
      ++p.pos;
    } else if (c == '=' || c == '!') {
      kind = {true, false, c == '!', false, std::nullopt};
      ++p.pos;
    } else if (c == '<' && (p.peek(1) == '=' || p.peek(1) == '!') && p.has(1)) {
      kind = {true, true, p.peek(1) == '!', false, std::nullopt};
      p.pos += 2;
    } else if (c == '<') {
      ++p.pos;
      bool closed;
      std::string name = read_name(p, '>', closed, true);
      if (!closed || name.empty()) return base::fail("bad named group");
      kind.name = std::move(name);
    } else if (regex_modifier_begins(c)) {
      uint8_t add, remove;
      if (std::optional<std::string> error = regex_read_modifiers(p.pattern, p.pos, add, remove))
        return base::fail(*error);
      auto body = regex_parse_alternation(p);
      if (!body) return body;
      if (p.at_end() || p.peek() != ')') return base::fail("unclosed group");
      ++p.pos;
      --p.depth;
      return node(RegexModifiers{boxed(std::move(*body)), add, remove});
    } else {
      return base::fail("unsupported group modifier");
    }
  }
  std::optional<uint32_t> index;
  if (kind.capture) {
    index = ++p.group_count;
    if (kind.name) p.named_groups.emplace_back(*kind.name, *index);
  }
  auto body = regex_parse_alternation(p);
  if (!body) return body;
  if (p.at_end() || p.peek() != ')') return base::fail("unclosed group");
  ++p.pos;
  --p.depth;
  if (kind.look) {
    auto [min_length, max_length] = regex_length_bounds(*body);
    return node(RegexLook{boxed(std::move(*body)), kind.behind, kind.negated, min_length, max_length});
  }
  return node(RegexGroup{index, boxed(std::move(*body))});
}

base::Result<RegexNode> parse_atom(RegexParser& p) {
  char32_t c = p.pattern[p.pos++];
  switch (c) {
    case '^': return node(RegexLineStart{});
    case '$': return node(RegexLineEnd{});
    case '.': return node(RegexAny{});
    case '(': return parse_group(p);
    case '[': return parse_class(p);
    case '\\': return parse_escape(p);
    default: return node(RegexChar{c});
  }
}

// A quantifier after an atom, if one follows: {min, max, consumed}.
struct Quantifier {
  uint64_t min = 0;
  std::optional<uint64_t> max;
};

std::optional<Quantifier> parse_quantifier(RegexParser& p) {
  if (p.at_end()) return std::nullopt;
  switch (p.peek()) {
    case '*': ++p.pos; return Quantifier{0, std::nullopt};
    case '+': ++p.pos; return Quantifier{1, std::nullopt};
    case '?': ++p.pos; return Quantifier{0, 1};
    case '{': break;
    default: return std::nullopt;
  }
  size_t brace = p.pos++;
  std::optional<uint64_t> min = regex_parse_count(p);
  if (min && p.has()) {
    if (p.peek() == '}') {
      ++p.pos;
      return Quantifier{*min, *min};
    }
    if (p.peek() == ',') {
      ++p.pos;
      std::optional<uint64_t> max = regex_parse_count(p);
      if (p.has() && p.peek() == '}') {
        ++p.pos;
        return Quantifier{*min, max};
      }
    }
  }
  p.pos = brace;  // not a quantifier: the brace is read as a literal
  return std::nullopt;
}

}  // namespace

// The flags of a modifier group, "(?ims-ims:...)" (ECMA-262 §22.2.1 and the
// early errors of §22.2.1.1: no letter twice, and not "-" alone).
std::optional<std::string> regex_read_modifiers(std::u32string_view s, size_t& at, uint8_t& add, uint8_t& remove) {
  size_t k = at;
  add = remove = 0;
  bool dash = false;
  for (; k < s.size() && s[k] != ':'; ++k) {
    if (s[k] == '-' && !dash) {
      dash = true;
      continue;
    }
    const uint8_t bit = modifier_bit(s[k]);
    if (bit == 0) return "unsupported group modifier";
    if ((add | remove) & bit) return "repeated flag in group modifier";
    (dash ? remove : add) |= bit;
  }
  if (k >= s.size()) return "unclosed group modifier";
  if (dash && add == 0 && remove == 0) return "empty group modifier";
  at = k + 1;
  return std::nullopt;
}

uint32_t regex_count_capture_groups(std::u32string_view pattern, std::vector<std::u32string>* names) {
  uint32_t count = 0;
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (in_class) {
      in_class = c != ']';
    } else if (c == '[') {
      in_class = true;
    } else if (c == '(' && count < UINT32_MAX) {
      const bool plain = i + 1 >= pattern.size() || pattern[i + 1] != '?';
      const bool named = !plain && i + 2 < pattern.size() && pattern[i + 2] == '<' &&
                         (i + 3 >= pattern.size() || (pattern[i + 3] != '=' && pattern[i + 3] != '!'));
      if (plain || named) ++count;
      if (named && names) {
        const size_t close = pattern.find('>', i + 3);
        if (close != std::u32string_view::npos) names->push_back(decoded_group_name(pattern.substr(i + 3, close - i - 3)));
      }
    }
  }
  return count;
}

std::optional<uint64_t> regex_parse_count(RegexParser& p) {
  bool any = false, overflow = false;
  uint64_t value = 0;
  while (p.has() && base::is_ascii_digit(p.peek())) {
    uint64_t digit = p.pattern[p.pos++] - '0';
    any = true;
    if (value > (UINT64_MAX - digit) / 10) overflow = true;
    else value = value * 10 + digit;
  }
  if (!any || overflow) return std::nullopt;
  return value;
}

base::Result<RegexNode> regex_parse_sequence(RegexParser& p) {
  std::vector<RegexNode> items;
  while (p.has() && p.peek() != '|' && p.peek() != ')') {
    const uint32_t groups_before = p.group_count;
    auto atom = parse_atom(p);
    if (!atom) return atom;
    if (auto q = parse_quantifier(p)) {
      bool greedy = true;
      if (p.has() && p.peek() == '?') {
        greedy = false;
        ++p.pos;
      }
      atom = node(RegexRepeat{q->max, boxed(std::move(*atom)), q->min, greedy, groups_before + 1,
                              p.group_count - groups_before});
    }
    items.push_back(std::move(*atom));
  }
  if (items.size() == 1) return std::move(items[0]);
  return node(RegexConcat{std::move(items)});
}

base::Result<RegexNode> regex_parse_alternation(RegexParser& p) {
  auto first = regex_parse_sequence(p);
  if (!first) return first;
  if (!p.has() || p.peek() != '|') return first;
  std::vector<RegexNode> alternatives;
  alternatives.push_back(std::move(*first));
  while (p.has() && p.peek() == '|') {
    ++p.pos;
    auto next = regex_parse_sequence(p);
    if (!next) return next;
    alternatives.push_back(std::move(*next));
  }
  return node(RegexAlt{std::move(alternatives)});
}

}  // namespace js
