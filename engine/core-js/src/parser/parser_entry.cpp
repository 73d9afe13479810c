// Parser entry, token cursor and error reports.
#include <algorithm>
#include <cmath>

#include "base/float_text.h"
#include "base/utf8.h"
#include "js/parser.h"
#include "parser/parser_state.h"

namespace js {
namespace {

// For error texts only; property keys go through number_key_text, which spells infinity the way
// the language does.
std::string plain_number(double v) {
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (std::isnan(v)) return "NaN";
  return base::format_f64(v);
}

std::string context_text(const Lexeme& t) {
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword: case TokenKind::Punctuator:
      return std::string(t.text());
    case TokenKind::Number:
      return plain_number(t.number);
    case TokenKind::String: {
      std::u32string chars = base::utf8_to_utf32(t.text());
      // Cut in code points rather than bytes, so a long string never ends in half a UTF-8
      // sequence.
      if (chars.size() > 12) chars.resize(12);
      return "'" + base::utf32_to_utf8(chars) + "'";
    }
    default:
      return token_debug_form(t);
  }
}

}  // namespace

// Takes over the lexer's lists but knows neither the source text nor the kind of code; parse_unit
// sets those before reading anything. A nonzero `depth_` starts with that much of the nesting
// budget already spent.
Parser::Parser(LexedTokens lexed, int depth_)
    : tokens(std::move(lexed.tokens)), line_runs(std::move(lexed.line_runs)), store(std::move(lexed.store)),
      stray_character(lexed.stray_character), html_like_comment(lexed.html_like_comment), depth(depth_) {}

void Parser::release_passed_tokens() {
  // Error texts show up to 12 tokens before the failure.
  constexpr size_t kLookBehind = 64;
  // Guards the unsigned subtraction: at position 100 tokens from 36 on are kept, at position 50
  // all of them.
  size_t keep = pos > kLookBehind ? pos - kLookBehind : 0;
  // Pins nest, so the first is the outermost, and keeping everything from it on covers the inner
  // ones as well.
  if (!pins.empty()) keep = std::min(keep, pins.front());
  tokens.drop_before(keep);
}

uint32_t Parser::line(size_t i) const {
  // Statements ask in source order, so the run of the last answer or one a
  // few runs after it mostly holds the token.
  size_t n = line_runs.size();
  size_t r = line_hint < n ? line_hint : 0;
  if (n != 0 && line_runs[r].first <= i) {
    // Tries at most eight runs. A token before the hint, or further ahead than that, goes to the
    // full lookup below, which also resets the hint.
    for (size_t last = std::min(n, r + 8); r < last; ++r) {
      // The last run has no successor to bound it, so it holds every token from its start on.
      if (r + 1 == n || line_runs[r + 1].first > i) {
        line_hint = r;
        return line_runs[r].second;
      }
    }
  }
  if (n == 0) return 1;
  line_hint = line_run_of_token(line_runs, i);
  return line_runs[line_hint].second;
}

std::string token_debug_form(const Lexeme& t) { return token_debug_form(unpack_token(t)); }

// One shared end token lets `at` return a reference for any index past the list, so lookahead such
// as `p.pos + 1` needs no bounds check of its own.
const Lexeme& Parser::eof_lexeme() {
  static const Lexeme eof;
  return eof;
}

// The bound is inclusive: exactly kMaxNesting levels still pass. Chain steps draw on the same
// budget, so a long chain leaves less room for nesting.
bool NestingGuard::ok() const { return p_.depth <= kMaxNesting * kNestingUnit; }

Res<std::string> expect_ident(Parser& p) {
  const Lexeme t = p.current();
  // The token is consumed even when it is then refused, unlike in expect_punct, so the copy above
  // is what the checks and the message use.
  ++p.pos;
  if (t.kind == TokenKind::Identifier || t.is_keyword("async")) {
    if (auto r = check_name_token(p, t); !r) return base::fail(r.error());
    return std::string(t.text());
  }
  // let, yield and await are names where the code does not reserve them.
  if (t.is_keyword("let") || t.is_keyword("yield") || t.is_keyword("await")) {
    // A script's await is a name outside async functions and class static blocks.
    if (t.is_keyword("await") && !p.code.in_async && !p.code.module_code) return std::string(t.text());
    // `let` and `yield` depend on the code around them, which check_binding_name decides; an
    // `await` not accepted above falls through to the error.
    if (!t.is_keyword("await")) {
      if (auto r = check_binding_name(p, t.text()); !r) return base::fail(r.error());
      return std::string(t.text());
    }
  }
  return base::fail("expected identifier, got " + token_debug_form(t));
}

// Tells `{ a } = b` from a block without parsing it: the "{" at 0 has its partner at 2, and the
// token at 3 is "=". An unclosed brace gives -1 and so no pattern.
bool is_brace_pattern_assign(const Parser& p, size_t index) {
  if (!p.at(index).is_punct("{")) return false;
  int32_t close = p.partner(index);
  return close >= 0 && p.at(static_cast<size_t>(close) + 1).is_punct("=");
}

// Looks past the whole bracketed pattern for `of` or `in` without moving the cursor, so the caller
// can still choose how to read it.
bool is_pattern_in_of(const Parser& p) {
  const Lexeme t = p.current();
  if (!t.is_punct("[") && !t.is_punct("{")) return false;
  int32_t close = p.partner(p.pos);
  if (close < 0) return false;
  const Lexeme after = p.at(static_cast<size_t>(close) + 1);
  return after.is_word("of") || after.is_word("in");
}

// On a mismatch the cursor stays put, so the message and the error context both show the offending
// token.
Res<void> expect_punct(Parser& p, PunctName punct) {
  if (eat_punct(p, punct)) return {};
  return base::fail("expected '" + std::string(punct.text()) + "', found " + token_debug_form(p.current()));
}

std::string pos_text(const Parser& p) { return std::to_string(p.pos); }

std::string error_context(const Parser& p, size_t at) {
  size_t from = at > 12 ? at - 12 : 0;
  // The window is up to 12 tokens before `at`, the token itself and three after it: for 20, tokens
  // 8 to 23. These must still be held, which the look-behind of release_passed_tokens ensures for
  // the cursor.
  size_t to = std::min(p.tokens.size(), at + 4);
  std::string out;
  for (size_t i = from; i < to; ++i) {
    // When `at` is the end of the list, the loop stops before it and the text carries no marker.
    if (i == at) out += " >>>";
    out += ' ';
    out += context_text(p.tokens[i]);
  }
  size_t a = out.find_first_not_of(" \t\n\r");
  if (a == std::string::npos) return "";
  size_t b = out.find_last_not_of(" \t\n\r");
  return out.substr(a, b - a + 1);
}

Stmts join_prologue(Stmts prologue, Stmts body) {
  if (prologue.empty()) return body;
  prologue.reserve(prologue.size() + body.size());
  for (Stmt& s : body) prologue.push_back(std::move(s));
  return prologue;
}

Stmts join_generator_prologue(Stmts prologue, Stmts body) {
  // Without parameter work there is nothing to run ahead of the generator object, so no extra
  // yield is added.
  if (prologue.empty()) return body;
  prologue.push_back(expr_stmt(expr::Yield{ident(std::string(expr::kParamsDoneName)), false}));
  return join_prologue(std::move(prologue), std::move(body));
}

// Built with push_back because the elements of a braced initializer list can only be copied, while
// these trees are moved.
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

namespace {

// Where the text a record views lies in the source, if it lies there.
std::optional<uint32_t> viewed_offset(const Parser& p, const Lexeme& t) {
  const char* from = p.source.data();
  // A token whose characters are stored outside the source has no offset to give, and its callers
  // then report the place as unknown.
  if (!from || t.chars < from || t.chars > from + p.source.size()) return std::nullopt;
  return static_cast<uint32_t>(t.chars - from);
}

std::optional<uint32_t> kept_place(uint32_t size) {
  // Tokens that view no text keep their offset plus one in the size field, leaving zero for
  // "unknown": 8 means offset 7.
  if (size == 0) return std::nullopt;
  return size - 1;
}

}  // namespace

std::optional<uint32_t> token_start(const Parser& p, size_t i) {
  const Lexeme& t = p.at(i);
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword: return viewed_offset(p, t);
    // A string's text starts after its quote, a pattern's after its slash.
    case TokenKind::String: case TokenKind::Regex: {
      std::optional<uint32_t> at = viewed_offset(p, t);
      // Offset zero leaves no room for an opening quote or slash, and subtracting would wrap
      // around.
      if (!at || *at == 0) return std::nullopt;
      return *at - 1;
    }
    case TokenKind::Punctuator: return kept_place(t.size);
    // Numbers, big integers and templates keep the place of their end instead, which token_end
    // reads, so their start is unknown.
    default: return std::nullopt;
  }
}

std::optional<uint32_t> token_end(const Parser& p, size_t i) {
  const Lexeme& t = p.at(i);
  std::optional<uint32_t> at;
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword:
      if ((at = viewed_offset(p, t))) return *at + t.size;
      return std::nullopt;
    case TokenKind::String:
      // The end is exclusive and counts the closing quote: for 'ab' with its text at offset 5, 5 +
      // 2 + 1 gives 8.
      if ((at = viewed_offset(p, t))) return *at + t.size + 1;
      return std::nullopt;
    case TokenKind::Regex:
      // Adds the closing slash and then the flags: `/ab/gi` with its text at 5 ends at 5 + 2 + 1 +
      // 2 = 10.
      if ((at = viewed_offset(p, t))) return *at + t.size + 1 + t.aux;
      return std::nullopt;
    case TokenKind::Punctuator:
      if ((at = kept_place(t.size))) return *at + static_cast<uint32_t>(kPunctuators[t.aux].size());
      return std::nullopt;
    case TokenKind::Number: case TokenKind::BigInt: case TokenKind::Template: return kept_place(t.size);
    default: return std::nullopt;
  }
}

SourceSpan source_span(Parser& p, std::optional<uint32_t> begin, std::optional<uint32_t> end) {
  // Unknown, empty, reversed or overlong ranges give an empty span rather than an error, so a
  // function merely goes without its source text.
  if (!begin || !end || *begin >= *end || *end > p.source.size()) return {};
  // The copy owns the text, so spans stay valid after the caller's view is gone, and it is made
  // only if some function needs one.
  if (!p.shared_source) p.shared_source = std::make_shared<const std::string>(p.source);
  return SourceSpan{p.shared_source, *begin, *end};
}

void set_source_span(Expr& fn, SourceSpan span) {
  if (auto* f = fn.get_if<expr::Function>()) f->source = std::move(span);
  else if (auto* g = fn.get_if<expr::Generator>()) g->source = std::move(span);
}

namespace {

// A script's code when `context` is none, else eval code or a module's.
base::Result<std::vector<Stmt>> parse_unit(std::string_view source, const CodeContext* context) {
  Parser p(lex_source(source));
  // Has to be set before any token offset is asked for, since offsets are measured from the start
  // of this view.
  p.source = source;
  if (context) p.code = *context;
  p.global_code = context == nullptr;
  if (p.code.module_code && p.html_like_comment) return base::fail("HTML-like comments are not allowed in modules");
  // A literal the language refuses is an early error, reported when the parse
  // itself finds none (the scan runs before the parse lets tokens go).
  const Res<void> token_text = check_token_text(p);
  begin_script(p);
  // Declared after the parser, whose stack it borrows, so on an early return it gives its items
  // back before that stack is destroyed.
  ListBuilder<Stmt> out(p.stmt_stack);
  for (;;) {
    while (eat_punct(p, ";")) {
    }
    if (p.current().kind == TokenKind::Eof) break;
    // The place is taken before parse_statement, which moves the cursor past the statement and may
    // let its first token go.
    uint32_t line = p.pos < p.token_count() ? p.line(p.pos) : 0;
    const uint32_t column = line != 0 ? place_of_token(p, p.pos).column : 0;
    auto s = parse_statement(p);
    if (!s) return base::fail(s.error() + " (near: " + error_context(p, p.pos) + ")");
    if (line != 0) out.push_back(stmt::Line{line, column});
    out.push_back(std::move(*s));
  }
  if (!token_text) return base::fail(token_text.error());
  if (!p.cover_initializers.empty()) return base::fail("Invalid shorthand property initializer");
  // (Eval code may name the private names of the classes around its call.)
  if (p.global_code || p.code.module_code) {
    if (auto r = check_private_uses_outside_classes(p); !r) return base::fail(r.error());
  }
  if (p.code.module_code) {
    // Waits for the whole module, because an export list may name something declared further down.
    if (auto r = check_module_exports(p); !r) return base::fail(r.error());
  }
  std::vector<Stmt> program = out.take();
  // Only a text that holds both words can hold the early error.
  if (source.find("delete") != std::string_view::npos &&
      (p.code.module_code || source.find("use strict") != std::string_view::npos)) {
    if (std::optional<std::string> error = strict_delete_error(program, p.code.module_code))
      return base::fail(std::move(*error));
  }
  return program;
}

}  // namespace

// No context marks the source as a script, whose outermost scope is the global one.
base::Result<std::vector<Stmt>> parse_program(std::string_view source) { return parse_unit(source, nullptr); }

base::Result<std::vector<Stmt>> parse_module_code(std::string_view source) {
  CodeContext module;
  module.strict = module.module_code = true;
  module.in_async = true;  // a module's top level may await
  return parse_unit(source, &module);
}

// The wrapper is built around the finished tree rather than the text, so line markers and error
// contexts still refer to the module as written.
base::Result<std::vector<Stmt>> parse_module(std::string_view source, std::string_view url) {
  auto body = parse_module_code(source);
  if (!body) return body;
  // __module_begin__(URL); try { (function () { "use strict";
  //   const __import_meta__ = { url: URL }; BODY })(); } finally { __module_end__(); }
  std::vector<std::pair<PropKey, Expr>> meta;
  meta.emplace_back(PropKey{PropKey::Static{"url"}}, str(std::string(url)));
  Stmts function_body;
  function_body.reserve(body->size() + 2);
  function_body.push_back(expr_stmt(str("use strict")));
  function_body.push_back(var_decl("const", "__import_meta__", expr::Object{std::move(meta)}));
  // The body follows the directive and the `__import_meta__` constant, so every statement of the
  // module can read that constant.
  for (Stmt& s : *body) function_body.push_back(std::move(s));
  stmt::Try run;
  run.block.push_back(expr_stmt(call(expr::Function{{}, std::move(function_body), false, false}, {})));
  // The block is optional, and must exist before a statement can be added to it.
  run.finally_block.emplace();
  run.finally_block->push_back(expr_stmt(call(ident("__module_end__"), {})));
  std::vector<Stmt> program;
  // Stands outside the try, so if this call throws, `__module_end__` is not called for a module
  // that never began.
  program.push_back(expr_stmt(call(ident("__module_begin__"), exprs_of(str(std::string(url))))));
  program.push_back(std::move(run));
  return program;
}

base::Result<std::vector<Stmt>> parse_eval_code(std::string_view source, bool caller_strict) {
  CodeContext around;
  around.strict = caller_strict;
  // `new.target` and `super` depend on the caller, which the text alone does not show, so the
  // parser lets them through. `in_function` stays false, so a top-level `return` is still refused.
  around.new_target = around.super_property = around.super_call = true;
  return parse_unit(source, &around);
}

}  // namespace js
