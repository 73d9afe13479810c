// Parser entry, token cursor and error reports.
#include <cmath>

#include "base/float_text.h"
#include "base/utf8.h"
#include "js/parser.h"
#include "parser/parser_state.h"

namespace js {
namespace {

const Token& eof_token() {
  static const Token eof;
  return eof;
}

// Matches each one-character bracket with its partner, one stack per bracket kind.
std::vector<int32_t> match_brackets(const BlockList<Token>& tokens) {
  std::vector<int32_t> partner(tokens.size(), -1);
  std::vector<int32_t> open[3];
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Punctuator || t.text.size() != 1) continue;
    int kind;
    bool opening;
    switch (t.text[0]) {
      case '(': kind = 0; opening = true; break;
      case ')': kind = 0; opening = false; break;
      case '[': kind = 1; opening = true; break;
      case ']': kind = 1; opening = false; break;
      case '{': kind = 2; opening = true; break;
      case '}': kind = 2; opening = false; break;
      default: continue;
    }
    if (opening) {
      open[kind].push_back(static_cast<int32_t>(i));
    } else if (!open[kind].empty()) {
      partner[static_cast<size_t>(open[kind].back())] = static_cast<int32_t>(i);
      open[kind].pop_back();
    }
  }
  return partner;
}

std::string plain_number(double v) {
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (std::isnan(v)) return "NaN";
  return base::format_f64(v);
}

std::string context_text(const Token& t) {
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword: case TokenKind::Punctuator:
      return t.text;
    case TokenKind::Number:
      return plain_number(t.number);
    case TokenKind::String: {
      std::u32string chars = base::utf8_to_utf32(t.text);
      if (chars.size() > 12) chars.resize(12);
      return "'" + base::utf32_to_utf8(chars) + "'";
    }
    default:
      return token_debug_form(t);
  }
}

}  // namespace

Parser::Parser(LexedTokens lexed, int depth_)
    : tokens(std::move(lexed.tokens)),
      newline_before(std::move(lexed.newline_before)),
      lines(std::move(lexed.lines)),
      depth(depth_),
      partner(match_brackets(tokens)) {}

const Token& Parser::at(size_t i) const { return i < tokens.size() ? tokens[i] : eof_token(); }

bool NestingGuard::ok() const { return p_.depth <= kMaxNesting * kNestingUnit; }

Token next_token(Parser& p) {
  Token t = p.current();
  ++p.pos;
  return t;
}

void skip_token(Parser& p) { ++p.pos; }

bool eat_punct(Parser& p, std::string_view text) {
  if (!p.current().is_punct(text)) return false;
  ++p.pos;
  return true;
}

Res<std::string> expect_ident(Parser& p) {
  const Token& t = p.current();
  ++p.pos;
  if (t.kind == TokenKind::Identifier || t.is_keyword("async")) return t.text;
  return base::fail("expected identifier, got " + token_debug_form(t));
}

bool is_brace_pattern_assign(const Parser& p, size_t index) {
  if (index >= p.partner.size() || !p.at(index).is_punct("{")) return false;
  int32_t close = p.partner[index];
  return close >= 0 && p.at(static_cast<size_t>(close) + 1).is_punct("=");
}

bool is_pattern_in_of(const Parser& p) {
  const Token& t = p.current();
  if (!t.is_punct("[") && !t.is_punct("{")) return false;
  int32_t close = p.partner[p.pos];
  if (close < 0) return false;
  const Token& after = p.at(static_cast<size_t>(close) + 1);
  return after.is_word("of") || after.is_word("in");
}

bool at_keyword(const Parser& p, std::string_view text) { return p.current().is_keyword(text); }

Res<void> expect_punct(Parser& p, std::string_view punct) {
  if (eat_punct(p, punct)) return {};
  return base::fail("expected '" + std::string(punct) + "', found " + token_debug_form(p.current()));
}

std::string pos_text(const Parser& p) { return std::to_string(p.pos); }

std::string error_context(const Parser& p, size_t at) {
  size_t from = at > 12 ? at - 12 : 0;
  size_t to = std::min(p.tokens.size(), at + 4);
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i == at) out += " >>>";
    out += ' ';
    out += context_text(p.tokens[i]);
  }
  size_t a = out.find_first_not_of(" \t\n\r");
  if (a == std::string::npos) return "";
  size_t b = out.find_last_not_of(" \t\n\r");
  return out.substr(a, b - a + 1);
}

Exprs exprs_of(Expr a) {
  Exprs v;
  v.push_back(std::move(a));
  return v;
}
Exprs exprs_of(Expr a, Expr b) {
  Exprs v = exprs_of(std::move(a));
  v.push_back(std::move(b));
  return v;
}
Exprs exprs_of(Expr a, Expr b, Expr c) {
  Exprs v = exprs_of(std::move(a), std::move(b));
  v.push_back(std::move(c));
  return v;
}

base::Result<std::vector<Stmt>> parse_program(std::string_view source) {
  Parser p(lex_source(source));
  Stmts out;
  for (;;) {
    while (eat_punct(p, ";")) {
    }
    if (p.current().kind == TokenKind::Eof) return out;
    uint32_t line = p.pos < p.lines.size() ? p.lines[p.pos] : 0;
    auto s = parse_statement(p);
    if (!s) return base::fail(s.error() + " (near: " + error_context(p, p.pos) + ")");
    if (line != 0) out.push_back(stmt::Line{line});
    out.push_back(std::move(*s));
  }
}

}  // namespace js
