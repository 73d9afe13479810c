// Operands: arrow functions, class expressions, prefix operators, literals,
// identifiers, parenthesised expressions, array literals, function expressions
// and the keyword forms (this, super, new, new.target, import.meta, import(),
// yield, await).
#include "js/regex.h"
#include "parser/parser_state.h"

namespace js {
namespace {

void keep_own_name(Expr& fn, const std::string& name) {
  auto shared = std::make_shared<const std::string>(name);
  if (auto* f = fn.get_if<expr::Function>()) f->own_name = std::move(shared);
  else if (auto* g = fn.get_if<expr::Generator>()) g->own_name = std::move(shared);
}

Expr make_function(Params params, Stmts body, bool is_async, bool is_arrow, bool is_generator) {
  Stmts all = is_generator ? join_generator_prologue(std::move(params.prologue), std::move(body))
                           : join_prologue(std::move(params.prologue), std::move(body));
  if (is_generator) return generator_function(std::move(params), std::move(all), is_async);
  expr::Function f{std::move(params.names), std::move(all), is_async, is_arrow};
  f.expected_args = params.expected_args;
  return f;
}

// An "=>" at token `i` on the line its parameters end (ECMA-262 §15.3: no
// line terminator before it).
bool arrow_at(const Parser& p, size_t i) { return p.at(i).is_punct("=>") && !p.at(i).newline_before(); }

// Where an arrow function starts at the current token, if one does; `is_async`
// tells whether an "async" comes first.
bool detect_arrow(const Parser& p, bool& is_async) {
  size_t start = p.pos;
  is_async = false;
  if (p.current().is_keyword("async") && p.pos + 1 < p.token_count() && !p.at(p.pos + 1).newline_before()) {
    const Lexeme next = p.at(p.pos + 1);
    if ((next.kind == TokenKind::Identifier && arrow_at(p, p.pos + 2)) ||
        (next.is_punct("(") && is_arrow_after_paren(p, p.pos + 1))) {
      is_async = true;
      start = p.pos + 1;
    }
  }
  const Lexeme t = p.at(start);
  if (t.kind == TokenKind::Identifier && arrow_at(p, start + 1)) return true;
  return t.is_punct("(") && is_arrow_after_paren(p, start);
}

Res<Expr> parse_arrow(Parser& p, bool is_async) {
  const std::optional<uint32_t> begin = token_start(p, p.pos);
  if (is_async) skip_token(p);
  FunctionContext context(p, CodeKind::Arrow, is_async, false);
  Params params;
  if (p.current().kind == TokenKind::Identifier) {
    auto name = expect_ident(p);
    if (!name) return base::fail(name.error());
    p.code.in_params = true;
    auto declared = declare_name(p, "var", *name);
    p.code.in_params = false;
    if (!declared) return base::fail(declared.error());
    params.names.push_back(std::move(*name));
  } else {
    if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
    auto parsed = parse_params(p);
    if (!parsed) return base::fail(parsed.error());
    params = std::move(*parsed);
  }
  if (auto r = expect_punct(p, "=>"); !r) return base::fail(r.error());
  Stmts body;
  if (eat_punct(p, "{")) {
    auto b = parse_block_body(p);
    if (!b) return base::fail(b.error());
    body = std::move(*b);
  } else {
    p.block_shares_scope = false;
    if (auto r = check_params(p, false); !r) return base::fail(r.error());
    bool saved = std::exchange(p.in_param_default, false);
    auto e = parse_binary_expr(p, 2);
    p.in_param_default = saved;
    if (!e) return e;
    body.push_back(stmt::Return{std::move(*e)});
  }
  Expr fn = make_function(std::move(params), std::move(body), is_async, true, false);
  set_source_span(fn, source_span(p, begin, token_end(p, p.pos - 1)));
  p.assignment_end = p.pos;
  return fn;
}

Res<Expr> parse_paren(Parser& p) {
  auto first = parse_binary_expr(p, 0);
  if (!first) return first;
  Expr e = std::move(*first);
  if (p.current().is_punct(",")) {
    Exprs items;
    items.push_back(std::move(e));
    while (eat_punct(p, ",")) {
      auto next = parse_binary_expr(p, 0);
      if (!next) return next;
      items.push_back(std::move(*next));
    }
    e = expr::Seq{std::move(items)};
  }
  if (auto r = expect_punct(p, ")"); !r) return base::fail(r.error());
  // `({a}) = 1`, `[({a})] = 1` are no patterns (ECMA-262 §13.15.1: a
  // parenthesised literal), where the literal stands as a target may.
  const Lexeme& after = p.current();
  if ((e.is<expr::Array>() || e.is<expr::Object>()) &&
      (after.is_punct("=") || after.is_punct(",") || after.is_punct("]") || after.is_punct("}") ||
       after.is_punct(")") || after.is_word("of") || after.is_keyword("in")))
    return no_assignment_target(std::move(e));
  return e;
}

Res<Expr> parse_array_literal(Parser& p) {
  Exprs items;
  while (!p.current().is_punct("]")) {
    if (eat_punct(p, ",")) {
      items.push_back(expr::Undefined{});
      continue;
    }
    if (eat_punct(p, "...")) {
      auto e = parse_binary_expr(p, 0);
      if (!e) return e;
      // `[...a,] = b` is no pattern (ECMA-262 §13.15.1).
      if (p.current().is_punct(",") && p.at(p.pos + 1).is_punct("]")) *e = no_assignment_target(std::move(*e));
      items.push_back(expr::Spread{std::move(*e)});
    } else {
      auto e = parse_binary_expr(p, 0);
      if (!e) return e;
      items.push_back(std::move(*e));
    }
    if (!eat_punct(p, ",")) break;
  }
  if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
  return Expr(expr::Array{std::move(items)});
}

// "(" params ")" "{" body "}" of a function expression or method.
Res<Expr> parse_function_rest(Parser& p, bool is_async, bool is_generator, size_t* body_start = nullptr,
                              const std::optional<std::string>& name = std::nullopt) {
  if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
  FunctionContext context(p, CodeKind::Plain, is_async, is_generator);
  // The name of a function expression is bound inside it, under its own rules.
  if (name) {
    if (auto r = check_binding_name(p, *name); !r) return base::fail(r.error());
  }
  auto params = parse_params(p);
  if (!params) return base::fail(params.error());
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  if (body_start) *body_start = p.pos;
  auto body = parse_function_body(p, is_generator);
  if (!body) return base::fail(body.error());
  return make_function(std::move(*params), std::move(*body), is_async, false, is_generator);
}

bool names_function_expression(const Lexeme& t) {
  return t.kind == TokenKind::Identifier || t.is_keyword("async") || t.is_keyword("yield") || t.is_keyword("await") ||
         t.is_keyword("let");
}

Res<Expr> parse_function_expression(Parser& p) {
  const std::optional<uint32_t> begin = token_start(p, p.pos - 1);  // "function"
  bool generator = eat_punct(p, "*");
  std::optional<std::string> name;
  // "async", "yield", "await" and "let" are keyword tokens but may name a
  // function expression; its own code decides whether they are reserved there.
  if (names_function_expression(p.current())) name = next_token(p).text_copy();
  std::optional<TokenPin> pin;
  if (name) pin.emplace(p);
  size_t start = 0;
  auto fn = parse_function_rest(p, false, generator, &start, name);
  if (!fn) return fn;
  set_source_span(*fn, source_span(p, begin, token_end(p, p.pos - 1)));
  size_t end = p.pos;
  if (name && function_refers_to_name(*fn, *name, p, start, end)) {
    // The name is bound inside the function only: an immediately called wrapper declares it.
    Stmts body;
    body.push_back(var_decl("var", *name, std::move(*fn)));
    body.push_back(stmt::Return{ident(*name)});
    return call(expr::Function{{}, std::move(body), false, false}, {});
  }
  if (name) keep_own_name(*fn, *name);
  return fn;
}

Res<Expr> parse_async_function_expression(Parser& p) {
  const std::optional<uint32_t> begin = token_start(p, p.pos - 1);  // "async"
  skip_token(p);  // "function"
  bool generator = eat_punct(p, "*");
  std::optional<std::string> name;
  if (names_function_expression(p.current())) name = next_token(p).text_copy();
  if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
  Res<Params> params = base::fail("");
  Res<Stmts> body = base::fail("");
  {
    FunctionContext context(p, CodeKind::Plain, true, generator);
    if (name) {
      if (auto r = check_binding_name(p, *name); !r) return base::fail(r.error());
    }
    params = parse_params(p);
    if (!params) return base::fail(params.error());
    if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
    body = parse_block_body(p);
    if (!body) return base::fail(body.error());
  }
  Expr fn = make_function(std::move(*params), std::move(*body), true, false, generator);
  set_source_span(fn, source_span(p, begin, token_end(p, p.pos - 1)));
  if (name) keep_own_name(fn, *name);
  return fn;
}

Res<Expr> parse_new(Parser& p) {
  const SourcePlace place = place_of_token(p, p.pos - 1);  // "new"
  if (eat_punct(p, ".")) {
    Lexeme t = next_token(p);
    if (!t.is(TokenKind::Identifier, "target") || t.has_fault(Lexeme::kEscapedKeyword))
      return base::fail("expected 'target' after new., got " + token_debug_form(t));
    if (!p.code.new_target) return base::fail("new.target expression is not allowed here");
    return ident("__newtarget__");
  }
  // import(...) is no constructor (ECMA-262 §13.3.10: ImportCall is no MemberExpression).
  if (p.current().is_keyword("import") && p.at(p.pos + 1).is_punct("("))
    return base::fail("Cannot use new with import");
  auto callee = parse_new_callee(p);
  if (!callee) return callee;
  // `new a?.b()`: an optional chain may not follow a new without arguments (ECMA-262 §13.3).
  if (p.current().is_punct("?.")) return base::fail("Invalid optional chain from new expression");
  Exprs args;
  if (eat_punct(p, "(")) {
    auto a = parse_arguments(p);
    if (!a) return base::fail(a.error());
    args = std::move(*a);
  }
  return Expr(expr::New{std::move(*callee), std::move(args), place});
}

Res<Expr> parse_import_expression(Parser& p) {
  if (eat_punct(p, ".")) {
    const Lexeme t = next_token(p);
    if (!t.is(TokenKind::Identifier, "meta") || t.has_fault(Lexeme::kEscapedKeyword))
      return base::fail("expected 'meta' after import., got " + token_debug_form(t));
    if (!p.code.module_code) return base::fail("Cannot use 'import.meta' outside a module");
    // The module's object, which is no assignment target (ECMA-262 §13.15.1).
    return no_assignment_target(ident("__import_meta__"));
  }
  if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
  auto specifier = parse_binary_expr(p, 0);
  if (!specifier) return specifier;
  if (p.current().is_punct(",") && !p.at(p.pos + 1).is_punct(")")) {
    skip_token(p);
    auto options = parse_binary_expr(p, 0);
    if (!options) return options;
  }
  eat_punct(p, ",");
  if (auto r = expect_punct(p, ")"); !r) return base::fail(r.error());
  return call(ident(std::string(kDynamicImport)), exprs_of(std::move(*specifier)));
}

Res<Expr> parse_yield(Parser& p) {
  // An arrow's parameters inside a generator hold no yield (ECMA-262 §15.3.1).
  if (p.code.in_params && p.code.params_in_generator) return base::fail("Yield expression not allowed in formal parameter");
  if (!p.in_generator) {
    if (p.code.strict) return base::fail("Unexpected strict mode reserved word");
    return ident("yield");
  }
  if (p.code.in_params) return base::fail("Yield expression not allowed in formal parameter");
  // A line break after yield ends it (ECMA-262 §15.5: [no LineTerminator here]).
  if (p.newline_before(p.pos)) {
    p.assignment_end = p.pos;
    return Expr(expr::Yield{});
  }
  bool delegate = eat_punct(p, "*");
  const Lexeme t = p.current();
  bool no_arg = !delegate && (t.kind == TokenKind::Eof || t.is_punct(")") || t.is_punct("]") ||
                              t.is_punct("}") || t.is_punct(",") || t.is_punct(";") || t.is_punct(":"));
  expr::Yield y;
  y.delegate = delegate;
  if (!no_arg) {
    auto arg = parse_binary_expr(p, 2);
    if (!arg) return arg;
    // An async generator awaits what it yields (ECMA-262 §27.6.3.8
    // AsyncGeneratorYield step 5): a rejected promise throws at the yield.
    if (p.code.in_async && !delegate) y.arg = Expr(expr::Await{std::move(*arg)});
    else y.arg = std::move(*arg);
  }
  p.assignment_end = p.pos;
  return Expr(std::move(y));
}

// A pattern or flags the language refuses is an early error (ECMA-262
// §13.2.7.2); the compiled pattern goes with the literal.
Res<Expr> regex_literal(const Lexeme& t) {
  expr::RegexLit lit{t.text_copy(), std::string(t.flags()), nullptr};
  if (!valid_regex_flags(lit.flags))
    return base::fail("Invalid regular expression flags '" + lit.flags + "'");
  if (std::optional<std::string> error = regex_early_error(lit.pattern, lit.flags))
    return base::fail("Invalid regular expression: /" + lit.pattern + "/: " + *error);
  base::Result<Regex> compiled = Regex::compile(lit.pattern, lit.flags);
  if (!compiled) return base::fail("Invalid regular expression: /" + lit.pattern + "/: " + compiled.error());
  lit.compiled = std::make_shared<const Regex>(std::move(*compiled));
  return Expr(std::move(lit));
}

bool is_private_member(const Expr& e) {
  if (const auto* m = e.get_if<expr::Member>()) return !m->engine_key && m->property.starts_with('#');
  if (const auto* m = e.get_if<expr::OptionalMember>()) return m->property.starts_with('#');
  return false;
}

Res<Expr> prefix(Parser& p, std::string op) {
  auto operand = parse_binary_expr(p, kUnaryOperand);
  if (!operand) return operand;
  // A private element cannot be deleted (ECMA-262 §13.5.1.1).
  if (op == "delete" && is_private_member(*operand)) return base::fail("Private fields can not be deleted");
  return Expr(expr::Unary{std::move(op), std::move(*operand)});
}

// A classic script's top level may await, as the shell's and the page's
// scripts do: an await there is the operator when an operand follows it on
// its line that could not follow a name (`await p`, `await new P()`), and a
// name otherwise (`await = 1`, `await(x)`).
bool top_level_await(const Parser& p) {
  if (p.code.in_function || p.code.no_arguments) return false;
  const Lexeme& next = p.current();
  if (next.newline_before()) return false;
  switch (next.kind) {
    case TokenKind::Identifier: case TokenKind::Number: case TokenKind::String: case TokenKind::BigInt:
      return true;
    case TokenKind::Keyword: return !next.same_text("in") && !next.same_text("instanceof");
    case TokenKind::Punctuator: return next.is_punct("{") || next.is_punct("!") || next.is_punct("~");
    default: return false;
  }
}

Res<Expr> parse_keyword_operand(Parser& p, const Lexeme& t) {
  std::string_view k = t.text();
  if (k == "true" || k == "false") return Expr(expr::Bool{k == "true"});
  if (k == "null") return Expr(expr::Null{});
  if (k == "super") {
    const Lexeme& next = p.current();
    if (next.is_punct("(") ? !p.code.super_call : !p.code.super_property)
      return base::fail("'super' keyword unexpected here");
    // super is only a call or a property's base (ECMA-262 §13.3.7).
    if (!next.is_punct("(") && !next.is_punct(".") && !next.is_punct("["))
      return base::fail("'super' keyword unexpected here");
  }
  if (k == "this" || k == "super") return ident(std::string(k));
  if (k == "typeof" || k == "void" || k == "delete") return prefix(p, std::string(k));
  if (k == "await") {
    const CodeContext& c = p.code;
    // Outside async code a script's await is a name; a module's and a static
    // block's is reserved (ECMA-262 §15.8.1, §15.7.1), and so are those of
    // the parameters of an arrow inside them.
    if (c.in_params && c.params_in_async) return base::fail("Illegal await-expression in formal parameters");
    if (!c.in_async || c.static_block) {
      if (c.module_code || c.static_block) return base::fail("await is only valid in async functions and the top level bodies of modules");
      if (!top_level_await(p)) return ident("await");
    }
    if (c.in_params) return base::fail("Illegal await-expression in formal parameters");
    auto operand = parse_binary_expr(p, kUnaryOperand);
    if (!operand) return operand;
    return Expr(expr::Await{std::move(*operand)});
  }
  if (k == "yield") return parse_yield(p);
  if (k == "let") {
    if (p.code.strict) return base::fail("Unexpected strict mode reserved word");
    return ident("let");
  }
  if (k == "async") {
    if (at_keyword(p, "function") && !p.current().newline_before()) return parse_async_function_expression(p);
    return ident("async");
  }
  if (k == "function") return parse_function_expression(p);
  if (k == "new") return parse_new(p);
  if (k == "import") return parse_import_expression(p);
  return base::fail("unexpected keyword '" + std::string(k) + "' in expression");
}

}  // namespace

bool is_arrow_after_paren(const Parser& p, size_t start) {
  int32_t close = p.partner(start);
  return close >= 0 && arrow_at(p, static_cast<size_t>(close) + 1);
}

Res<Expr> parse_unary_expr(Parser& p) {
  bool is_async = false;
  if (detect_arrow(p, is_async)) return parse_arrow(p, is_async);
  if (at_keyword(p, "class")) {
    auto parts = parse_class(p);
    if (!parts) return base::fail(parts.error());
    return lower_class_expression(p, std::move(*parts));
  }
  // A copy: tokens well behind the cursor are freed while the operand is parsed.
  const Lexeme t = p.current();
  skip_token(p);
  if (p.code.strict && t.has_fault(Lexeme::kLegacyOctal))
    return base::fail("Octal literals and escape sequences are not allowed in strict mode");
  switch (t.kind) {
    case TokenKind::Number: return Expr(expr::Number{t.number});
    case TokenKind::BigInt:
      if (t.bigint_overflow()) return base::fail("bigint literal out of range");
      return Expr(expr::BigIntLit{t.bigint()});
    case TokenKind::String: return str(t.text_copy());
    case TokenKind::Regex: return regex_literal(t);
    case TokenKind::Identifier:
      if (!t.text().empty() && t.text()[0] == '#') {
        // A private name alone is only the left side of `in` (ECMA-262 §13.10).
        if (!p.current().is_keyword("in")) return base::fail("Unexpected private name " + t.text_copy());
        note_private_use(p, t.text_copy());
        p.private_in_end = p.pos;
        return ident(t.text_copy());
      }
      if (auto r = check_reference_name(p, t); !r) return base::fail(r.error());
      if (p.code.no_arguments && t.same_text("arguments"))
        return base::fail("'arguments' is not allowed in class field initializer or static initialization block");
      return ident(t.text_copy());
    case TokenKind::Template: return parse_template_literal(p, t);
    case TokenKind::Eof: return base::fail("unexpected end of input");
    case TokenKind::Keyword: return parse_keyword_operand(p, t);
    case TokenKind::Punctuator: {
      std::string_view s = t.text();
      if (s == "(") return parse_paren(p);
      if (s == "!" || s == "+" || s == "-" || s == "~") return prefix(p, std::string(s));
      if (s == "[") return parse_array_literal(p);
      if (s == "{") return parse_object_literal(p);
      if (s == "++" || s == "--") {
        auto target = parse_binary_expr(p, kUpdateOperand);
        if (!target) return target;
        if (p.optional_chain_end == p.pos) return base::fail("Invalid left-hand side expression in prefix operation");
        if (auto r = check_simple_target(p, *target); !r) return base::fail(r.error());
        return Expr(expr::Update{std::string(s), true, std::move(*target)});
      }
      return base::fail("unexpected '" + std::string(s) + "' in expression");
    }
  }
  return base::fail("unexpected end of input");
}

}  // namespace js
