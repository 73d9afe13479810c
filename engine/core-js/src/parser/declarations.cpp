// Declarations (var, let, const, function, generator, class) and what every
// function shares: the parameter list and the body.
#include "parser/parser_state.h"

namespace js {
namespace {

// `if (name === undefined) name = value;`
Stmt default_param(const std::string& name, Expr value) {
  // The test is for undefined alone, so a passed null is kept, and the default is evaluated only
  // when it is needed.
  return stmt::If{binary("===", ident(name), expr::Undefined{}), expr_stmt(expr::Assign{name, std::move(value)}), {}};
}

// Starts with a NUL character, which no source identifier can contain, so a marked name cannot
// equal a real parameter. The NUL is built as a one-character string because a literal starting
// with it would end there when read as a C string.
const std::string kRestMarker = std::string(1, '\0') + "rest:";

// Adds one entry to names per parameter, so that positions match the arguments. Defaults and
// pattern reads go to the prologue in source order, which lets a later default use an earlier
// parameter.
Res<void> parse_one_param(Parser& p, Params& out, bool& rest) {
  const Lexeme t = p.current();
  // Decided from the first two tokens, before they are consumed. A pattern, a rest or a default
  // makes the list non-simple, which check_params uses for the directive and duplicate rules.
  if (!(t.kind == TokenKind::Identifier || t.is_keyword("async")) || p.at(p.pos + 1).is_punct("="))
    p.code.simple_params = false;
  if (t.is_punct("[") || t.is_punct("{")) {
    bool is_object = t.is_punct("{");
    std::string hidden = "__param" + pos_text(p);
    // Has to be counted while the cursor is still on the `[`, since the next call consumes the
    // pattern.
    const uint32_t reads = is_object ? 0 : array_pattern_reads(p);
    auto pattern = parse_binding_pattern(p, "var", hidden, is_object);
    if (!pattern) return base::fail(pattern.error());
    out.names.push_back(hidden);
    if (eat_punct(p, "=")) {
      // The old value is put back instead of false because defaults can nest, and before the error
      // test so that a failure restores it too.
      bool saved = std::exchange(p.in_param_default, true);
      auto def = parse_binary_expr(p, 2);
      p.in_param_default = saved;
      if (!def) return base::fail(def.error());
      out.prologue.push_back(default_param(hidden, std::move(*def)));
    }
    // For `[a] = [1]` the prologue is: the default into the hidden name, then the hidden name
    // replaced by its iterated values, then a read from index 0. Iterating before the default
    // would work on undefined.
    if (!is_object) out.prologue.push_back(expr_stmt(expr::Assign{hidden, iterator_values(ident(hidden), reads)}));
    for (auto& s : *pattern) out.prologue.push_back(std::move(s));
    return {};
  }
  if (eat_punct(p, "...")) {
    rest = true;
    const Lexeme r = p.current();
    if (r.is_punct("[") || r.is_punct("{")) {
      std::string hidden = "__rest" + pos_text(p);
      auto pattern = parse_binding_pattern(p, "var", hidden, r.is_punct("{"));
      if (!pattern) return base::fail(pattern.error());
      out.names.push_back(kRestMarker + hidden);
      if (p.current().is_punct("=")) return base::fail("Rest parameter may not have a default initializer");
      for (auto& s : *pattern) out.prologue.push_back(std::move(s));
      return {};
    }
    auto name = expect_ident(p);
    if (!name) return base::fail(name.error());
    if (auto r = declare_name(p, "var", *name); !r) return r;
    out.names.push_back(kRestMarker + *name);
    if (p.current().is_punct("=")) return base::fail("Rest parameter may not have a default initializer");
    return {};
  }
  auto name = expect_ident(p);
  if (!name) return base::fail(name.error());
  if (auto r = declare_name(p, "var", *name); !r) return r;
  out.names.push_back(*name);
  if (eat_punct(p, "=")) {
    bool saved = std::exchange(p.in_param_default, true);
    auto def = parse_binary_expr(p, 0);
    p.in_param_default = saved;
    if (!def) return base::fail(def.error());
    out.prologue.push_back(default_param(*name, std::move(*def)));
  }
  return {};
}

}  // namespace

// Reads the keyword and its comma-separated declarators. The keyword's text is passed on as the
// kind, which tells declare_name which clash rules apply.
Res<Stmt> parse_declaration(Parser& p) {
  Lexeme kw = next_token(p);
  if (kw.kind != TokenKind::Keyword) return base::fail("expected declaration keyword, got " + token_debug_form(kw));
  std::string kind = kw.text_copy();
  Stmts out;
  do {
    const Lexeme t = p.current();
    if (t.is_punct("[") || t.is_punct("{")) {
      bool is_object = t.is_punct("{");
      std::string hidden = "__destr" + pos_text(p);
      const uint32_t reads = is_object ? 0 : array_pattern_reads(p);
      // The pattern stands before its initializer in the source, so its reads are parsed first and
      // held back until the hidden temporary they read from has been emitted.
      auto pattern = parse_binding_pattern(p, kind, hidden, is_object);
      if (!pattern) return base::fail(pattern.error());
      // A pattern without an initializer is an error for `var` and `let` as well as `const`.
      if (auto r = expect_punct(p, "="); !r) return base::fail(r.error());
      auto init = parse_binary_expr(p, 2);
      if (!init) return base::fail(init.error());
      Expr value = std::move(*init);
      if (!is_object) value = iterator_values(std::move(value), reads);
      out.push_back(var_decl(kind, hidden, std::move(value)));
      for (auto& s : *pattern) out.push_back(std::move(s));
    } else {
      auto name = expect_ident(p);
      if (!name) return base::fail(name.error());
      if (auto r = declare_name(p, kind, *name); !r) return base::fail(r.error());
      auto init = parse_initializer(p, 2);
      if (!init) return base::fail(init.error());
      // A const has its value where it is declared (ECMA-262 §14.3.1.1).
      if (kind == "const" && !*init) return base::fail("Missing initializer in const declaration");
      if (kind == "var" && *init && names_read_only_global(p, *name)) {
        // The global property stays as it is: the initializer only runs.
        out.push_back(expr_stmt(read_only_global_write(p, *name, std::move(**init))));
        // In a do-while loop this jumps to the condition, so a comma after the declarator is still
        // consumed and the next one is read.
        continue;
      }
      out.push_back(var_decl(kind, std::move(*name), std::move(*init)));
    }
  } while (eat_punct(p, ","));
  // A single statement is handed out bare. The list cannot be empty here, because a pass through
  // the loop either adds a statement or returns an error.
  if (out.size() == 1) {
    Stmt only = std::move(out[0]);
    return only;
  }
  return Stmt(stmt::VarSeq{std::move(out)});
}

Res<Params> parse_params(Parser& p) {
  Params out;
  // Clears the flag on error returns as well. Plain false is enough, since a function inside a
  // default value works on its own CodeContext and the outer one returns with it.
  struct ReadingParams {
    Parser& p;
    ~ReadingParams() { p.code.in_params = false; }
  } reading{p};
  p.code.in_params = true;
  if (!p.current().is_punct(")")) {
    for (;;) {
      bool rest = false;
      if (auto r = parse_one_param(p, out, rest); !r) return base::fail(r.error());
      // A rest parameter ends the list without taking a comma, so `(...r, b)` and `(...r,)` fail
      // at the `)` expected below.
      if (rest) break;
      if (!eat_punct(p, ",")) break;
      // Allows a trailing comma, as in `(a, b,)`.
      if (p.current().is_punct(")")) break;
    }
  }
  if (auto r = expect_punct(p, ")"); !r) return base::fail(r.error());
  return out;
}

// Saves and restores the generator flag around the body. For other functions the flag is left as
// the caller's FunctionContext set it.
Res<Stmts> parse_function_body(Parser& p, bool is_generator) {
  if (!is_generator) return parse_block_body(p);
  bool saved = p.in_generator;
  p.in_generator = true;
  auto body = parse_block_body(p);
  p.in_generator = saved;
  return body;
}

Res<Stmt> parse_function_declaration(Parser& p) {
  const std::optional<uint32_t> begin = token_start(p, p.pos);  // "async" or "function"
  bool is_async = false;
  if (at_keyword(p, "async")) {
    skip_token(p);
    is_async = true;
  }
  skip_token(p);  // "function"
  bool generator = eat_punct(p, "*");
  auto name = expect_ident(p);
  if (!name) return base::fail(name.error());
  // Done before the FunctionContext opens, so the name lands in the enclosing scope and follows
  // that code's rules for `yield` and `await`. The kind is split because declare_function lets
  // plain functions alone repeat in a sloppy block.
  if (auto r = declare_name(p, is_async || generator ? "async or generator function" : "function", *name); !r)
    return base::fail(r.error());
  if (auto r = expect_punct(p, "("); !r) return base::fail(r.error());
  // From here to the return, parameters and body are read under the new function's rules.
  FunctionContext context(p, CodeKind::Plain, is_async, generator);
  auto params = parse_params(p);
  if (!params) return base::fail(params.error());
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  auto body = parse_function_body(p, generator);
  if (!body) return base::fail(body.error());
  Stmts all = generator ? join_generator_prologue(std::move(params->prologue), std::move(*body))
                        : join_prologue(std::move(params->prologue), std::move(*body));
  // The last consumed token is the closing brace, so the span can be taken only after the body has
  // been read.
  SourceSpan text = source_span(p, begin, token_end(p, p.pos - 1));
  if (generator)
    return Stmt(stmt::GeneratorDecl{std::move(*name), std::move(params->names), std::move(all), is_async, std::move(text)});
  return Stmt(stmt::FunctionDecl{std::move(*name), std::move(params->names), std::move(all), is_async, std::move(text)});
}

Res<Stmt> parse_class_declaration(Parser& p) {
  auto parts = parse_class(p, default_class_name());
  if (!parts) return base::fail(parts.error());
  if (parts->name) {
    if (auto r = declare_name(p, "class", *parts->name); !r) return base::fail(r.error());
  }
  // A class is lowered to its constructor function followed by the statements that define its
  // members. The binding is copied, not moved, because push_class_definition still receives parts;
  // the constructor's parameters, body and source have been moved out by then.
  Stmt f = stmt::FunctionDecl{parts->binding, std::move(parts->ctor_params), std::move(parts->ctor_body), false,
                              std::move(parts->source)};
  Stmts out;
  out.push_back(std::move(f));
  push_class_definition(out, *parts);
  return Stmt(stmt::VarSeq{std::move(out)});
}

}  // namespace js
