// For-in and for-await loops, lowered into a counted loop over an array
// collected before the first pass; for-of loops, lowered into a loop that
// steps the iterator once per pass and closes it on an early exit.
#include "parser/parser_state.h"

namespace js {
namespace {

Expr collected(Expr iterable, bool is_of, bool is_await) {
  if (!is_of) return call(ident("__for_in_keys"), exprs_of(std::move(iterable)));
  if (is_await) iterable = expr::Await{std::move(iterable)};
  return expr::Array{exprs_of(expr::Spread{std::move(iterable)})};
}

// `{ var A = <collected>; for (var I = 0; I < A.length; I++) { <first>...; body } }`
Stmt counted_loop(const std::string& array, const std::string& index, Expr iterable, bool is_of, bool is_await,
                  Stmts body) {
  Stmts block;
  block.push_back(var_decl("var", array, collected(std::move(iterable), is_of, is_await)));
  stmt::For f;
  f.init = var_decl("var", index, num(0));
  f.test = binary("<", ident(index), member(ident(array), "length"));
  f.update = expr::Update{"++", false, ident(index)};
  f.body = stmt::Block{std::move(body)};
  block.push_back(std::move(f));
  return stmt::Block{std::move(block)};
}

Expr element(const std::string& array, const std::string& index, bool is_await) {
  Expr e = expr::Index{ident(array), ident(index)};
  if (is_await) e = expr::Await{std::move(e)};
  return e;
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
  close.push_back(stmt::If{std::move(open), expr_stmt(call(member(ident(it), "return"), {})), {}});
  guard.finally_block = std::move(close);
  block.push_back(std::move(guard));
  return stmt::Block{std::move(block)};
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
  if (is_of && !is_await) {
    Stmts first;
    first.push_back(var_decl(std::move(kind), std::move(name), ident("__fo" + std::to_string(n) + "_value")));
    return stepped_loop("__fo" + std::to_string(n), std::move(iterable), std::move(first), std::move(body));
  }
  std::string a = "__fe_iter" + std::to_string(n), i = "__fe_i" + std::to_string(n);
  Stmts inner;
  inner.push_back(var_decl(std::move(kind), std::move(name), element(a, i, is_await)));
  inner.push_back(std::move(body));
  return counted_loop(a, i, std::move(iterable), is_of, is_await, std::move(inner));
}

Stmt lower_for_in_of_pattern(size_t n, std::string element_name, Stmts pattern, Expr iterable, bool is_of,
                             bool is_await, Stmt body) {
  if (is_of && !is_await) {
    Stmts first;
    first.push_back(var_decl("var", std::move(element_name), ident("__fop" + std::to_string(n) + "_value")));
    for (auto& s : pattern) first.push_back(std::move(s));
    return stepped_loop("__fop" + std::to_string(n), std::move(iterable), std::move(first), std::move(body));
  }
  std::string a = "__fe_piter" + std::to_string(n), i = "__fe_pi" + std::to_string(n);
  Stmts inner;
  inner.push_back(var_decl("var", std::move(element_name), element(a, i, is_await)));
  for (auto& s : pattern) inner.push_back(std::move(s));
  inner.push_back(std::move(body));
  return counted_loop(a, i, std::move(iterable), is_of, is_await, std::move(inner));
}

}  // namespace js
