// Template literals: untagged ones become string concatenation, tagged ones a
// call of the tag with the strings array (and its `raw` twin) and the values.
#include <atomic>

#include "parser/parser_state.h"

namespace js {

Res<Expr> parse_substitution(Parser& outer, const std::string& source) {
  // A substitution is its own source text; it inherits the nesting already used.
  Parser sub(lex_source(source), outer.depth);
  sub.source = source;
  sub.code = outer.code;
  sub.in_generator = outer.in_generator;
  const Res<void> token_text = check_token_text(sub);
  auto e = parse_expression(sub);
  if (!e || !token_text) return e ? base::fail(token_text.error()) : e;
  if (sub.current().kind != TokenKind::Eof)
    return base::fail("Unexpected " + token_debug_form(sub.current()) + " in template substitution");
  if (!sub.cover_initializers.empty()) return base::fail("Invalid shorthand property initializer");
  // Its private names are the class's around the template.
  for (std::string& name : sub.private_uses.front()) note_private_use(outer, std::move(name));
  return e;
}

Res<Expr> parse_template_literal(Parser& p, const Lexeme& tpl) {
  // Only a tagged template may hold an escape that cooks to nothing (ECMA-262 §13.2.8.1).
  if (tpl.has_fault(Lexeme::kBadEscape)) return base::fail("Invalid escape sequence in template");
  const TemplateParts& parts = tpl.template_parts();
  Expr acc = str(parts.cooked[0]);
  int saved_depth = p.depth;
  for (size_t i = 0; i < parts.exprs.size(); ++i) {
    if (!take_chain_depth(p, 2)) return base::fail(kNestingTooDeep);
    auto e = parse_substitution(p, parts.exprs[i]);
    if (!e) return e;
    acc = binary("+", std::move(acc), expr::Unary{std::string(expr::kTemplateSubstitution), std::move(*e)});
    acc = binary("+", std::move(acc), str(i + 1 < parts.cooked.size() ? parts.cooked[i + 1] : ""));
  }
  p.depth = saved_depth;
  return acc;
}

Res<Expr> parse_tagged_template(Parser& p, Expr tag, const Lexeme& tpl) {
  // GetTemplateObject (ECMA-262 §13.2.8.4): the site's frozen strings array
  // with its frozen raw strings, made once a site and realm. Every site a
  // parse reads gets a number of its own.
  static std::atomic<uint64_t> next_site{1};
  const TemplateParts& parts = tpl.template_parts();
  Exprs cooked, raw;
  for (const auto& s : parts.cooked) cooked.push_back(str(s));
  for (const auto& s : parts.raw) raw.push_back(str(s));
  Exprs args;
  args.push_back(call(ident("__template_object"),
                      exprs_of(num(static_cast<double>(next_site.fetch_add(1, std::memory_order_relaxed))),
                               expr::Array{std::move(cooked)}, expr::Array{std::move(raw)})));
  for (const auto& source : parts.exprs) {
    auto e = parse_substitution(p, source);
    if (!e) return e;
    args.push_back(std::move(*e));
  }
  return call(std::move(tag), std::move(args));
}

}  // namespace js
