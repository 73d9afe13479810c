// For-in loops, lowered into a counted loop over the keys collected before
// the first pass; for-of and for-await loops, lowered into a loop that steps
// the iterator once per pass and closes it on an early exit.
#include "parser/parser_state.h"

namespace js {
namespace {

// `{ var A = __for_in_keys(<object>); for (var I = 0; I < A.length; I++) { <first>...; body } }`
Stmt counted_loop(const std::string& array, const std::string& index, Expr object, Stmts body) {
  Stmts block;
  block.push_back(var_decl("var", array, call(ident("__for_in_keys"), exprs_of(std::move(object)))));
  stmt::For f;
  f.init = var_decl("var", index, num(0));
  f.test = binary("<", ident(index), member(ident(array), "length"));
  f.update = expr::Update{"++", false, ident(index)};
  f.body = stmt::Block{std::move(body)};
  block.push_back(std::move(f));
  return stmt::Block{std::move(block)};
}

// The loop both lowerings share: `pass` (the step), then `D = false`,
// <first>... and the body, in `for (;; D = true)` inside a try whose finally
// closes the iterator when D is false (awaiting its return for for-await).
Stmt closing_loop(Stmts block, Stmts pass, const std::string& it, const std::string& done, Stmts first, Stmt body,
                  bool await_return) {
  pass.push_back(expr_stmt(expr::Assign{done, expr::Bool{false}}));
  for (auto& s : first) pass.push_back(std::move(s));
  pass.push_back(std::move(body));
  stmt::For loop;
  loop.update = expr::Assign{done, expr::Bool{true}};
  loop.body = stmt::Block{std::move(pass)};
  stmt::Try guard;
  guard.block.push_back(std::move(loop));
  Stmts close;
  Expr open = expr::Logical{"&&", expr::Unary{"!", ident(done)}, binary("!=", member(ident(it), "return"), expr::Null{})};
  Expr closing = call(member(ident(it), "return"), {});
  if (await_return) closing = expr::Await{std::move(closing)};
  close.push_back(stmt::If{std::move(open), expr_stmt(std::move(closing)), {}});
  guard.finally_block = std::move(close);
  block.push_back(std::move(guard));
  return stmt::Block{std::move(block)};
}

// `{ var IT = __iter_open__(<iterable>), V, D = true;
//    try { for (;; D = true) { if (__iter_step__(IT, V)) break; D = false; <first>...; body } }
//    finally { if (!D && IT.return != null) IT.return(); } }`
// D is false only while a pass runs, so a break, return or throw out of
// the body closes the iterator (ECMA-262 IteratorClose), and a throw of the
// protocol itself does not.
Stmt stepped_loop(const std::string& base, Expr iterable, Stmts first, Stmt body) {
  std::string it = base + "_it", step = base + "_value", done = base + "_done";
  Stmts block;
  block.push_back(var_decl("var", it, call(ident(std::string(kIterOpen)), exprs_of(std::move(iterable)))));
  block.push_back(var_decl("var", step, std::nullopt));
  block.push_back(var_decl("var", done, expr::Bool{true}));
  Stmts pass;
  pass.push_back(stmt::If{call(ident(std::string(kIterStep)), exprs_of(ident(it), ident(step))), Stmt(stmt::Break{}), {}});
  return closing_loop(std::move(block), std::move(pass), it, done, std::move(first), std::move(body), false);
}

// ECMA-262 §14.7.5.7 ForIn/OfBodyEvaluation with an async iterator:
// `{ var P = __async_iter_open(<iterable>), IT = P[0], AS = P[1], R, V, D = true;
//    try { for (;; D = true) { R = AS ? await IT.next() : IT.next();
//                              if (__async_iter_done(R)) break;
//                              V = AS ? R.value : await R.value; D = false; <first>...; body } }
//    finally { if (!D && IT.return != null) await IT.return(); } }`
// A synchronous iterable's values are awaited one by one; a break, return or
// throw out of the body closes the iterator and awaits its return.
Stmt awaited_loop(const std::string& base, Expr iterable, Stmts first, Stmt body) {
  const std::string pair = base + "_pair", it = base + "_it", is_async = base + "_async", result = base + "_result",
                    step = base + "_value", done = base + "_done";
  Stmts block;
  block.push_back(var_decl("var", pair, call(ident("__async_iter_open"), exprs_of(std::move(iterable)))));
  block.push_back(var_decl("var", it, expr::Index{ident(pair), num(0)}));
  block.push_back(var_decl("var", is_async, expr::Index{ident(pair), num(1)}));
  block.push_back(var_decl("var", result, std::nullopt));
  block.push_back(var_decl("var", step, std::nullopt));
  block.push_back(var_decl("var", done, expr::Bool{true}));
  auto next_call = [&] { return call(member(ident(it), "next"), {}); };
  Stmts pass;
  pass.push_back(expr_stmt(
      expr::Assign{result, expr::Conditional{ident(is_async), expr::Await{next_call()}, next_call()}}));
  pass.push_back(stmt::If{call(ident("__async_iter_done"), exprs_of(ident(result))), Stmt(stmt::Break{}), {}});
  pass.push_back(expr_stmt(expr::Assign{
      step, expr::Conditional{ident(is_async), member(ident(result), "value"),
                              expr::Await{member(ident(result), "value")}}}));
  return closing_loop(std::move(block), std::move(pass), it, done, std::move(first), std::move(body), true);
}

}  // namespace

Stmt* stepped_loop_of(Stmt& lowered) {
  if (!lowered.is<stmt::Block>()) return nullptr;
  auto& body = lowered.as<stmt::Block>().body;
  if (body.size() != 4 || !body[0].is<stmt::VarDecl>() || !body[3].is<stmt::Try>()) return nullptr;
  const auto& first = body[0].as<stmt::VarDecl>();
  if (!first.name.starts_with("__fo") || !first.init || !first.init->is<expr::Call>()) return nullptr;
  auto& guarded = body[3].as<stmt::Try>().block;
  return guarded.size() == 1 && guarded[0].is<stmt::For>() ? &guarded[0] : nullptr;
}

Stmt lower_for_in_of(size_t n, std::string kind, std::string name, Expr iterable, bool is_of, bool is_await,
                     Stmt body) {
  if (is_of) {
    const std::string base = (is_await ? "__fa" : "__fo") + std::to_string(n);
    Stmts first;
    first.push_back(var_decl(std::move(kind), std::move(name), ident(base + "_value")));
    if (is_await) return awaited_loop(base, std::move(iterable), std::move(first), std::move(body));
    return stepped_loop(base, std::move(iterable), std::move(first), std::move(body));
  }
  std::string a = "__fe_iter" + std::to_string(n), i = "__fe_i" + std::to_string(n);
  Stmts inner;
  inner.push_back(var_decl(std::move(kind), std::move(name), expr::Index{ident(a), ident(i)}));
  inner.push_back(std::move(body));
  return counted_loop(a, i, std::move(iterable), std::move(inner));
}

Stmt lower_for_in_of_pattern(size_t n, std::string element_name, Stmts pattern, Expr iterable, bool is_of,
                             bool is_await, Stmt body) {
  if (is_of) {
    const std::string base = (is_await ? "__fap" : "__fop") + std::to_string(n);
    Stmts first;
    first.push_back(var_decl("var", std::move(element_name), ident(base + "_value")));
    for (auto& s : pattern) first.push_back(std::move(s));
    if (is_await) return awaited_loop(base, std::move(iterable), std::move(first), std::move(body));
    return stepped_loop(base, std::move(iterable), std::move(first), std::move(body));
  }
  std::string a = "__fe_piter" + std::to_string(n), i = "__fe_pi" + std::to_string(n);
  Stmts inner;
  inner.push_back(var_decl("var", std::move(element_name), expr::Index{ident(a), ident(i)}));
  for (auto& s : pattern) inner.push_back(std::move(s));
  inner.push_back(std::move(body));
  return counted_loop(a, i, std::move(iterable), std::move(inner));
}

}  // namespace js
