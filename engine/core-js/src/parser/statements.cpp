// The statement parser: one statement at the current token, and statement
// lists with their line markers.
#include "parser/parser_state.h"

namespace js {
namespace {

template <class T>
Res<Stmt> fail_as(const Res<T>& r) {
  return base::fail(r.error());
}

// A loop's body, which continue and a bare break may jump out of.
Res<Stmt> parse_loop_body(Parser& p) {
  if (auto r = check_substatement(p, false); !r) return base::fail(r.error());
  ++p.code.loops;
  ++p.code.breakables;
  auto body = parse_statement(p);
  --p.code.loops;
  --p.code.breakables;
  return body;
}

// A statement ends at a ";", or where a semicolon is inserted: before a "}",
// at the end of the input or before a token on a later line (ECMA-262 §12.10.1).
Res<void> end_statement(Parser& p) {
  if (eat_punct(p, ";")) return {};
  const Lexeme& t = p.current();
  if (t.is_punct("}") || t.kind == TokenKind::Eof || t.newline_before()) return {};
  return base::fail("Unexpected token " + token_debug_form(t) + " after a statement");
}

Res<Expr> paren_expression(Parser& p) {
  if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
  auto e = parse_expression(p);
  if (!e) return e;
  if (auto r = expect_punct(p, ")"); !r) return base::fail(r.error());
  return e;
}

Res<Stmt> parse_if(Parser& p) {
  skip_token(p);
  auto test = paren_expression(p);
  if (!test) return fail_as(test);
  if (auto r = check_substatement(p, true); !r) return fail_as(r);
  auto cons = parse_statement(p);
  if (!cons) return cons;
  stmt::If s{std::move(*test), std::move(*cons), {}};
  if (at_keyword(p, "else")) {
    skip_token(p);
    if (auto r = check_substatement(p, true); !r) return fail_as(r);
    auto alt = parse_statement(p);
    if (!alt) return alt;
    s.alt = std::move(*alt);
  }
  return Stmt(std::move(s));
}

Res<Stmt> parse_while(Parser& p) {
  skip_token(p);
  auto test = paren_expression(p);
  if (!test) return fail_as(test);
  auto body = parse_loop_body(p);
  if (!body) return body;
  return Stmt(stmt::While{std::move(*test), std::move(*body)});
}

Res<Stmt> parse_do_while(Parser& p) {
  skip_token(p);
  auto body = parse_loop_body(p);
  if (!body) return body;
  if (!at_keyword(p, "while")) return base::fail("expected 'while' after do-body");
  skip_token(p);
  auto test = paren_expression(p);
  if (!test) return fail_as(test);
  eat_punct(p, ";");
  return Stmt(stmt::DoWhile{std::move(*body), std::move(*test)});
}

Res<Stmt> parse_return(Parser& p) {
  if (!p.code.in_function) return base::fail("Illegal return statement");
  skip_token(p);
  const Lexeme t = p.current();
  bool flagged = p.newline_before(p.pos);
  stmt::Return s;
  if (!(t.kind == TokenKind::Eof || t.is_punct(";") || t.is_punct("}") || flagged)) {
    auto e = parse_expression(p);
    if (!e) return fail_as(e);
    s.value = std::move(*e);
  }
  if (auto r = end_statement(p); !r) return fail_as(r);
  return Stmt(std::move(s));
}

Res<Stmt> parse_jump(Parser& p, bool is_break) {
  skip_token(p);
  std::optional<std::string> label;
  bool flagged = p.newline_before(p.pos);
  if (!flagged && p.current().kind == TokenKind::Identifier) label = next_token(p).text_copy();
  if (auto r = check_jump(p, is_break, label); !r) return fail_as(r);
  if (auto r = end_statement(p); !r) return fail_as(r);
  if (is_break) return Stmt(stmt::Break{std::move(label)});
  return Stmt(stmt::Continue{std::move(label)});
}

Res<Stmt> parse_throw(Parser& p) {
  const SourcePlace place = place_of_token(p, p.pos);  // "throw"
  skip_token(p);
  // No line break may follow throw (ECMA-262 §14.14).
  if (p.current().newline_before()) return base::fail("Illegal newline after throw");
  auto e = parse_expression(p);
  if (!e) return fail_as(e);
  if (auto r = end_statement(p); !r) return fail_as(r);
  return Stmt(stmt::Throw{std::move(*e), place});
}

Res<Stmt> parse_switch(Parser& p) {
  skip_token(p);
  auto disc = paren_expression(p);
  if (!disc) return fail_as(disc);
  if (auto r = expect_punct(p, "{"); !r) return fail_as(r);
  stmt::Switch s{std::move(*disc), {}};
  BlockScope cases(p);
  ++p.code.breakables;
  struct LeaveSwitch {
    Parser& p;
    ~LeaveSwitch() { --p.code.breakables; }
  } leave{p};
  for (;;) {
    const Lexeme t = p.current();
    if (t.is_punct("}") || t.kind == TokenKind::Eof) {
      if (auto r = expect_punct(p, "}"); !r) return fail_as(r);
      return Stmt(std::move(s));
    }
    stmt::SwitchClause clause;
    if (t.is_keyword("case")) {
      skip_token(p);
      auto test = parse_expression(p);
      if (!test) return fail_as(test);
      clause.test = std::move(*test);
    } else if (t.is_keyword("default")) {
      skip_token(p);
    } else {
      return base::fail("expected 'case' or 'default' in switch, found " + token_debug_form(t));
    }
    if (auto r = expect_punct(p, ":"); !r) return fail_as(r);
    for (;;) {
      const Lexeme c = p.current();
      if (c.is_keyword("case") || c.is_keyword("default") || c.is_punct("}") || c.kind == TokenKind::Eof) break;
      if (eat_punct(p, ";")) continue;
      auto st = parse_statement(p);
      if (!st) return st;
      clause.body.push_back(std::move(*st));
    }
    s.clauses.push_back(std::move(clause));
  }
}

Res<Stmts> braced_block(Parser& p) {
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  return parse_block_body(p);
}

Res<Stmt> parse_try(Parser& p) {
  skip_token(p);
  auto block = braced_block(p);
  if (!block) return fail_as(block);
  stmt::Try s;
  s.block = std::move(*block);
  if (at_keyword(p, "catch")) {
    skip_token(p);
    BlockScope clause(p, true);
    // A destructuring catch parameter (ECMA-262 §14.15: CatchParameter is a
    // BindingPattern too) binds the thrown value under a hidden name; the
    // pattern's declarations open the catch block.
    Stmts pattern;
    if (eat_punct(p, "(")) {
      const Lexeme t = p.current();
      if (t.is_punct("[") || t.is_punct("{")) {
        bool is_object = t.is_punct("{");
        std::string hidden = "__catch" + pos_text(p);
        const uint32_t reads = is_object ? 0 : array_pattern_reads(p);
        auto decls = parse_binding_pattern(p, "let", hidden, is_object);
        if (!decls) return fail_as(decls);
        if (!is_object) pattern.push_back(expr_stmt(expr::Assign{hidden, iterator_values(ident(hidden), reads)}));
        for (auto& d : *decls) pattern.push_back(std::move(d));
        s.catch_param = std::move(hidden);
      } else {
        auto param = expect_ident(p);
        if (!param) return fail_as(param);
        if (auto r = declare_name(p, "catch", *param); !r) return fail_as(r);
        s.catch_param = std::move(*param);
      }
      if (auto r = expect_punct(p, ")"); !r) return fail_as(r);
    }
    p.block_shares_scope = true;
    auto c = braced_block(p);
    if (!c) return fail_as(c);
    if (!pattern.empty()) {
      // The block's own declarations get a scope inside the parameter's
      // (ECMA-262 §14.15.2: the catch parameter's environment encloses the block).
      pattern.push_back(stmt::Block{std::move(*c)});
      *c = std::move(pattern);
    }
    s.catch_block = std::move(*c);
  }
  if (at_keyword(p, "finally")) {
    skip_token(p);
    auto f = braced_block(p);
    if (!f) return fail_as(f);
    s.finally_block = std::move(*f);
  }
  if (!s.catch_block && !s.finally_block) return base::fail("try must be followed by catch or finally");
  return Stmt(std::move(s));
}

bool let_has_binding(const Parser& p) {
  const Lexeme next = p.at(p.pos + 1);
  return next.kind == TokenKind::Identifier || next.is_keyword("async") || next.is_keyword("yield") ||
         next.is_keyword("await") || next.is_keyword("let") || next.is_punct("[") ||
         is_brace_pattern_assign(p, p.pos + 1);
}

// The part of a for-in/of head after its target: "in" or "of", the iterated
// expression, ")" and the body; `n` is the position of the body's first token.
struct InOfRest {
  bool is_of = false;
  Expr iterable;
  size_t n = 0;
  Stmt body;
};

Res<InOfRest> parse_in_of_rest(Parser& p, bool is_await) {
  InOfRest r;
  r.is_of = next_token(p).is_word("of");
  if (is_await && !r.is_of) return base::fail("for await takes an of, not an in");
  // for-of iterates one AssignmentExpression, for-in an Expression (ECMA-262 §14.7.5).
  auto iterable = r.is_of ? parse_binary_expr(p, 0) : parse_expression(p);
  if (!iterable) return base::fail(iterable.error());
  r.iterable = std::move(*iterable);
  if (auto e = expect_punct(p, ")"); !e) return base::fail(e.error());
  r.n = p.pos;
  auto body = parse_loop_body(p);
  if (!body) return base::fail(body.error());
  r.body = std::move(*body);
  return r;
}

// Whether the tokens from `i` on reach an `in` before a `;`, `,` or the
// head's `)` (brackets skipped whole): a `for (var a = b in o)` head.
bool initializer_ends_at_in(const Parser& p, size_t i) {
  for (;;) {
    const Lexeme& t = p.at(i);
    if (t.kind == TokenKind::Eof || t.is_punct(";") || t.is_punct(",") || t.is_punct(")")) return false;
    if (t.is_keyword("in")) return true;
    const int32_t close = p.partner(i);
    i = close > static_cast<int32_t>(i) ? static_cast<size_t>(close) + 1 : i + 1;
  }
}

Res<Stmt> parse_for(Parser& p) {
  skip_token(p);
  bool is_await = false;
  if (at_keyword(p, "await")) {
    // for await stands only where await does, and only over `of` (ECMA-262 §14.7.5).
    // (A classic script's top level may await: see top_level_await.)
    const bool script_top = !p.code.in_function && !p.code.no_arguments;
    if ((!p.code.in_async && !script_top) || p.code.static_block)
      return base::fail("for await is only valid in async functions");
    skip_token(p);
    is_await = true;
  }
  if (auto r = expect_punct(p, "("); !r) return fail_as(r);
  BlockScope head_scope(p);
  size_t head = p.pos;
  std::string kind;
  // `for (let in o)`, `for (let.x of o)`: sloppy code's let is a name
  // where no binding follows it (ECMA-262 §14.7.4, §14.7.5).
  const Lexeme& after_let = p.at(p.pos + 1);
  const bool let_named = at_keyword(p, "let") && !after_let.is_punct("{") && !let_has_binding(p);
  if (let_named && (p.code.strict || after_let.is_word("of")))
    return base::fail("let is disallowed as a lexically bound name");
  if (!let_named && (at_keyword(p, "let") || at_keyword(p, "const") || at_keyword(p, "var")))
    kind = next_token(p).text_copy();
  if (is_pattern_in_of(p)) {
    std::string element = "__fe_el" + pos_text(p);
    bool is_object = p.current().is_punct("{");
    Stmts pattern;
    if (kind.empty()) {
      // No declaration: the head is an assignment pattern (ECMA-262 §14.7.5.1),
      // whose targets may be any references (`for ([o.a, o["b"]] of …)`).
      auto target = parse_unary_expr(p);
      if (!target) return fail_as(target);
      if (auto r = check_rest_elements(*target); !r) return fail_as(r);
      take_cover_initializers(p, head);
      Exprs stores;
      if (auto r = lower_assign_target(p, std::move(*target), ident(element), stores); !r) return fail_as(r);
      for (auto& e : stores) pattern.push_back(expr_stmt(std::move(e)));
    } else {
      const uint32_t reads = is_object ? 0 : array_pattern_reads(p);
      auto decls = parse_binding_pattern(p, kind, element, is_object);
      if (!decls) return fail_as(decls);
      // An array pattern steps the element's iterator (ECMA-262 §8.6.2).
      if (!is_object) pattern.push_back(expr_stmt(expr::Assign{element, iterator_values(ident(element), reads)}));
      for (auto& d : *decls) pattern.push_back(std::move(d));
    }
    auto rest = parse_in_of_rest(p, is_await);
    if (!rest) return fail_as(rest);
    return lower_for_in_of_pattern(rest->n, std::move(element), std::move(pattern), std::move(rest->iterable),
                                   rest->is_of, is_await, std::move(rest->body));
  }
  // `for (async of ...)` reads as the start of an async arrow (ECMA-262 §14.7.5: lookahead ≠ async of).
  if (kind.empty() && !is_await && p.current().is_keyword("async") && p.at(p.pos + 1).is_word("of") &&
      !p.at(p.pos + 2).is_punct("=>"))
    return base::fail("The left-hand side of a for-of loop may not be 'async'");
  // `for (var a = 1 in o)`: sloppy code's var may have an initializer,
  // assigned once before the loop (ECMA-262 §B.3.5).
  const bool var_initialized = kind == "var" && !p.code.strict && !is_await &&
                               p.current().kind == TokenKind::Identifier && p.at(p.pos + 1).is_punct("=") &&
                               initializer_ends_at_in(p, p.pos + 2);
  if ((let_named && after_let.is_keyword("in")) || ((p.current().kind == TokenKind::Identifier || var_initialized) &&
                    (p.at(p.pos + 1).is_word("of") || p.at(p.pos + 1).is_word("in") || var_initialized))) {
    const size_t at = p.pos;
    std::string name = next_token(p).text_copy();
    std::optional<Expr> initializer;
    if (!kind.empty()) {
      if (auto r = declare_name(p, kind, name); !r) return fail_as(r);
    }
    if (var_initialized) {
      skip_token(p);  // "="
      // An AssignmentExpression without `in`: read above the relational operators.
      auto init = parse_binary_expr(p, 17);
      if (!init) return fail_as(init);
      if (!p.current().is_keyword("in")) return base::fail("Unexpected initializer in for-in head");
      initializer = std::move(*init);
    }
    auto rest = parse_in_of_rest(p, is_await);
    if (!rest) return fail_as(rest);
    if (initializer) {
      Stmts block;
      block.push_back(var_decl("var", name, std::move(*initializer)));
      block.push_back(lower_for_in_of(rest->n, kind, std::move(name), std::move(rest->iterable), false, false,
                                      std::move(rest->body)));
      return Stmt(stmt::Block{std::move(block)});
    }
    if (kind.empty()) {
      if (auto r = check_simple_target(p, ident(name)); !r) return fail_as(r);
      // No declaration: each value is assigned to the name, which resolves
      // as any reference does (a `let` of an enclosing block included). The
      // assignment sits in a declaration, which leaves the loop's completion
      // value to its body.
      std::string element = "__fe_el" + std::to_string(at);
      Stmts pattern;
      pattern.push_back(var_decl("var", element, expr::Assign{std::move(name), ident(element)}));
      return lower_for_in_of_pattern(rest->n, std::move(element), std::move(pattern), std::move(rest->iterable),
                                     rest->is_of, is_await, std::move(rest->body));
    }
    return lower_for_in_of(rest->n, kind, std::move(name),
                           std::move(rest->iterable), rest->is_of, is_await, std::move(rest->body));
  }
  if (kind.empty() && !p.current().is_punct(";")) {
    // Any other reference before "of" or "in" (`for ((x) of …)`,
    // `for (o.p in …)`): each value is assigned to it.
    const size_t at = p.pos;
    std::optional<Expr> reference;
    {
      // The head is read again from here if this is no such reference.
      TokenPin keep(p);
      auto target = parse_unary_expr(p);
      if (target) target = parse_postfix_chain(p, std::move(*target));
      // A call only in sloppy code, where each pass throws (ECMA-262 §14.7.5.1, web-compat).
      if (target && p.optional_chain_end != p.pos && (p.current().is_word("of") || p.current().is_word("in")) &&
          (target->is<expr::Ident>() || target->is<expr::Member>() || target->is<expr::Index>() ||
           (target->is<expr::Call>() && !p.code.strict)))
        reference = std::move(*target);
      else p.pos = head;
    }
    // What the attempt read is read again.
    take_cover_initializers(p, head);
    if (reference) {
      std::string element = "__fe_el" + std::to_string(at);
      Exprs stores;
      if (reference->is<expr::Call>())
        stores.push_back(refused_assignment(std::move(*reference), "ReferenceError", "Invalid left-hand side in for-loop"));
      else if (auto r = lower_assign_target(p, std::move(*reference), ident(element), stores); !r)
        return fail_as(r);
      Stmts pattern;
      for (auto& e : stores) pattern.push_back(expr_stmt(std::move(e)));
      auto rest = parse_in_of_rest(p, is_await);
      if (!rest) return fail_as(rest);
      return lower_for_in_of_pattern(rest->n, std::move(element), std::move(pattern), std::move(rest->iterable),
                                     rest->is_of, is_await, std::move(rest->body));
    }
  }
  p.pos = head;
  if (is_await) return base::fail("for await takes an of, not a plain for head");
  stmt::For f;
  if (!p.current().is_punct(";")) {
    if ((at_keyword(p, "let") && !let_named) || at_keyword(p, "const") || at_keyword(p, "var")) {
      auto d = parse_declaration(p);
      if (!d) return d;
      f.init = std::move(*d);
    } else {
      auto e = parse_expression(p);
      if (!e) return fail_as(e);
      f.init = expr_stmt(std::move(*e));
    }
  }
  if (auto r = expect_punct(p, ";"); !r) return fail_as(r);
  if (!p.current().is_punct(";")) {
    auto e = parse_expression(p);
    if (!e) return fail_as(e);
    f.test = std::move(*e);
  }
  if (auto r = expect_punct(p, ";"); !r) return fail_as(r);
  if (!p.current().is_punct(")")) {
    auto e = parse_expression(p);
    if (!e) return fail_as(e);
    f.update = std::move(*e);
  }
  if (auto r = expect_punct(p, ")"); !r) return fail_as(r);
  auto body = parse_loop_body(p);
  if (!body) return body;
  f.body = std::move(*body);
  return Stmt(std::move(f));
}

// A binding follows `let`: an identifier, "[", or "{ ... } =".
Res<Stmt> declaration_statement(Parser& p) {
  auto d = parse_declaration(p);
  if (!d) return d;
  if (auto r = end_statement(p); !r) return fail_as(r);
  return d;
}

Res<Stmt> parse_expression_statement(Parser& p) {
  auto e = parse_expression(p);
  if (!e) return fail_as(e);
  if (auto r = end_statement(p); !r) return fail_as(r);
  return expr_stmt(std::move(*e));
}

Res<Stmt> parse_keyword_statement(Parser& p, std::string_view k) {
  if (k == "if") return parse_if(p);
  if (k == "do") return parse_do_while(p);
  if (k == "let") {
    if (let_has_binding(p)) return declaration_statement(p);
    // Else sloppy code's let is a name (`let = 1`, `let.x`).
    return parse_expression_statement(p);
  }
  if (k == "var" || k == "const") return declaration_statement(p);
  if (k == "for") return parse_for(p);
  if (k == "try") return parse_try(p);
  if (k == "while") return parse_while(p);
  if (k == "class") return parse_class_declaration(p);
  if (k == "async" && p.at(p.pos + 1).is_keyword("function")) return parse_function_declaration(p);
  if (k == "throw") return parse_throw(p);
  if (k == "break") return parse_jump(p, true);
  if (k == "continue") return parse_jump(p, false);
  const bool declaration = k == "export" || (k == "import" && !p.at(p.pos + 1).is_punct(".") &&
                                              !p.at(p.pos + 1).is_punct("("));
  if (declaration) {
    // Import and export declarations stand only at a module's top level (ECMA-262 §16.2).
    if (!p.code.module_code || p.code.in_function || p.scopes.size() != 1)
      return base::fail("Cannot use " + std::string(k) + " declaration outside a module's top level");
    return k == "import" ? parse_import(p) : parse_export(p);
  }
  if (k == "return") return parse_return(p);
  if (k == "switch") return parse_switch(p);
  if (k == "function") return parse_function_declaration(p);
  return parse_expression_statement(p);
}

}  // namespace

// A labelled statement (ECMA-262 §14.13): its label is a name that may be
// bound where it stands.
Res<Stmt> parse_labelled(Parser& p) {
  std::string label = next_token(p).text_copy();
  skip_token(p);
  for (const auto& around : p.code.labels)
    if (around.first == label) return base::fail("Label '" + label + "' has already been declared");
  if (label != "eval" && label != "arguments") {
    if (auto r = check_binding_name(p, label); !r) return fail_as(r);
  }
  if (auto r = check_substatement(p, true, true); !r) return fail_as(r);
  p.code.labels.emplace_back(label, label_names_loop(p));
  auto body = parse_statement(p);
  p.code.labels.pop_back();
  if (!body) return body;
  // A labelled for-of: `continue label` goes on with its stepping loop.
  if (Stmt* loop = stepped_loop_of(*body)) {
    *loop = Stmt(stmt::Labeled{std::move(label), Box<Stmt>(std::move(*loop))});
    return body;
  }
  return Stmt(stmt::Labeled{std::move(label), std::move(*body)});
}

Res<Stmt> parse_statement(Parser& p) {
  NestingGuard guard(p);
  if (!guard.ok()) return base::fail(kNestingTooDeep);
  p.release_passed_tokens();
  const Lexeme t = p.current();
  if (t.is(TokenKind::Identifier, "debugger")) {
    const Lexeme next = p.at(p.pos + 1);
    if (!(next.is_punct("(") || next.is_punct(".") || next.is_punct("=") || next.is_punct("["))) {
      skip_token(p);
      if (auto r = end_statement(p); !r) return fail_as(r);
      return Stmt(stmt::Debugger{});
    }
  }
  // yield, await, let and async are labels where they are names.
  if (t.kind == TokenKind::Keyword && p.at(p.pos + 1).is_punct(":") &&
      (t.same_text("yield") || t.same_text("await") || t.same_text("let") || t.same_text("async")))
    return parse_labelled(p);
  if (t.kind == TokenKind::Keyword) return parse_keyword_statement(p, t.text());
  if (t.kind == TokenKind::Identifier) {
    if (t.text() == "with" && p.at(p.pos + 1).is_punct("(")) {
      if (p.code.strict) return base::fail("Strict mode code may not include a with statement");
      skip_token(p);
      auto object = paren_expression(p);
      if (!object) return fail_as(object);
      if (auto r = check_substatement(p, false); !r) return fail_as(r);
      ++p.with_depth;
      auto body = parse_statement(p);
      --p.with_depth;
      if (!body) return body;
      return Stmt(stmt::With{std::move(*object), std::move(*body)});
    }
    if (p.at(p.pos + 1).is_punct(":")) return parse_labelled(p);
  }
  if (t.is_punct("{")) {
    skip_token(p);
    auto body = parse_block_body(p);
    if (!body) return fail_as(body);
    return Stmt(stmt::Block{std::move(*body)});
  }
  if (t.is_punct(";")) {
    skip_token(p);
    return Stmt(stmt::Empty{});
  }
  return parse_expression_statement(p);
}

Res<Stmts> parse_block_body(Parser& p) {
  ListBuilder<Stmt> out(p.stmt_stack);
  // A block inside a default value is a nested function's body: its evals
  // run in that function's own scope.
  struct ParamDefaultScope {
    Parser& p;
    bool saved;
    ~ParamDefaultScope() { p.in_param_default = saved; }
  } scope{p, std::exchange(p.in_param_default, false)};
  std::optional<BlockScope> own;
  if (!std::exchange(p.block_shares_scope, false)) own.emplace(p);
  else if (p.scopes.back().top_level) {
    if (auto r = begin_function_body(p); !r) return base::fail(r.error());
  }
  for (;;) {
    while (eat_punct(p, ";")) {
    }
    if (eat_punct(p, "}")) return out.take();
    if (p.current().kind == TokenKind::Eof) return base::fail("expected '}', found Eof");
    uint32_t line = p.pos < p.token_count() ? p.line(p.pos) : 0;
    const uint32_t column = line != 0 ? place_of_token(p, p.pos).column : 0;
    auto s = parse_statement(p);
    if (!s) return base::fail(s.error());
    if (line != 0) out.push_back(stmt::Line{line, column});
    out.push_back(std::move(*s));
  }
}

}  // namespace js
