// For-in, for-of and for-await loops, lowered into a counted loop over an
// array collected before the first pass.
#include "parser/parser_state.h"

namespace js {
namespace {

Expr collected(Expr iterable, bool is_of, bool is_await) {
  if (!is_of) return call(member(ident("Object"), "keys"), exprs_of(std::move(iterable)));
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

}  // namespace

Stmt lower_for_in_of(size_t n, std::string kind, std::string name, Expr iterable, bool is_of, bool is_await,
                     Stmt body) {
  std::string a = "__fe_iter" + std::to_string(n), i = "__fe_i" + std::to_string(n);
  Stmts inner;
  inner.push_back(var_decl(std::move(kind), std::move(name), element(a, i, is_await)));
  inner.push_back(std::move(body));
  return counted_loop(a, i, std::move(iterable), is_of, is_await, std::move(inner));
}

Stmt lower_for_in_of_pattern(size_t n, std::string element_name, Stmts pattern, Expr iterable, bool is_of,
                             bool is_await, Stmt body) {
  std::string a = "__fe_piter" + std::to_string(n), i = "__fe_pi" + std::to_string(n);
  Stmts inner;
  inner.push_back(var_decl("var", std::move(element_name), element(a, i, is_await)));
  for (auto& s : pattern) inner.push_back(std::move(s));
  inner.push_back(std::move(body));
  return counted_loop(a, i, std::move(iterable), is_of, is_await, std::move(inner));
}

}  // namespace js
