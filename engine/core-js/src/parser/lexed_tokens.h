#pragma once
// The lexer's output as the parser reads it: 16-byte token records in fixed
// blocks, never copied into one contiguous list. A record's text is a view of
// the source where the source spells it as it is; texts that escapes change,
// and the payloads of the rarer kinds, live in the list's own store.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "js/token.h"
#include "parser/block_list.h"

namespace js {

// Punctuators in the order the lexer tries them (longer ones first); a
// punctuator record holds its index here.
inline constexpr std::array<std::string_view, 57> kPunctuators = {
    ">>>=", "===", "!==", "**=", ">>>", "<<=", ">>=", "&&=", "||=", "?\?=", "==", "!=", "<=", ">=", "&&",
    "||",   "??",  "?.",  "=>",  "++",  "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "**",
    "<<",   ">>",  "...", "+",   "-",   "*",   "/",   "%",   "=",   "<",   ">",  "!",  "~",  "&",  "|",
    "^",    "?",   ":",   ";",   ",",   ".",   "(",   ")",   "{",   "}",   "[",  "]"};

// A punctuator named by its text where the parser writes it, found in the
// table when the parser is compiled (an unknown text does not compile).
struct PunctName {
  uint16_t index;
  consteval PunctName(const char* text) : index(index_of(text)) {}  // NOLINT: implicit by design
  std::string_view text() const { return kPunctuators[index]; }

 private:
  static consteval uint16_t index_of(std::string_view text) {
    for (size_t i = 0; i < kPunctuators.size(); ++i)
      if (kPunctuators[i] == text) return static_cast<uint16_t>(i);
    throw "not a punctuator";
  }
};

struct Lexeme {
  static constexpr uint8_t kNewlineBefore = 1, kBigIntOverflow = 2;
  static constexpr uint8_t kMalformed = Token::kMalformed, kLegacyOctal = Token::kLegacyOctal,
                           kBadEscape = Token::kBadEscape, kEscapedKeyword = Token::kEscapedKeyword;
  union {
    const char* chars;            // Identifier, Keyword, String, Regex (pattern, then "/" and the flags)
    double number;                // Number
    const i128* big;              // BigInt
    const TemplateParts* parts;   // Template
    int32_t partner;              // one-character brackets: index of the closing token, or -1
  };
  // The text length of an Identifier, Keyword, String or Regex (whose place
  // in the source its pointer gives, when the text is viewed in place). A
  // Punctuator keeps one more than its start's byte offset here, a Number,
  // BigInt or Template one more than its end's (0: not known).
  uint32_t size = 0;
  TokenKind kind = TokenKind::Eof;
  uint8_t bits = 0;
  uint16_t aux = 0;  // punctuator index; the flag count of a Regex

  Lexeme() : chars(nullptr) {}

  [[gnu::always_inline]] std::string_view text() const {
    if (kind == TokenKind::Punctuator) return kPunctuators[aux];
    if (kind == TokenKind::Number || kind == TokenKind::BigInt || kind == TokenKind::Template || kind == TokenKind::Eof)
      return {};
    return {chars, size};
  }
  std::string text_copy() const { return std::string(text()); }
  std::string_view flags() const { return kind == TokenKind::Regex ? std::string_view(chars + size + 1, aux) : ""; }
  i128 bigint() const { return kind == TokenKind::BigInt ? *big : 0; }
  bool bigint_overflow() const { return (bits & kBigIntOverflow) != 0; }
  bool newline_before() const { return (bits & kNewlineBefore) != 0; }
  bool has_fault(uint8_t fault) const { return (bits & fault) != 0; }
  const TemplateParts& template_parts() const;

  bool is(TokenKind k, std::string_view t) const {
    if (kind != k) return false;
    if (k == TokenKind::Punctuator) return same_chars(kPunctuators[aux], t);
    return same_chars(text(), t);
  }
  bool is_punct(PunctName p) const { return kind == TokenKind::Punctuator && aux == p.index; }
  bool is_keyword(std::string_view t) const { return kind == TokenKind::Keyword && same_text(t); }
  // A word as written: one spelled with escapes is no keyword, nor a word
  // that acts as one in places (`of`, `static`).
  bool is_word(std::string_view t) const {
    return (kind == TokenKind::Identifier || kind == TokenKind::Keyword) && same_text(t) && !has_fault(kEscapedKeyword);
  }
  // For an Identifier or Keyword only.
  bool same_text(std::string_view t) const { return same_chars({chars, size}, t); }
  // Inlined for the short texts of punctuators and keywords.
  [[gnu::always_inline]] static bool same_chars(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  bool is_bracket() const { return kind == TokenKind::Punctuator && aux >= kFirstBracket; }
  static constexpr uint16_t kFirstBracket = 51;  // "(", ")", "{", "}", "[", "]"
};
static_assert(sizeof(Lexeme) == 16);
static_assert(kPunctuators[Lexeme::kFirstBracket] == "(" && kPunctuators[Lexeme::kFirstBracket + 5] == "]");

// Storage for what token records point to outside the source.
class LexemeStore {
 public:
  // A lasting copy of `text`.
  const char* keep(std::string_view text);
  const i128* keep(i128 value) { return &bigints_.emplace_back(value); }
  const TemplateParts* keep(TemplateParts parts) { return &templates_.emplace_back(std::move(parts)); }

 private:
  static constexpr size_t kBlockSize = 16384;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0, capacity_ = 0;
  std::deque<i128> bigints_;
  std::deque<TemplateParts> templates_;
};

// (first token index, line from 1) for each run of tokens on one line.
using LineRuns = std::vector<std::pair<uint32_t, uint32_t>>;
uint32_t line_of_token(const LineRuns& runs, size_t index);
// The run that holds token `index` (0 when none starts at or before it).
size_t line_run_of_token(const LineRuns& runs, size_t index);

struct LexedTokens {
  BlockList<Lexeme> tokens;  // ends with exactly one Eof
  LineRuns line_runs;
  std::unique_ptr<LexemeStore> store = std::make_unique<LexemeStore>();
  bool stray_character = false;  // a character that starts no token (skipped), or an unclosed comment
  bool html_like_comment = false;  // an HTML-like comment (skipped), which modules do not have
};

LexedTokens lex_source(std::string_view source);
// The full record of a token, as the public token list gives it.
Token unpack_token(const Lexeme& t);
std::string token_debug_form(const Lexeme& t);

}  // namespace js
