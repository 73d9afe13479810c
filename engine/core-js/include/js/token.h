#pragma once
// Tokens of a script source text and the lexer that makes them. The lexer
// tokenises the whole text before parsing and never fails: text that is not
// valid script still becomes some token list, and the parser reports errors.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace js {

using i128 = __int128;

// Numbering used in diagnostics and by the parser's switches.
enum class TokenKind : uint8_t { Identifier, Keyword, Number, BigInt, String, Punctuator, Regex, Template, Eof };

// The parts of a template literal: `cooked` and `raw` have one element more than `exprs`.
struct TemplateParts {
  std::vector<std::string> cooked;
  std::vector<std::string> raw;
  std::vector<std::string> exprs;  // source text of each substitution
  bool operator==(const TemplateParts&) const = default;
};

// Payloads of the rarer token kinds, kept apart so that a token stays small.
struct TokenExtra {
  i128 bigint = 0;     // BigInt
  std::string flags;   // Regex
  TemplateParts parts; // Template
};

struct Token {
  TokenKind kind = TokenKind::Eof;
  // A BigInt literal whose value does not fit the engine's signed 128-bit range
  // (the value is then 0); the parser refuses it.
  bool bigint_overflow = false;
  // What the literal's text breaks, for the parser to refuse: text the
  // language does not allow at all (an unterminated string, a misplaced "_"
  // in a number, a malformed escape), a legacy octal form that only sloppy
  // code allows (010, "\07", "\8"), or a template escape that only a tagged
  // template allows.
  static constexpr uint8_t kMalformed = 4, kLegacyOctal = 8, kBadEscape = 16;
  // A word spelled with escapes that spells a keyword: a name, never that
  // keyword, and no name at all where the keyword is reserved.
  static constexpr uint8_t kEscapedKeyword = 32;
  uint8_t faults = 0;
  double number = 0;  // Number
  // Identifier, Keyword, Punctuator and String texts; the pattern of a Regex.
  std::string text;
  // BigInt, Regex and Template payloads; immutable once lexed, so copies of a
  // token share them.
  std::shared_ptr<const TokenExtra> extra;

  i128 bigint() const { return extra ? extra->bigint : 0; }
  const std::string& flags() const;

  bool is(TokenKind k, std::string_view t) const { return kind == k && same_text(t); }
  bool is_punct(std::string_view t) const { return is(TokenKind::Punctuator, t); }
  bool is_keyword(std::string_view t) const { return is(TokenKind::Keyword, t); }
  // An Identifier or Keyword with the given text.
  bool is_word(std::string_view t) const {
    return (kind == TokenKind::Identifier || kind == TokenKind::Keyword) && same_text(t);
  }
  // Text comparison inlined for the short texts of punctuators and keywords.
  bool same_text(std::string_view t) const {
    if (text.size() != t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (text[i] != t[i]) return false;
    return true;
  }
  const TemplateParts& template_parts() const;
  TokenExtra& make_extra();  // for the lexer: gives a fresh payload record
};

struct TokenStream {
  std::vector<Token> tokens;           // ends with exactly one Eof
  std::vector<uint8_t> newline_before;  // 1 when a line break precedes the token
  std::vector<uint32_t> lines;          // line of the token's first character, from 1
};

TokenStream tokenize(std::string_view source);
std::vector<Token> lex_tokens(std::string_view source);

// Debug form: the variant name and its payload, e.g. Punctuator(")"), Number(1.0), Eof.
std::string token_debug_form(const Token& token);
// Text of a double with at least one fractional digit, exponent form outside [1e-4, 1e16).
std::string debug_number_text(double v);
std::string i128_to_string(i128 v);
// A text in double quotes with quotes, backslashes and control characters escaped.
std::string quote_text(std::string_view text);

}  // namespace js
