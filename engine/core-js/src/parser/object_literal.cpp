// Object literals: properties, shorthands, computed keys, spreads, methods and
// accessors, and the rewrite of `super` in their methods.
#include <cmath>

#include "base/float_text.h"
#include "parser/parser_state.h"

namespace js {
namespace {

bool is_one_of(const Lexeme& t, std::initializer_list<PunctName> puncts) {
  for (auto s : puncts)
    if (t.is_punct(s)) return true;
  return false;
}

// A key token's text: identifiers, keywords and strings as written, numbers in
// their shortest decimal form.
std::optional<std::string> key_text(const Lexeme& t) {
  // The text becomes the property key, so spellings of one key meet: `0x10`, `16` and `"16"` all
  // give "16". Punctuators, templates and the end token have no text here, and each caller turns
  // that into its own error.
  switch (t.kind) {
    case TokenKind::Identifier:
      if (t.text().starts_with('#')) return std::nullopt;  // a private name is no literal's key
      return t.text_copy();
    case TokenKind::Keyword: case TokenKind::String: return t.text_copy();
    case TokenKind::Number: return number_key_text(t.number);
    case TokenKind::BigInt: return i128_to_string(t.bigint());  // its decimal digits (ECMA-262 §13.2.5.4)
    default: return std::nullopt;
  }
}

// Reads from the "(" of the parameters to the body's closing brace, with the key already consumed.
// `accessor_params` is 0 for a getter and 1 for a setter; the default of -1 switches the count
// check off.
Res<Expr> parse_method(Parser& p, bool is_async, bool is_generator, int accessor_params = -1) {
  if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
  // Lives until the return, so parameters and body are both read under the method's own rules for
  // `super`, `await` and `yield`, and every error path restores the outer context too.
  FunctionContext context(p, CodeKind::Method, is_async, is_generator);
  auto params = parse_params(p);
  if (!params) return base::fail(params.error());
  // Checked before the body is read, so a wrong parameter count is reported ahead of any error
  // inside the braces.
  if (auto r = check_accessor_params(*params, accessor_params); !r) return base::fail(r.error());
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  auto body = is_generator ? parse_function_body(p, true) : parse_block_body(p);
  if (!body) return base::fail(body.error());
  Stmts all = is_generator ? join_generator_prologue(std::move(params->prologue), std::move(*body))
                           : join_prologue(std::move(params->prologue), std::move(*body));
  if (is_generator) return Expr(expr::Generator{std::move(params->names), std::move(all), is_async});
  return method_function(std::move(params->names), std::move(all), is_async);
}

using Entry = std::pair<PropKey, Expr>;

PropKey static_key(std::string text) {
  PropKey k;
  k.key.emplace<PropKey::Static>(PropKey::Static{std::move(text)});
  return k;
}

PropKey computed_key(Expr key) {
  PropKey k;
  k.key.emplace<PropKey::Computed>(PropKey::Computed{std::move(key)});
  return k;
}

// Reads an accessor after its `get` or `set` word and, on success, appends exactly one entry,
// which parse_entry relies on when it marks the last one. The kind is folded into the key: `get
// x() {}` is stored under "__get_x" and `set x(v) {}` under "__set_x", so a pair stays two
// entries.
Res<void> parse_accessor(Parser& p, const std::string& kind, std::vector<Entry>& entries) {
  std::string prefix = kind == "get" ? "__get_" : "__set_";
  if (eat_punct(p, "[")) {
    auto key = parse_binary_expr(p, 0);
    if (!key) return base::fail(key.error());
    if (auto r = expect_punct(p, "]"); !r) return r;
    auto fn = parse_method(p, false, false, kind == "get" ? 0 : 1);
    if (!fn) return base::fail(fn.error());
    // A computed name is known only at run time, so the prefix is joined to it by a call in the
    // tree rather than here.
    entries.emplace_back(computed_key(accessor_key_call(prefix, std::move(*key))), std::move(*fn));
    // Tells this prefixed key apart from a script's own property that happens to be spelled
    // "__get_x".
    entries.back().first.engine_key = true;
    return {};
  }
  Lexeme name = next_token(p);
  auto text = key_text(name);
  if (!text) return base::fail("expected accessor name, got " + token_debug_form(name));
  auto fn = parse_method(p, false, false, kind == "get" ? 0 : 1);
  if (!fn) return base::fail(fn.error());
  entries.emplace_back(static_key(prefix + *text), std::move(*fn));
  entries.back().first.engine_key = true;
  return {};
}

Res<void> parse_entry(Parser& p, std::vector<Entry>& entries) {
  // A method's text runs from its first token ("async", "*", "get", its key)
  // to its body's closing brace.
  const std::optional<uint32_t> begin = token_start(p, p.pos);
  // Must run straight after parse_method, while the token before the cursor is still the body's
  // closing brace; a later call would stretch the text past the method.
  auto mark_method = [&](Expr& fn) { set_source_span(fn, source_span(p, begin, token_end(p, p.pos - 1))); };
  bool is_async = false;
  // `async` is a modifier only when a key can follow on the same line. In `{async}`, `{async: 1}`,
  // `{async() {}}` and `{async = 1}` it is the key itself and stays unread for the general case
  // below.
  if (p.current().is_keyword("async") && !is_one_of(p.at(p.pos + 1), {"(", ",", ":", "}", "="}) &&
      !p.at(p.pos + 1).newline_before()) {
    is_async = true;
    skip_token(p);
  }
  bool is_generator = eat_punct(p, "*");
  if (eat_punct(p, "...")) {
    auto v = parse_binary_expr(p, 0);
    if (!v) return base::fail(v.error());
    // `({...a,} = b)` is no pattern (ECMA-262 §13.15.1).
    if (p.current().is_punct(",") && p.at(p.pos + 1).is_punct("}")) *v = no_assignment_target(std::move(*v));
    entries.emplace_back(PropKey{PropKey::Spread{}}, std::move(*v));
    return {};
  }
  if (eat_punct(p, "[")) {
    auto key = parse_binary_expr(p, 0);
    if (!key) return base::fail(key.error());
    if (auto r = expect_punct(p, "]"); !r) return r;
    Res<Expr> value;
    if (p.current().is_punct("(")) {
      value = parse_method(p, is_async, is_generator);
      // Only the method form gets a source text here; a value after ":" is an ordinary expression,
      // and a function in it is not written as a method.
      if (value) mark_method(*value);
    } else {
      if (auto r = expect_punct(p, ":"); !r) return r;
      value = parse_binary_expr(p, 0);
    }
    if (!value) return base::fail(value.error());
    entries.emplace_back(computed_key(std::move(*key)), std::move(*value));
    return {};
  }
  // Taken by value because the cursor moves on, while the token's kind and spelling are still
  // needed to tell accessors and shorthands apart.
  Lexeme t = next_token(p);
  auto key = key_text(t);
  if (!key) return base::fail("expected property key, got " + token_debug_form(t));
  // `get` and `set` introduce an accessor only if another key follows: `{get x() {}}` does, while
  // `{get() {}}`, `{get: 1}` and `{get}` use the word as a plain key. A quoted "get" or one
  // spelled with escapes is never the modifier.
  if ((*key == "get" || *key == "set") && t.kind == TokenKind::Identifier && !t.has_fault(Lexeme::kEscapedKeyword) &&
      !is_one_of(p.current(), {"(", ":", ",", "}", "="})) {
    if (is_async || is_generator) return base::fail("An accessor may not be async or a generator");
    if (auto r = parse_accessor(p, *key, entries); !r) return r;
    mark_method(entries.back().second);
    return {};
  }
  if (p.current().is_punct("(")) {
    auto fn = parse_method(p, is_async, is_generator);
    if (!fn) return base::fail(fn.error());
    mark_method(*fn);
    entries.emplace_back(static_key(*key), std::move(*fn));
  } else if (p.current().is_punct("=")) {
    // Records the index of the "=" before it is skipped. The form is valid only if the literal
    // turns out to be a pattern, which is not known yet; parse_unit refuses the source if an index
    // is still listed at the end.
    p.cover_initializers.push_back(p.pos);
    skip_token(p);
    auto def = parse_binary_expr(p, 2);
    if (!def) return base::fail(def.error());
    // The default is kept as an assignment to the name: `{a = 1}` becomes key "a" with the value
    // `a = 1`.
    entries.emplace_back(static_key(*key), Expr(expr::Assign{*key, std::move(*def)}));
  } else if (eat_punct(p, ":")) {
    auto v = parse_binary_expr(p, 0);
    if (!v) return base::fail(v.error());
    entries.emplace_back(static_key(*key), std::move(*v));
  } else {
    // A shorthand is a reference to the name (ECMA-262 §13.2.5.1: IdentifierReference).
    if (t.kind != TokenKind::Identifier && !t.is_keyword("yield") && !t.is_keyword("await") && !t.is_keyword("let") &&
        !t.is_keyword("async"))
      return base::fail("Unexpected token " + token_debug_form(t) + " as a shorthand property");
    // The words let through above may still be reserved where the code stands, such as `yield`
    // inside a generator.
    if (auto r = check_reference_name(p, t); !r) return r;
    entries.emplace_back(static_key(*key), ident(*key));
  }
  return {};
}

}  // namespace

// An accessor's parameter count: none for a getter, one (not a rest) for a
// setter (ECMA-262 §15.4.1); `params` is -1 for any other method.
Res<void> check_accessor_params(const Params& params, int expected) {
  if (expected < 0) return {};
  // A rest parameter is recognised by a NUL as the first character of its stored name, and it can
  // only be the last one.
  const bool rest = !params.names.empty() && !params.names.back().empty() && params.names.back()[0] == '\0';
  if (expected == 0 && !params.names.empty()) return base::fail("Getter must not have any formal parameters.");
  if (expected == 1 && (params.names.size() != 1 || rest))
    return base::fail("Setter must have exactly one formal parameter.");
  return {};
}

std::string number_key_text(double v) {
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (std::isnan(v)) return "NaN";
  return base::format_f64(v);
}

// Expects the cursor just past the "{" and leaves it just past the "}". The result is a plain
// object node, or a sequence around one when a method uses `super`.
Res<Expr> parse_object_literal(Parser& p) {
  std::vector<Entry> entries;
  // "__proto__: value" entries (not shorthands, methods or computed keys):
  // a literal may hold one (ECMA-262 §13.2.5.1), a pattern any number.
  int proto_entries = 0;
  // Testing for "}" first accepts both `{}` and a trailing comma. `{,}` fails in parse_entry,
  // since a comma is no key.
  while (!p.current().is_punct("}")) {
    const Lexeme& first = p.current();
    if ((first.is_word("__proto__") || (first.kind == TokenKind::String && first.same_text("__proto__"))) &&
        p.at(p.pos + 1).is_punct(":"))
      ++proto_entries;
    if (auto r = parse_entry(p, entries); !r) return base::fail(r.error());
    if (!eat_punct(p, ",")) break;
  }
  if (auto r = expect_punct(p, "}"); !r) return base::fail(r.error());
  // The "}" is already consumed, so the current token is the one after the literal; an "=" there
  // makes it a pattern, where repeats are allowed.
  if (proto_entries > 1 && !p.current().is_punct("="))
    return base::fail("Duplicate __proto__ fields are not allowed in object literals");
  if (!object_has_super_method(entries)) return Expr(expr::Object{std::move(entries)});
  // Methods that use `super` reach their home object through a temporary that holds it.
  std::string temp = "__ol" + pos_text(p);
  for (auto& [key, value] : entries) {
    // An arrow as a value is skipped because its `super` belongs to the method around the literal,
    // not to this object.
    if (auto* fn = value.get_if<expr::Function>(); fn && !fn->is_arrow)
      for (auto& s : fn->body) rewrite_super_stmt(s, ident(temp));
    if (auto* gen = value.get_if<expr::Generator>())
      for (auto& s : gen->body) rewrite_super_stmt(s, ident(temp));
  }
  // `{m() { super.f(); }}` becomes `(__olN = {...}, __olN)`, so the temporary is set before a
  // method can be called and the expression still yields the object. The rewrite has to come
  // first, as the entries are moved away here.
  return Expr(expr::Seq{exprs_of(expr::Assign{temp, expr::Object{std::move(entries)}}, ident(temp))});
}

}  // namespace js
