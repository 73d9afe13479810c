// Number, string and template literals (ECMAScript §12.9).
#include "parser/lexer_literals.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace js::lex {
namespace {

bool is_numeric_category(char32_t c) {
  bool known = false;
  return base::has_property("N", "", c, known);
}

// Reads `s[from, to)` as a hexadecimal number: one optional leading "+", then at
// least one digit. Values above U+10FFFF are reported as 0x110000.
template <class S>
std::optional<uint32_t> read_hex(const S& s, size_t from, size_t to) {
  if (from < to && s[from] == '+') ++from;
  if (from >= to) return std::nullopt;
  uint32_t v = 0;
  for (size_t i = from; i < to; ++i) {
    int d = hex_value(s[i]);
    if (d < 0) return std::nullopt;
    v = v > 0x10FFFF ? 0x110000 : v * 16 + static_cast<uint32_t>(d);
  }
  return v > 0x10FFFF ? 0x110000 : v;
}

// A "\u" escape at `p` (the "u"): its value, advancing past it; nullopt leaves `p`
// alone when the escape is malformed. `braced` tells which form was read.
template <class S>
std::optional<uint32_t> read_unicode_escape(const S& s, size_t& p, bool& braced) {
  size_t q = p + 1;
  if (q < s.size() && s[q] == '{') {
    size_t close = q + 1;
    while (close < s.size() && s[close] != '}' && close - q < 16) ++close;
    if (close >= s.size() || s[close] != '}') return std::nullopt;
    braced = true;
    p = close + 1;
    auto v = read_hex(s, q + 1, close);
    return v ? *v : 0x110000;  // a "}" was found: the escape is consumed either way
  }
  if (q + 4 > s.size()) return std::nullopt;
  auto v = read_hex(s, q, q + 4);
  if (!v) return std::nullopt;
  braced = false;
  p = q + 4;
  return v;
}

void append_cp(std::string& out, char32_t c) { base::utf8_append(out, c); }

// One escape sequence; `p` is at the character after the backslash. Appends its
// value to `out` and leaves `p` after the sequence (string literal rules);
// gives what the sequence breaks (Token::kLegacyOctal, Token::kBadEscape) or 0.
template <class S>
uint8_t cook_escape(const S& s, size_t& p, std::string& out) {
  char32_t x = s[p];
  if (x != '\r') {
    if (size_t units = line_break_at(s, p)) {  // line continuation
      p += units;
      return 0;
    }
  }
  switch (x) {
    case '\r':
      ++p;
      if (p < s.size() && s[p] == '\n') ++p;
      return 0;
    case 'b': out += '\b'; ++p; return 0;
    case 'f': out += '\f'; ++p; return 0;
    case 'n': out += '\n'; ++p; return 0;
    case 'r': out += '\r'; ++p; return 0;
    case 't': out += '\t'; ++p; return 0;
    case 'v': out += '\v'; ++p; return 0;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
      if (x == '0' && !(p + 1 < s.size() && base::is_ascii_digit(s[p + 1]))) {
        out += '\0';
        ++p;
        return 0;
      }
      // ECMA-262 §B.1.2 LegacyOctalEscapeSequence: up to three octal digits,
      // the first of three at most 3.
      uint32_t v = 0;
      size_t digits = 0;
      const size_t most = x <= '3' ? 3 : 2;
      while (digits < most && p < s.size() && s[p] >= '0' && s[p] <= '7') {
        v = v * 8 + static_cast<uint32_t>(s[p] - '0');
        ++p;
        ++digits;
      }
      append_cp(out, v);
      return Token::kLegacyOctal;
    }
    case '8': case '9':
      take_char(s, p, out);
      return Token::kLegacyOctal;
    case 'x': {
      auto v = p + 3 <= s.size() ? read_hex(s, p + 1, p + 3) : std::nullopt;
      if (!v) {
        ++p;  // "\x" dropped, the following characters read normally
        return Token::kBadEscape;
      }
      append_cp(out, *v);
      p += 3;
      return 0;
    }
    case 'u': {
      bool braced = false;
      auto v = read_unicode_escape(s, p, braced);
      if (!v) {
        ++p;  // "\u" dropped
        return Token::kBadEscape;
      }
      if (*v > 0x10FFFF) return Token::kBadEscape;
      if (*v >= 0xD800 && *v <= 0xDBFF) {
        // A high surrogate joins an escaped low surrogate that follows it.
        size_t q = p + 1;
        if (p + 1 < s.size() && s[p] == '\\' && s[q] == 'u') {
          bool braced2 = false;
          size_t r = q;
          auto low = read_unicode_escape(s, r, braced2);
          if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            append_cp(out, 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00));
            p = r;
            return 0;
          }
        }
        append_cp(out, base::kReplacementChar);
        return 0;
      }
      if (*v >= 0xDC00 && *v <= 0xDFFF) {
        append_cp(out, base::kReplacementChar);
        return 0;
      }
      append_cp(out, *v);
      return 0;
    }
    default:
      take_char(s, p, out);
      return 0;
  }
}

i128 kI128Max = static_cast<i128>((static_cast<unsigned __int128>(1) << 127) - 1);

// Digits (underscores removed) in base 2, 8, 10 or 16 as a signed 128-bit integer.
i128 digits_to_i128(std::string_view digits, int base, bool& overflow) {
  unsigned __int128 v = 0;
  const unsigned __int128 limit = static_cast<unsigned __int128>(kI128Max);
  for (char c : digits) {
    int d = hex_value(static_cast<unsigned char>(c));
    if (v > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) {
      overflow = true;
      return 0;
    }
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  return static_cast<i128>(v);
}

// Digits in base 2, 8 or 16 as the correctly rounded double.
double radix_digits_to_double(std::string_view digits, int base) {
  std::string hex;
  if (base == 16) {
    hex = digits;
  } else {
    int bits_per = base == 2 ? 1 : 3;
    std::string bits;
    for (char c : digits) {
      int d = c - '0';
      for (int b = bits_per - 1; b >= 0; --b) bits += ((d >> b) & 1) ? '1' : '0';
    }
    while (bits.size() % 4) bits.insert(bits.begin(), '0');
    for (size_t i = 0; i < bits.size(); i += 4) {
      int n = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
      hex += "0123456789abcdef"[n];
    }
  }
  if (hex.empty()) return 0;
  double v = 0;
  auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, std::chars_format::hex);
  if (ec == std::errc::result_out_of_range) return std::strtod(("0x" + hex).c_str(), nullptr);
  if (ec != std::errc()) return 0;
  return v;
}

double decimal_to_double(const std::string& text) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) return std::strtod(text.c_str(), nullptr);
  if (ec != std::errc()) return 0;
  return v;
}

bool is_digit_of(char32_t c, int base) {
  if (c == '_') return true;
  if (base == 16) return hex_value(c) >= 0;
  return c >= '0' && c < static_cast<char32_t>('0' + base);
}

}  // namespace

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return static_cast<int>((c | 0x20) - 'a' + 10);
  return -1;
}

bool is_line_break(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// U+2E2F VERTICAL TILDE is alphabetic but Pattern_Syntax, which identifiers
// leave out (UAX #31, ID_Start and ID_Continue).
constexpr char32_t kVerticalTilde = 0x2E2F;

bool is_ident_start(char32_t c) {
  if (c < 0x80) return is_ascii_ident_start(c);
  return c != kVerticalTilde && (base::is_alphabetic(c) || base::is_id_start(c));
}

bool is_ident_part(char32_t c) {
  if (c < 0x80) return is_ascii_ident_part(c);
  if (c == 0x200C || c == 0x200D) return true;
  return c != kVerticalTilde && (base::is_alphabetic(c) || is_numeric_category(c) || base::is_id_continue(c));
}

// Whether a character right after a number would run on into it (an ASCII
// word character, a digit or an escape's backslash; ECMA-262 §12.9.3).
bool follows_as_word(char32_t c) { return c < 0x80 && (is_ascii_ident_part(c) || c == '\\'); }

// Whether the "_" at `q` stands between two digits of `base` (ECMA-262
// §12.9.3 NumericLiteralSeparator).
template <class S>
bool separator_between_digits(const S& s, size_t q, size_t first, int base) {
  return q > first && q + 1 < s.size() && is_digit_of(s[q - 1], base) && s[q - 1] != '_' &&
         is_digit_of(s[q + 1], base) && s[q + 1] != '_';
}

template <class S>
void read_number(const S& s, size_t& p, Token& out) {
  size_t n = s.size();
  const size_t start = p;
  if (s[p] == '0' && p + 1 < n) {
    char32_t k = s[p + 1] | 0x20;
    int base = k == 'x' ? 16 : k == 'b' ? 2 : k == 'o' ? 8 : 0;
    if (base) {
      size_t q = p + 2;
      std::string digits;
      while (q < n && is_digit_of(s[q], base)) {
        if (s[q] != '_') digits += static_cast<char>(s[q]);
        else if (!separator_between_digits(s, q, p + 2, base)) out.faults |= Token::kMalformed;
        ++q;
      }
      if (digits.empty()) out.faults |= Token::kMalformed;
      if (q < n && s[q] == 'n') {
        ++q;
        out.kind = TokenKind::BigInt;
        out.make_extra().bigint = digits_to_i128(digits, base, out.bigint_overflow);
      } else {
        out.kind = TokenKind::Number;
        out.number = radix_digits_to_double(digits, base);
      }
      p = q;
      if (p < n && follows_as_word(s[p])) out.faults |= Token::kMalformed;
      return;
    }
    if (base::is_ascii_digit(s[p + 1]) || s[p + 1] == '_') {
      // ECMA-262 §B.1.1: 017 (LegacyOctalIntegerLiteral) is octal, 019
      // (NonOctalDecimalIntegerLiteral) decimal; sloppy code only, no "_".
      size_t q = p + 1;
      bool octal = true;
      while (q < n && (base::is_ascii_digit(s[q]) || s[q] == '_')) {
        if (s[q] == '_') out.faults |= Token::kMalformed;
        else if (s[q] >= '8') octal = false;
        ++q;
      }
      out.faults |= Token::kLegacyOctal;
      if (octal) {
        std::string digits;
        for (size_t i = p + 1; i < q; ++i)
          if (s[i] != '_') digits += static_cast<char>(s[i]);
        out.kind = TokenKind::Number;
        out.number = radix_digits_to_double(digits, 8);
        p = q;
        if (p < n && follows_as_word(s[p])) out.faults |= Token::kMalformed;
        return;
      }
    }
  }
  std::string text;
  bool dot = false, exp = false;
  size_t q = p;
  while (q < n) {
    char32_t c = s[q];
    if (base::is_ascii_digit(c) || c == '_') {
      if (c != '_') text += static_cast<char>(c);
      else if (!separator_between_digits(s, q, start, 10) || (s[start] == '0' && q == start + 1))
        out.faults |= Token::kMalformed;
      ++q;
    } else if (c == '.' && !dot && !exp) {
      dot = true;
      text += '.';
      ++q;
    } else if ((c == 'e' || c == 'E') && !exp) {
      size_t r = q + 1;
      if (r < n && (s[r] == '+' || s[r] == '-')) ++r;
      if (r < n && base::is_ascii_digit(s[r])) {
        exp = true;
        text += 'e';
        if (s[q + 1] == '-') text += '-';
        q = q + 1 + ((s[q + 1] == '+' || s[q + 1] == '-') ? 1 : 0);
      } else {
        out.faults |= Token::kMalformed;  // an exponent without digits
        break;
      }
    } else {
      break;
    }
  }
  if (q < n && s[q] == 'n' && !dot && !exp) {
    // A BigInt has no leading zero (ECMA-262 §12.9.3: NonZeroDigit first).
    if (text.size() > 1 && text[0] == '0') out.faults |= Token::kMalformed;
    out.kind = TokenKind::BigInt;
    out.make_extra().bigint = digits_to_i128(text, 10, out.bigint_overflow);
    p = q + 1;
  } else {
    out.kind = TokenKind::Number;
    out.number = decimal_to_double(text);
    p = q;
  }
  // No identifier or digit may follow a number at once (ECMA-262 §12.9.3).
  if (p < n && follows_as_word(s[p])) out.faults |= Token::kMalformed;
}

template <class S>
void read_string(const S& s, size_t& p, Token& out) {
  char32_t quote = s[p++];
  out.kind = TokenKind::String;
  std::string& v = out.text;
  size_t n = s.size();
  while (p < n) {
    char32_t c = s[p];
    if (c == quote) {
      ++p;
      return;
    }
    if (c == '\\') {
      if (p + 1 >= n) {
        v += '\\';
        ++p;
        break;
      }
      ++p;
      const uint8_t fault = cook_escape(s, p, v);
      out.faults |= fault == Token::kBadEscape ? Token::kMalformed : fault;
      continue;
    }
    // A line feed or carriage return ends no string (U+2028 and U+2029 may stand in one).
    if (c == '\n' || c == '\r') out.faults |= Token::kMalformed;
    if (c < 0x80) {
      v += static_cast<char>(c);
      ++p;
    } else {
      take_char(s, p, v);
    }
  }
  out.faults |= Token::kMalformed;  // no closing quote
}

template <class S>
bool scan_regex_body(const S& s, size_t& p, std::string* out) {
  size_t q = p + 1;
  bool in_class = false;
  size_t n = s.size();
  while (q < n) {
    char32_t c = s[q];
    if (c == '\n') return false;
    if (c == '\\') {
      q += 2;
      continue;
    }
    if (c == '[') in_class = true;
    else if (c == ']') in_class = false;
    else if (c == '/' && !in_class) {
      if (out) *out += units_text(s, p, q + 1 - p);
      p = q + 1;
      return true;
    }
    ++q;
  }
  return false;
}

namespace {

bool continues_operand(char32_t c) {
  return base::is_ascii_alnum(c) || c == '_' || c == '$' || c == ')' || c == ']' || c == '}' ||
         c == '"' || c == '\'' || c == '`' || (c >= 0x80 && (is_ident_part(c)));
}

// The last character of UTF-8 text that is not white space, or 0.
char32_t last_char_not_space(const std::string& text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t at = start;
    char32_t c = base::utf8_next(std::string_view(text).substr(0, end), at);
    if (!base::is_white_space(c)) return c;
    end = start;
  }
  return 0;
}

// Scans a substitution's source text from `p` (after "${") up to the "}" that
// closes it, which is consumed but not copied. Nested templates and their
// substitutions are followed with an explicit stack, not by recursion.
template <class S>
std::string scan_substitution(const S& s, size_t& p) {
  struct Frame {
    bool in_template;  // false: inside a substitution
    size_t braces;
    char32_t last;     // last non-space character copied in this substitution
  };
  std::vector<Frame> stack{{false, 1, 0}};
  std::string out;
  size_t n = s.size();
  auto note = [&](Frame& f) {
    if (char32_t c = last_char_not_space(out)) f.last = c;
  };
  auto put = [&](char32_t unit) { append_unit(s, out, unit); };
  while (p < n) {
    Frame& f = stack.back();
    char32_t c = s[p];
    if (f.in_template) {
      if (c == '\\') {
        put(c);
        if (p + 1 < n) put(s[p + 1]);
        p += 2;
      } else if (c == '`') {
        put(c);
        ++p;
        stack.pop_back();
        stack.back().last = '`';
      } else if (c == '$' && p + 1 < n && s[p + 1] == '{') {
        out += "${";
        p += 2;
        stack.push_back({false, 1, 0});
      } else {
        put(c);
        ++p;
      }
      continue;
    }
    size_t before = out.size();
    if (c == '"' || c == '\'') {
      put(c);
      ++p;
      while (p < n && s[p] != c) {
        if (s[p] == '\\' && p + 1 < n) put(s[p++]);
        put(s[p++]);
      }
      if (p < n) put(s[p++]);
    } else if (c == '`') {
      put(c);
      ++p;
      f.last = '`';
      stack.push_back({true, 0, 0});
      continue;
    } else if (c == '{') {
      ++f.braces;
      put(c);
      ++p;
    } else if (c == '}') {
      if (--f.braces == 0) {
        ++p;
        stack.pop_back();
        if (stack.empty()) return out;
        put(c);  // closes a nested template's substitution
        continue;
      }
      put(c);
      ++p;
    } else if (c == '/') {
      if (f.last == 0 || !continues_operand(f.last)) {
        if (!scan_regex_body(s, p, &out)) {
          // No closing slash on the line: copy up to the line feed.
          while (p < n && s[p] != '\n') put(s[p++]);
        }
        while (p < n && base::is_ascii_alpha(s[p])) put(s[p++]);
      } else if (p + 1 < n && s[p + 1] == '*') {
        size_t q = p + 2;
        while (q + 1 < n && !(s[q] == '*' && s[q + 1] == '/')) ++q;
        q = q + 1 < n ? q + 2 : n;
        out += units_text(s, p, q - p);
        p = q;
      } else if (p + 1 < n && s[p + 1] == '/') {
        while (p < n && s[p] != '\n') put(s[p++]);
      } else {
        put(c);
        ++p;
      }
    } else {
      put(c);
      ++p;
    }
    if (out.size() != before) note(stack.back());
  }
  return out;
}

}  // namespace

namespace {

// `text` with each CR LF and lone CR written as LF (a line continuation's
// raw form in a template, ECMA-262 §13.2.8.6).
void append_with_lf_line_ends(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
}

}  // namespace

template <class S>
void read_template(const S& s, size_t& p, Token& out) {
  ++p;  // the opening backtick
  TemplateParts* parts = &out.make_extra().parts;
  std::string cooked, raw;
  size_t n = s.size();
  bool closed = false;
  while (p < n) {
    char32_t c = s[p];
    if (c == '`') {
      ++p;
      closed = true;
      break;
    }
    if (c == '$' && p + 1 < n && s[p + 1] == '{') {
      parts->cooked.push_back(std::move(cooked));
      parts->raw.push_back(std::move(raw));
      cooked.clear();
      raw.clear();
      p += 2;
      parts->exprs.push_back(scan_substitution(s, p));
      continue;
    }
    if (c == '\\' && p + 1 < n) {
      size_t start = p;
      ++p;
      if (cook_escape(s, p, cooked)) out.faults |= Token::kBadEscape;
      append_with_lf_line_ends(raw, units_text(s, start, p - start));
      continue;
    }
    // ECMA-262 §13.2.8.6: a CR LF or a lone CR in template text is an LF in
    // both the cooked and the raw strings.
    if (c == '\r') {
      p += p + 1 < n && s[p + 1] == '\n' ? 2 : 1;
      cooked += '\n';
      raw += '\n';
      continue;
    }
    size_t from = cooked.size();
    take_char(s, p, cooked);
    raw.append(cooked, from);
  }
  parts->cooked.push_back(std::move(cooked));
  parts->raw.push_back(std::move(raw));
  if (!closed) out.faults |= Token::kMalformed;
  out.kind = TokenKind::Template;
}

template void read_number(const Utf8Units&, size_t&, Token&);
template void read_number(const WideUnits&, size_t&, Token&);
template void read_string(const Utf8Units&, size_t&, Token&);
template void read_string(const WideUnits&, size_t&, Token&);
template void read_template(const Utf8Units&, size_t&, Token&);
template void read_template(const WideUnits&, size_t&, Token&);
template bool scan_regex_body(const Utf8Units&, size_t&, std::string*);
template bool scan_regex_body(const WideUnits&, size_t&, std::string*);

}  // namespace js::lex
