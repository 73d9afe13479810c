// Member access, index access, calls, optional chains, tagged templates and
// postfix increment and decrement after an operand; the narrower callee of `new`.
#include "parser/parser_state.h"

namespace js {
namespace {

// Consumes the token after `.` or `?.` and returns its text. Keywords count as names, so `o.class`
// and `o.new` parse. The token is consumed even on failure, so the error text is built from the
// copy `t`; `error_prefix` lets each caller word its own message.
Res<std::string> property_name(Parser& p, std::string_view error_prefix) {
  const Lexeme t = p.current();
  skip_token(p);
  if (t.kind == TokenKind::Keyword) return t.text_copy();
  if (t.kind == TokenKind::Identifier) {
    std::string name = t.text_copy();
    // Only the identifier branch can yield a `#x` name, and its use is noted here, as
    // parse_unary_expr does for `#x in o`.
    if (name[0] == '#') note_private_use(p, name);
    return name;
  }
  return base::fail(std::string(error_prefix) + token_debug_form(t));
}

}  // namespace

// The caller has already consumed "("; this consumes the matching ")". An immediate ")" gives an
// empty list.
Res<Exprs> parse_arguments(Parser& p) {
  ListBuilder<Expr> args(p.expr_stack);
  if (!p.current().is_punct(")")) {
    for (;;) {
      bool spread = eat_punct(p, "...");
      auto e = parse_binary_expr(p, 0);
      if (!e) return base::fail(e.error());
      if (spread) {
        args.push_back(expr::Spread{std::move(*e)});
      } else {
        args.push_back(std::move(*e));
      }
      // The comma is eaten before the ")" test, which permits one trailing comma: `f(a,)` yields
      // one argument.
      if (!eat_punct(p, ",") || p.current().is_punct(")")) break;
    }
  }
  if (auto r = expect_punct(p, ")"); !r) return base::fail(r.error());
  return args.take();
}

// Wraps `e` in one new node per step, so the latest step is outermost: `a.b[0]()` becomes a call
// of an index of a member. The first token that cannot continue the chain is left for the caller.
Res<Expr> parse_postfix_chain(Parser& p, Expr e) {
  int saved_depth = p.depth;
  bool optional_chain = false;  // a ?. stands in the chain so far
  for (;;) {
    const Lexeme t = p.current();
    if (t.kind == TokenKind::Template) {
      // A template may not tag an optional chain (ECMA-262 §13.3.1.1).
      if (optional_chain) return base::fail("Invalid tagged template on optional chain");
      Lexeme tpl = next_token(p);
      auto r = parse_tagged_template(p, std::move(e), tpl);
      if (!r) return r;
      e = std::move(*r);
    } else if (t.kind != TokenKind::Punctuator) {
      break;
    } else if (t.is_punct(".")) {
      skip_token(p);
      auto name = property_name(p, "expected property name, got ");
      if (!name) return base::fail(name.error());
      e = member(std::move(e), std::move(*name));
      e.as<expr::Member>().place = place_of_token(p, p.pos - 1);
    } else if (t.is_punct("[")) {
      skip_token(p);
      auto index = parse_expression(p);
      if (!index) return index;
      if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
      e = expr::Index{std::move(e), std::move(*index)};
    } else if (t.is_punct("(")) {
      // A call stands where its callee's last name does (`f` of `f()`,
      // `m` of `o.m()`), as script engines show it in a stack.
      const SourcePlace place = place_of_token(p, p.pos - 1);
      // `place` had to be taken before this skip, while `p.pos - 1` was still the callee's last
      // token.
      skip_token(p);
      auto args = parse_arguments(p);
      if (!args) return base::fail(args.error());
      // Must be tested before `e` is moved into the call. Only a bare name matches: `eval(x)`
      // does, `o.eval(x)` is a member and does not.
      bool direct_eval_in_params =
          p.in_param_default && e.is<expr::Ident>() && e.as<expr::Ident>().name == "eval";
      e = call(std::move(e), std::move(*args));
      e.as<expr::Call>().place = place;
      if (direct_eval_in_params) e.as<expr::Call>().param_eval = true;
    } else if (t.is_punct("?.")) {
      skip_token(p);
      // Never cleared within the chain, so in `a?.b.c++` the plain `.c` step does not make the
      // target valid again.
      optional_chain = true;
      if (eat_punct(p, "(")) {
        auto args = parse_arguments(p);
        if (!args) return base::fail(args.error());
        e = expr::OptionalCall{std::move(e), std::move(*args)};
      } else if (eat_punct(p, "[")) {
        auto index = parse_expression(p);
        if (!index) return index;
        if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
        e = expr::OptionalIndex{std::move(e), std::move(*index)};
      } else {
        auto name = property_name(p, "expected property name after ?., got ");
        if (!name) return base::fail(name.error());
        e = expr::OptionalMember{std::move(e), std::move(*name)};
      }
    } else if ((t.is_punct("++") || t.is_punct("--")) && !t.newline_before()) {
      // No line break may stand before a postfix operator (ECMA-262 §13.4).
      if (optional_chain) return base::fail("Invalid left-hand side expression in postfix operation");
      if (auto r = check_simple_target(p, e); !r) return base::fail(r.error());
      std::string op = next_token(p).text_copy();
      e = expr::Update{std::move(op), false, std::move(e)};
    } else {
      // A `++` or `--` after a line break also ends up here, unconsumed, so it can begin the next
      // statement as a prefix operator.
      break;
    }
    // Every step deepens the tree by one level.
    if (!take_chain_depth(p)) return base::fail(kNestingTooDeep);
  }
  p.depth = saved_depth;
  // parse_unary_expr compares this with its own position after a prefix operand; equality means
  // the operand ended in an optional chain, and `++a?.b` is refused.
  if (optional_chain) p.optional_chain_end = p.pos;
  return e;
}

// Has no case for "(", because the first argument list belongs to `new`: in `new a.b(c)` the loop
// stops after `a.b` and parse_new reads `(c)`. In `new new X(1)(2)` the inner `new` takes `(1)`
// and the outer one `(2)`.
Res<Expr> parse_new_callee(Parser& p) {
  NestingGuard guard(p);  // `new new new ...` nests through here
  if (!guard.ok()) return base::fail(kNestingTooDeep);
  auto first = parse_unary_expr(p);
  if (!first) return first;
  Expr e = std::move(*first);
  // Read after the guard is set up, so restoring it later undoes only what this loop's steps
  // added.
  int saved_depth = p.depth;
  for (;;) {
    const Lexeme t = p.current();
    if ((t.is_punct("++") || t.is_punct("--")) && !t.newline_before()) {
      if (auto r = check_simple_target(p, e); !r) return base::fail(r.error());
      std::string op = next_token(p).text_copy();
      e = expr::Update{std::move(op), false, std::move(e)};
    } else if (t.is_punct(".")) {
      skip_token(p);
      auto name = property_name(p, "expected property name, got ");
      if (!name) return base::fail(name.error());
      e = member(std::move(e), std::move(*name));
    } else if (t.is_punct("[")) {
      skip_token(p);
      auto index = parse_binary_expr(p, 0);
      if (!index) return index;
      if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
      e = expr::Index{std::move(e), std::move(*index)};
    } else {
      break;
    }
    if (!take_chain_depth(p)) return base::fail(kNestingTooDeep);
  }
  p.depth = saved_depth;
  return e;
}

}  // namespace js
