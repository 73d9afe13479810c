// The lexer: the whole source text becomes a token list with a newline flag and
// a line number per token (ECMAScript §12). It never fails.
#include <array>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "js/token.h"
#include "parser/lexed_tokens.h"
#include "parser/lexer_literals.h"

namespace js {
namespace {

constexpr std::array<std::string_view, 37> kKeywords = {
    "var",   "let",    "const",   "function", "return",     "if",     "else",  "for",   "while",
    "do",    "break",  "continue", "true",    "false",      "null",   "new",   "typeof", "instanceof",
    "this",  "class",  "extends", "super",    "import",     "export", "default", "throw", "try",
    "catch", "finally", "switch", "case",     "void",       "delete", "in",    "yield", "async",
    "await"};

// Keywords grouped by first letter, so a word is compared with a few at most.
struct KeywordIndex {
  std::array<std::vector<std::string_view>, 26> by_first;
  KeywordIndex() {
    for (auto k : kKeywords) by_first[static_cast<size_t>(k[0] - 'a')].push_back(k);
  }
};

bool is_keyword(std::string_view word) {
  if (word.size() < 2 || word.size() > 10 || word[0] < 'a' || word[0] > 'z') return false;
  static const KeywordIndex index;
  for (auto k : index.by_first[static_cast<size_t>(word[0] - 'a')])
    if (k == word) return true;
  return false;
}

// Tried in this order; the first that matches wins, so longer operators come first.
constexpr std::array<std::string_view, 57> kPunctuators = {
    ">>>=", "===", "!==", "**=", ">>>", "<<=", ">>=", "&&=", "||=", "?\?=", "==", "!=", "<=", ">=", "&&",
    "||",   "??",  "?.",  "=>",  "++",  "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "**",
    "<<",   ">>",  "...", "+",   "-",   "*",   "/",   "%",   "=",   "<",   ">",  "!",  "~",  "&",  "|",
    "^",    "?",   ":",   ";",   ",",   ".",   "(",   ")",   "{",   "}",   "[",  "]"};

// Punctuators grouped by first character, keeping the table order.
struct PunctIndex {
  std::array<std::vector<std::string_view>, 128> by_first;
  PunctIndex() {
    for (auto p : kPunctuators) by_first[static_cast<unsigned char>(p[0])].push_back(p);
  }
};

const PunctIndex& punct_index() {
  static const PunctIndex index;
  return index;
}

std::string_view match_punctuator(const std::u32string& s, size_t p) {
  char32_t c = s[p];
  if (c >= 128) return {};
  for (auto cand : punct_index().by_first[c]) {
    if (p + cand.size() > s.size()) continue;
    bool ok = true;
    for (size_t i = 1; i < cand.size(); ++i) {
      if (s[p + i] != static_cast<char32_t>(cand[i])) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    if (cand == "?." && p + 2 < s.size() && base::is_ascii_digit(s[p + 2])) continue;
    return cand;
  }
  return {};
}

bool is_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c != 0xFEFF && base::is_white_space(c);
}

class Lexer {
 public:
  explicit Lexer(std::string_view source) : s_(base::utf8_to_utf32(source)) {}

  LexedTokens run() {
    size_t n = s_.size();
    // A hashbang line at the very start is a comment (ECMAScript §12.5).
    if (n >= 2 && s_[0] == '#' && s_[1] == '!')
      while (p_ < n && !lex::is_line_break(s_[p_])) ++p_;
    while (p_ < n) {
      if (skip_space_and_comments()) continue;
      size_t start = p_;
      Token t;
      if (lex_one(t)) {
        out_.tokens.push_back(std::move(t));
        out_.newline_before.push_back(w_);
        out_.lines.push_back(line_at(start));
        w_ = 0;
      }
    }
    out_.tokens.push_back(Token{});
    out_.newline_before.push_back(w_);
    out_.lines.push_back(line_at(n));
    return std::move(out_);
  }

 private:
  // Line of the character at `target`: one more than the line breaks before it
  // (LF, CR not followed by LF, U+2028, U+2029). Targets only grow, so the
  // count moves forward from the previous one.
  uint32_t line_at(size_t target) {
    for (; line_pos_ < target; ++line_pos_) {
      char32_t c = s_[line_pos_];
      if (c == '\n' || c == 0x2028 || c == 0x2029 ||
          (c == '\r' && !(line_pos_ + 1 < s_.size() && s_[line_pos_ + 1] == '\n')))
        ++line_;
    }
    return line_;
  }

  // Skips one run of white space or one comment; gives false at a token start.
  bool skip_space_and_comments() {
    char32_t c = s_[p_];
    size_t n = s_.size();
    if (is_space(c)) {
      if (lex::is_line_break(c)) w_ = 1;
      ++p_;
      return true;
    }
    if (c == '/' && p_ + 1 < n) {
      if (s_[p_ + 1] == '*') {
        size_t q = p_ + 2;
        while (q < n && !(s_[q] == '*' && q + 1 < n && s_[q + 1] == '/')) {
          if (s_[q] == '\n') w_ = 1;
          ++q;
        }
        p_ = q < n ? q + 2 : n;
        return true;
      }
      if (s_[p_ + 1] == '/') {
        // A line comment ends at any line terminator (ECMAScript §12.4), which
        // is then skipped as white space.
        size_t q = p_ + 2;
        while (q < n && !lex::is_line_break(s_[q])) ++q;
        p_ = q;
        return true;
      }
    }
    return false;
  }

  bool slash_starts_regex() const {
    if (out_.tokens.empty()) return true;
    const Token& last = out_.tokens.back();
    switch (last.kind) {
      case TokenKind::Identifier: case TokenKind::Number: case TokenKind::BigInt:
      case TokenKind::String: case TokenKind::Regex: case TokenKind::Template:
        return false;
      case TokenKind::Keyword:
        return last.text != "this";
      case TokenKind::Punctuator: {
        const std::string& t = last.text;
        if (t == "]" || t == "++" || t == "--") return false;
        if (t == ")") {
          // The "(" that matches this ")" was recorded when the ")" was lexed.
          int32_t open = last_close_match_;
          if (open <= 0) return false;
          const Token& before = out_.tokens[static_cast<size_t>(open) - 1];
          return before.is_keyword("if") || before.is_keyword("for") || before.is_keyword("while") ||
                 before.is(TokenKind::Identifier, "with");
        }
        return true;
      }
      default:
        return true;
    }
  }

  bool lex_one(Token& t) {
    char32_t c = s_[p_];
    size_t n = s_.size();
    if (c == '/' && slash_starts_regex()) {
      size_t q = p_;
      std::u32string body;
      if (lex::scan_regex_body(s_, q, &body)) {
        t.kind = TokenKind::Regex;
        t.text = base::utf32_to_utf8(std::u32string_view(body).substr(1, body.size() - 2));
        std::string& flags = t.make_extra().flags;
        while (q < n && base::is_ascii_alpha(s_[q])) flags += static_cast<char>(s_[q++]);
        p_ = q;
        return true;
      }
    }
    if (c == '"' || c == '\'') {
      lex::read_string(s_, p_, t);
      return true;
    }
    if (c == '`') {
      lex::read_template(s_, p_, t);
      return true;
    }
    if (base::is_ascii_digit(c) || (c == '.' && p_ + 1 < n && base::is_ascii_digit(s_[p_ + 1]))) {
      lex::read_number(s_, p_, t);
      return true;
    }
    char32_t escaped = 0;
    size_t escape_end = 0;
    bool starts_escaped = ident_escape_at(p_, escaped, escape_end) && lex::is_ident_start(escaped);
    if (lex::is_ident_start(c) || starts_escaped ||
        (c == '#' && p_ + 1 < n && lex::is_ident_start(s_[p_ + 1]))) {
      std::string word;
      bool had_escape = false;
      size_t q = p_;
      for (bool first = true;; first = false) {
        if (q < n && (first ? q == p_ : lex::is_ident_part(s_[q])) && s_[q] != '\\') {
          if (s_[q] < 0x80) word += static_cast<char>(s_[q]);
          else base::utf8_append(word, s_[q]);
          ++q;
        } else if (ident_escape_at(q, escaped, escape_end) &&
                   (first ? lex::is_ident_start(escaped) : lex::is_ident_part(escaped))) {
          base::utf8_append(word, escaped);
          had_escape = true;
          q = escape_end;
        } else {
          break;
        }
      }
      p_ = q;
      // A word written with escapes names an identifier, never a keyword.
      t.kind = c != '#' && !had_escape && is_keyword(word) ? TokenKind::Keyword : TokenKind::Identifier;
      t.text = std::move(word);
      return true;
    }
    std::string_view punct = match_punctuator(s_, p_);
    if (!punct.empty()) {
      t.kind = TokenKind::Punctuator;
      t.text = punct;
      p_ += punct.size();
      track_parens(punct);
      return true;
    }
    ++p_;  // starts nothing
    return false;
  }

  // A "\\u" escape in an identifier (ECMAScript §12.7): its code point and end.
  bool ident_escape_at(size_t q, char32_t& cp, size_t& end) const {
    size_t n = s_.size();
    if (q + 1 >= n || s_[q] != '\\' || s_[q + 1] != 'u') return false;
    uint32_t v = 0;
    size_t r = q + 2;
    if (r < n && s_[r] == '{') {
      size_t digits = 0;
      for (++r; r < n && s_[r] != '}'; ++r, ++digits) {
        int d = lex::hex_value(s_[r]);
        if (d < 0 || v > 0x10FFFF) return false;
        v = v * 16 + static_cast<uint32_t>(d);
      }
      if (r >= n || digits == 0 || v > 0x10FFFF) return false;
      end = r + 1;
    } else {
      if (r + 4 > n) return false;
      for (size_t i = r; i < r + 4; ++i) {
        int d = lex::hex_value(s_[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
      }
      end = r + 4;
    }
    if (v >= 0xD800 && v <= 0xDFFF) return false;
    cp = v;
    return true;
  }

  // Keeps the index of every open "(" so that a ")" finds its match at once.
  void track_parens(std::string_view punct) {
    if (punct == "(") {
      open_parens_.push_back(static_cast<int32_t>(out_.tokens.size()));
    } else if (punct == ")") {
      if (open_parens_.empty()) {
        last_close_match_ = -1;
      } else {
        last_close_match_ = open_parens_.back();
        open_parens_.pop_back();
      }
    }
  }

  std::u32string s_;
  size_t line_pos_ = 0;
  uint32_t line_ = 1;
  LexedTokens out_;
  size_t p_ = 0;
  uint8_t w_ = 0;
  std::vector<int32_t> open_parens_;
  int32_t last_close_match_ = -1;
};

}  // namespace

LexedTokens lex_source(std::string_view source) { return Lexer(source).run(); }

TokenStream tokenize(std::string_view source) {
  LexedTokens lexed = lex_source(source);
  TokenStream out;
  out.tokens = lexed.tokens.take();
  out.newline_before = lexed.newline_before.take();
  out.lines = lexed.lines.take();
  return out;
}

std::vector<Token> lex_tokens(std::string_view source) { return tokenize(source).tokens; }

namespace {
const TokenExtra& empty_extra() {
  static const TokenExtra empty{0, "", TemplateParts{{""}, {""}, {}}};
  return empty;
}
}  // namespace

const TemplateParts& Token::template_parts() const { return (extra ? *extra : empty_extra()).parts; }
const std::string& Token::flags() const { return (extra ? *extra : empty_extra()).flags; }

TokenExtra& Token::make_extra() {
  auto fresh = std::make_shared<TokenExtra>();
  TokenExtra& ref = *fresh;
  extra = std::move(fresh);
  return ref;
}

}  // namespace js
