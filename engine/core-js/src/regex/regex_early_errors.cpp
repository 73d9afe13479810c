// The early errors of a pattern (ECMA-262 §22.2.1.1), read over the grammar
// the flags choose: a unicode pattern keeps the strict grammar of §22.2.1,
// any other the web's extensions of §B.1.2 (a lone brace or bracket is a
// literal, an unknown escape the character, a lookahead may be quantified).
// The compiler's own reader is permissive; this check runs before it.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "base/utf8.h"
#include "js/regex.h"
#include "regex_parser.h"

namespace js {
namespace {

bool is_syntax_character(char32_t c) {
  return c == '^' || c == '$' || c == '\\' || c == '.' || c == '*' || c == '+' || c == '?' || c == '(' ||
         c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '|';
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
int hex_digit(char32_t c) {
  if (is_digit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The binary properties a pattern may name (ECMA-262 table "Binary Unicode
// property aliases"), long names and short ones.
bool is_listed_binary_property(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "ASCII", "ASCII_Hex_Digit", "AHex", "Alphabetic", "Alpha", "Any", "Assigned", "Bidi_Control", "Bidi_C",
      "Bidi_Mirrored", "Bidi_M", "Case_Ignorable", "CI", "Cased", "Changes_When_Casefolded", "CWCF",
      "Changes_When_Casemapped", "CWCM", "Changes_When_Lowercased", "CWL", "Changes_When_NFKC_Casefolded", "CWKCF",
      "Changes_When_Titlecased", "CWT", "Changes_When_Uppercased", "CWU", "Dash", "Default_Ignorable_Code_Point",
      "DI", "Deprecated", "Dep", "Diacritic", "Dia", "Emoji", "Emoji_Component", "EComp", "Emoji_Modifier", "EMod",
      "Emoji_Modifier_Base", "EBase", "Emoji_Presentation", "EPres", "Extended_Pictographic", "ExtPict", "Extender",
      "Ext", "Grapheme_Base", "Gr_Base", "Grapheme_Extend", "Gr_Ext", "Hex_Digit", "Hex", "IDS_Binary_Operator",
      "IDSB", "IDS_Trinary_Operator", "IDST", "ID_Continue", "IDC", "ID_Start", "IDS", "Ideographic", "Ideo",
      "Join_Control", "Join_C", "Logical_Order_Exception", "LOE", "Lowercase", "Lower", "Math",
      "Noncharacter_Code_Point", "NChar", "Pattern_Syntax", "Pat_Syn", "Pattern_White_Space", "Pat_WS",
      "Quotation_Mark", "QMark", "Radical", "Regional_Indicator", "RI", "Sentence_Terminal", "STerm", "Soft_Dotted",
      "SD", "Terminal_Punctuation", "Term", "Unified_Ideograph", "UIdeo", "Uppercase", "Upper", "Variation_Selector",
      "VS", "White_Space", "space", "XID_Continue", "XIDC", "XID_Start", "XIDS"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// A \p{...} text the language allows: a listed binary property, a
// General_Category value alone, or gc/sc/scx (long or short) = a value the
// matcher knows.
bool is_known_property(const std::string& text) {
  if (size_t eq = text.find('='); eq != std::string::npos) {
    std::string key = text.substr(0, eq);
    if (key != "General_Category" && key != "gc" && key != "Script" && key != "sc" && key != "Script_Extensions" &&
        key != "scx")
      return false;
    return regex_unicode_property_known(text);
  }
  if (is_listed_binary_property(text)) return regex_unicode_property_known(text);
  // A lone name that is no binary property must be a General_Category value.
  return regex_unicode_property_known("General_Category=" + text);
}

// One class atom's first and last UTF-16 unit (a code point in a unicode
// pattern: both the same), or none for a class escape such as \d.
// A group name as written, its \\u escapes (\\uXXXX, an escaped pair of
// surrogates, \\u{X}) decoded: a name and a reference to it compare so.
std::u32string decoded_name(std::u32string_view raw) {
  auto hex_at = [&](size_t at, size_t count) -> std::optional<uint32_t> {
    if (at + count > raw.size()) return std::nullopt;
    uint32_t v = 0;
    for (size_t k = at; k < at + count; ++k) {
      const int d = hex_digit(raw[k]);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
  };
  std::u32string out;
  for (size_t k = 0; k < raw.size();) {
    if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == 'u') {
      if (k + 2 < raw.size() && raw[k + 2] == '{') {
        const size_t close = raw.find('}', k + 3);
        if (close != std::u32string_view::npos && close > k + 3 && close - k - 3 <= 8) {
          if (auto v = hex_at(k + 3, close - k - 3); v && *v <= 0x10FFFF) {
            out += static_cast<char32_t>(*v);
            k = close + 1;
            continue;
          }
        }
      } else if (auto v = hex_at(k + 2, 4)) {
        k += 6;
        if (*v >= 0xD800 && *v <= 0xDBFF && k + 1 < raw.size() && raw[k] == '\\' && raw[k + 1] == 'u') {
          if (auto low = hex_at(k + 2, 4); low && *low >= 0xDC00 && *low <= 0xDFFF) {
            out += static_cast<char32_t>(0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00));
            k += 6;
            continue;
          }
        }
        out += static_cast<char32_t>(*v);
        continue;
      }
    }
    out += raw[k++];
  }
  return out;
}

struct ClassAtom {
  std::optional<std::pair<char32_t, char32_t>> units;
};

struct Checker {
  std::u32string_view s;
  bool unicode = false;
  bool sets = false;  // the v flag: a class holds set syntax
  size_t i = 0;
  size_t depth = 0;
  uint32_t groups = 0;                 // capturing groups in the whole pattern
  std::vector<std::u32string> names;  // group names in the whole pattern
  // The names declared so far that a new name may not repeat: those before
  // it in its alternative and in the alternatives around it (ECMA-262
  // §22.2.1.1: a name may repeat only in another alternative).
  std::vector<std::u32string> seen_names;
  std::string error;

  bool fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }
  bool at_end() const { return i >= s.size(); }
  char32_t peek(size_t ahead = 0) const { return i + ahead < s.size() ? s[i + ahead] : 0; }
  bool has(size_t ahead = 0) const { return i + ahead < s.size(); }

  // Counts the capturing groups and gathers their names before the check,
  // since a reference may come before its group.
  void count_groups() { groups = regex_count_capture_groups(s, &names); }

  // "{n}", "{n,}" or "{n,m}" at the cursor: its bounds when it is one.
  std::optional<std::pair<uint64_t, std::optional<uint64_t>>> braced_bounds(size_t& after) const {
    size_t k = i + 1;
    auto number = [&](std::optional<uint64_t>& out) {
      size_t from = k;
      uint64_t v = 0;
      while (k < s.size() && is_digit(s[k])) {
        v = v > UINT64_MAX / 16 ? v : v * 10 + (s[k] - '0');
        ++k;
      }
      if (k > from) out = v;
      return k > from;
    };
    std::optional<uint64_t> lo, hi;
    if (!number(lo)) return std::nullopt;
    if (k < s.size() && s[k] == '}') {
      after = k + 1;
      return std::make_pair(*lo, lo);
    }
    if (k >= s.size() || s[k] != ',') return std::nullopt;
    ++k;
    number(hi);
    if (k >= s.size() || s[k] != '}') return std::nullopt;
    after = k + 1;
    return std::make_pair(*lo, hi);
  }

  bool disjunction() {
    const size_t before = seen_names.size();
    std::vector<std::u32string> declared;
    for (;;) {
      if (!alternative()) return false;
      declared.insert(declared.end(), std::make_move_iterator(seen_names.begin() + static_cast<std::ptrdiff_t>(before)),
                      std::make_move_iterator(seen_names.end()));
      seen_names.resize(before);
      if (!has() || peek() != '|') break;
      ++i;
    }
    seen_names.insert(seen_names.end(), std::make_move_iterator(declared.begin()),
                      std::make_move_iterator(declared.end()));
    return true;
  }

  bool alternative() {
    while (has() && peek() != '|' && peek() != ')') {
      if (!term()) return false;
    }
    return true;
  }

  bool quantifier_follows(bool quantifiable) {
    char32_t c = peek();
    if (!has()) return true;
    size_t after = 0;
    if (c == '*' || c == '+' || c == '?') {
      after = i + 1;
    } else if (c == '{') {
      auto bounds = braced_bounds(after);
      if (!bounds) {
        if (unicode) return fail("incomplete quantifier");
        return true;  // a literal brace, read as the next term
      }
      if (bounds->second && *bounds->second < bounds->first) return fail("numbers out of order in {} quantifier");
    } else {
      return true;
    }
    if (!quantifiable) return fail("nothing to repeat");
    i = after;
    if (has() && peek() == '?') ++i;
    return true;
  }

  bool term() {
    char32_t c = s[i];
    switch (c) {
      case '^': case '$':
        ++i;
        return quantifier_follows(false);
      case '*': case '+': case '?':
        return fail("nothing to repeat");
      case '{': {
        size_t after = 0;
        if (unicode || braced_bounds(after)) return fail("nothing to repeat");
        ++i;
        return quantifier_follows(true);
      }
      case '}': case ']':
        if (unicode) return fail("lone quantifier brackets");
        ++i;
        return quantifier_follows(true);
      case '(':
        return group();
      case '[':
        ++i;
        if (!character_class()) return false;
        return quantifier_follows(true);
      case '\\': {
        bool quantifiable = true;
        if (!atom_escape(quantifiable)) return false;
        return quantifier_follows(quantifiable);
      }
      default:
        ++i;
        return quantifier_follows(true);
    }
  }

  bool group() {
    if (++depth > kRegexMaxNesting) return fail("pattern nesting too deep");
    ++i;  // "("
    bool quantifiable = true;
    if (peek() == '?') {
      char32_t k = peek(1);
      if (k == ':') {
        i += 2;
      } else if (k == '=' || k == '!') {
        i += 2;
        quantifiable = !unicode;  // ECMA-262 §B.1.2 QuantifiableAssertion
      } else if (k == '<' && (peek(2) == '=' || peek(2) == '!')) {
        i += 3;
        quantifiable = false;
      } else if (k == '<') {
        i += 2;
        if (!group_name()) return false;
      } else if (regex_modifier_begins(k)) {
        i += 1;
        uint8_t add, remove;
        if (std::optional<std::string> bad = regex_read_modifiers(s, i, add, remove)) return fail(*bad);
      } else {
        return fail("unsupported group modifier");
      }
    }
    if (!disjunction()) return false;
    if (!has() || peek() != ')') return fail("unclosed group");
    ++i;
    --depth;
    return quantifier_follows(quantifiable);
  }

  // A group's name up to its ">": an identifier, given once in the pattern.
  bool group_name() {
    std::u32string name;
    while (has() && peek() != '>') {
      char32_t c = s[i++];
      if (c == '\\') {
        if (peek() != 'u') return fail("invalid capture group name");
        ++i;
        auto v = unicode_escape_value(true);
        if (!v) return fail("invalid capture group name");
        c = *v;
      }
      bool ok = name.empty() ? (c == '$' || c == '_' || base::is_id_start(c))
                             : (c == '$' || c == 0x200C || c == 0x200D || base::is_id_continue(c));
      if (!ok) return fail("invalid capture group name");
      name += c;
    }
    if (!has() || name.empty()) return fail("invalid capture group name");
    ++i;  // ">"
    if (std::find(seen_names.begin(), seen_names.end(), name) != seen_names.end())
      return fail("duplicate capture group name");
    seen_names.push_back(std::move(name));
    return true;
  }

  // After "\u": the escape's value, none when it is malformed; `braces`
  // allows \u{...} and joins an escaped surrogate pair (a unicode pattern, a
  // group name).
  std::optional<char32_t> unicode_escape_value(bool braces) {
    if (braces && peek() == '{') {
      size_t k = i + 1;
      uint32_t v = 0;
      size_t digits = 0;
      while (k < s.size() && hex_digit(s[k]) >= 0) {
        v = v > 0x10FFFF ? v : v * 16 + static_cast<uint32_t>(hex_digit(s[k]));
        ++k;
        ++digits;
      }
      if (digits == 0 || k >= s.size() || s[k] != '}' || v > 0x10FFFF) return std::nullopt;
      i = k + 1;
      return v;
    }
    auto four = [&](size_t at) -> std::optional<char32_t> {
      if (at + 4 > s.size()) return std::nullopt;
      uint32_t v = 0;
      for (size_t k = at; k < at + 4; ++k) {
        int d = hex_digit(s[k]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
      }
      return v;
    };
    auto v = four(i);
    if (!v) return std::nullopt;
    i += 4;
    if (braces && *v >= 0xD800 && *v <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
      if (auto low = four(i + 2); low && *low >= 0xDC00 && *low <= 0xDFFF) {
        i += 6;
        return 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00);
      }
    }
    return v;
  }

  bool property_escape() {
    // At "\p" or "\P" in a unicode pattern.
    i += 2;
    if (peek() != '{') return fail("invalid property name");
    size_t close = s.find('}', i);
    if (close == std::u32string_view::npos) return fail("invalid property name");
    std::string text = base::utf32_to_utf8(std::u32string(s.substr(i + 1, close - i - 1)));
    if (!is_known_property(text)) return fail("invalid property name");
    i = close + 1;
    return true;
  }

  // An escape outside a class; `quantifiable` turns false for \b and \B.
  bool atom_escape(bool& quantifiable) {
    if (!has(1)) return fail("dangling backslash");
    char32_t c = s[i + 1];
    if (c == 'b' || c == 'B') {
      i += 2;
      quantifiable = false;
      return true;
    }
    if (c >= '1' && c <= '9') {
      size_t k = i + 1;
      uint64_t n = 0;
      while (k < s.size() && is_digit(s[k])) {
        n = n > 1000000 ? n : n * 10 + (s[k] - '0');
        ++k;
      }
      if (unicode && n > groups) return fail("invalid escape");
      i = k;
      return true;
    }
    if (c == 'k') {
      if (!unicode && names.empty()) {
        i += 2;  // an identity escape of "k" (ECMA-262 §B.1.2)
        return true;
      }
      i += 2;
      if (peek() != '<') return fail("invalid named reference");
      size_t close = s.find('>', i);
      if (close == std::u32string_view::npos) return fail("invalid named reference");
      const std::u32string name = decoded_name(s.substr(i + 1, close - i - 1));
      if (std::find(names.begin(), names.end(), name) == names.end()) return fail("invalid named capture referenced");
      i = close + 1;
      return true;
    }
    if (unicode && (c == 'p' || c == 'P')) return property_escape();
    ClassAtom unused;
    return character_escape(false, unused);
  }

  // An escape that stands for characters (or a class escape such as \d), in
  // a class or outside one; the cursor is at the "\".
  bool character_escape(bool in_class, ClassAtom& atom) {
    char32_t c = s[i + 1];
    auto single = [&](char32_t v, size_t width) {
      atom.units = std::make_pair(v, v);
      i += width;
      return true;
    };
    switch (c) {
      case 'd': case 'D': case 's': case 'S': case 'w': case 'W':
        i += 2;
        return true;
      case 'f': return single('\f', 2);
      case 'n': return single('\n', 2);
      case 'r': return single('\r', 2);
      case 't': return single('\t', 2);
      case 'v': return single('\v', 2);
      case 'c': {
        char32_t letter = peek(2);
        if (is_ascii_letter(letter) || (!unicode && in_class && (is_digit(letter) || letter == '_')))
          return single(letter % 32, 3);
        if (unicode) return fail("invalid unicode escape");
        return single('\\', 1);  // the backslash alone, then "c" read as a literal
      }
      case '0':
        if (!is_digit(peek(2))) return single(0, 2);
        if (unicode) return fail("invalid decimal escape");
        break;
      case 'x': {
        if (hex_digit(peek(2)) >= 0 && hex_digit(peek(3)) >= 0)
          return single(static_cast<char32_t>(hex_digit(peek(2)) * 16 + hex_digit(peek(3))), 4);
        if (unicode) return fail("invalid escape");
        return single('x', 2);
      }
      case 'u': {
        i += 2;
        auto v = unicode_escape_value(unicode);
        if (!v) {
          if (unicode) return fail("invalid unicode escape");
          atom.units = std::make_pair(char32_t{'u'}, char32_t{'u'});
          return true;
        }
        atom.units = std::make_pair(*v, *v);
        return true;
      }
      case 'b':
        if (in_class) return single(0x08, 2);
        break;
      case '-':
        if (in_class && unicode) return single('-', 2);
        break;
      default: break;
    }
    if (in_class && (c == 'p' || c == 'P') && unicode) return property_escape();
    if (!unicode && is_digit(c)) {
      // A legacy octal escape (or a decimal escape above the group count).
      uint32_t v = 0;
      size_t k = i + 1;
      while (k < s.size() && k < i + 4 && s[k] >= '0' && s[k] <= '7' && v * 8 + (s[k] - '0') <= 0377) {
        v = v * 8 + (s[k] - '0');
        ++k;
      }
      if (k == i + 1) return single(c, 2);  // \8 and \9 stand for themselves
      atom.units = std::make_pair(v, v);
      i = k;
      return true;
    }
    if (unicode) {
      if (is_syntax_character(c) || c == '/') return single(c, 2);
      return fail("invalid escape");
    }
    if (c == 'k' && !names.empty()) return fail("invalid named reference");
    return single(c, 2);
  }

  // One class atom at the cursor (inside the brackets).
  bool class_atom(ClassAtom& atom) {
    char32_t c = s[i];
    if (c == '\\') {
      if (!has(1)) return fail("dangling backslash in class");
      return character_escape(true, atom);
    }
    // Under the v flag these stand in a class only escaped (ECMA-262 §22.2.1:
    // ClassSetSyntaxCharacter).
    if (sets && (c == '(' || c == ')' || c == '{' || c == '}' || c == '/' || c == '|'))
      return fail("invalid character in a class under the v flag");
    ++i;
    // A pattern without the unicode flag reads an astral character as its two UTF-16 units.
    if (!unicode && c > 0xFFFF)
      atom.units = std::make_pair(static_cast<char32_t>(0xD800 + ((c - 0x10000) >> 10)),
                                  static_cast<char32_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    else atom.units = std::make_pair(c, c);
    return true;
  }

  bool character_class() {
    if (peek() == '^') ++i;
    for (;;) {
      if (!has()) return fail("unclosed character class");
      if (peek() == ']') {
        ++i;
        return true;
      }
      ClassAtom lo;
      if (!class_atom(lo)) return false;
      if (peek() == '-' && has(1) && peek(1) != ']') {
        ++i;
        ClassAtom hi;
        if (!class_atom(hi)) return false;
        if (!lo.units || !hi.units) {
          if (unicode) return fail("invalid character class");
          continue;  // ECMA-262 §B.1.2: a class escape at an end makes the "-" a literal
        }
        if (lo.units->second > hi.units->first) return fail("range out of order in character class");
      }
    }
  }
};

}  // namespace

std::optional<std::string> regex_early_error(std::string_view pattern, std::string_view flags) {
  std::u32string text = base::utf8_to_utf32(pattern);
  Checker c;
  c.s = text;
  c.unicode = flags.find('u') != std::string_view::npos || flags.find('v') != std::string_view::npos;
  c.sets = flags.find('v') != std::string_view::npos;
  c.count_groups();
  if (!c.disjunction()) return c.error;
  if (c.has()) return std::string(c.peek() == ')' ? "unexpected ')' in pattern" : "unexpected character");
  return std::nullopt;
}

}  // namespace js
