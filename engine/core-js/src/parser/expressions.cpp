// The operator layer: precedence climbing over binary operators, the
// conditional operator, assignment (plain, compound, logical, destructuring)
// and the comma.
#include <array>

#include "parser/parser_state.h"

namespace js {
namespace {

enum class OpClass : uint8_t { Assign, Logical, Binary, Exponent };

struct OpInfo {
  std::string_view text;
  uint8_t left, right;
  OpClass cls;
};

constexpr std::array<OpInfo, 41> kOperators = {{
    {"=", 2, 1, OpClass::Assign},    {"+=", 2, 1, OpClass::Assign},   {"-=", 2, 1, OpClass::Assign},
    {"*=", 2, 1, OpClass::Assign},   {"/=", 2, 1, OpClass::Assign},   {"%=", 2, 1, OpClass::Assign},
    {"&=", 2, 1, OpClass::Assign},   {"|=", 2, 1, OpClass::Assign},   {"^=", 2, 1, OpClass::Assign},
    {"**=", 2, 1, OpClass::Assign},  {"<<=", 2, 1, OpClass::Assign},  {">>=", 2, 1, OpClass::Assign},
    {">>>=", 2, 1, OpClass::Assign}, {"||=", 2, 1, OpClass::Assign},  {"&&=", 2, 1, OpClass::Assign},
    {"?\?=", 2, 1, OpClass::Assign},  {"||", 3, 4, OpClass::Logical},  {"??", 3, 4, OpClass::Logical},
    {"&&", 5, 6, OpClass::Logical},  {"|", 7, 8, OpClass::Binary},    {"^", 9, 10, OpClass::Binary},
    {"&", 11, 12, OpClass::Binary},  {"==", 13, 14, OpClass::Binary}, {"!=", 13, 14, OpClass::Binary},
    {"===", 13, 14, OpClass::Binary}, {"!==", 13, 14, OpClass::Binary}, {"<", 15, 16, OpClass::Binary},
    {">", 15, 16, OpClass::Binary},  {"<=", 15, 16, OpClass::Binary}, {">=", 15, 16, OpClass::Binary},
    {"in", 15, 16, OpClass::Binary}, {"instanceof", 15, 16, OpClass::Binary}, {"<<", 17, 18, OpClass::Binary},
    {">>", 17, 18, OpClass::Binary}, {">>>", 17, 18, OpClass::Binary}, {"+", 19, 20, OpClass::Binary},
    {"-", 19, 20, OpClass::Binary},  {"*", 21, 22, OpClass::Binary},  {"/", 21, 22, OpClass::Binary},
    {"%", 21, 22, OpClass::Binary},  {"**", 0, 25, OpClass::Exponent},
}};

// The operator each punctuator index names, or -1; built once from kOperators.
struct PunctOperators {
  std::array<int8_t, kPunctuators.size()> op;
  PunctOperators() {
    op.fill(-1);
    for (size_t i = 0; i < kPunctuators.size(); ++i)
      for (size_t k = 0; k < kOperators.size(); ++k)
        if (kOperators[k].text == kPunctuators[i]) op[i] = static_cast<int8_t>(k);
  }
};

const OpInfo* find_operator(const Lexeme& t) {
  if (t.kind == TokenKind::Keyword) {
    if (t.same_text("in")) return &kOperators[30];
    if (t.same_text("instanceof")) return &kOperators[31];
    return nullptr;
  }
  if (t.kind != TokenKind::Punctuator) return nullptr;
  static const PunctOperators table;
  int8_t k = table.op[t.aux];
  return k < 0 ? nullptr : &kOperators[static_cast<size_t>(k)];
}

// Whether the tokens from `from` up to `to` (excluded) are one parenthesised expression.
bool parenthesised(const Parser& p, size_t from, size_t to) {
  return to > from && p.at(from).is_punct("(") && p.partner(from) == static_cast<int32_t>(to - 1);
}

bool is_logical(const Expr& e, std::string_view op) {
  const auto* l = e.get_if<expr::Logical>();
  return l && l->op == op;
}

// `??` may not stand beside an unparenthesised `||` or `&&` (ECMA-262 §13.13:
// CoalesceExpressionHead is no LogicalORExpression): `left` read from tokens
// `left_start`, `right` from `right_start` up to the cursor.
Res<void> check_coalesce_mix(const Parser& p, std::string_view op, const Expr& left, size_t left_start,
                             size_t op_pos, const Expr& right, size_t right_start) {
  const bool coalesce = op == "??";
  auto mixes = [&](const Expr& side) {
    return coalesce ? is_logical(side, "||") || is_logical(side, "&&") : is_logical(side, "??");
  };
  if ((mixes(left) && !parenthesised(p, left_start, op_pos)) || (mixes(right) && !parenthesised(p, right_start, p.pos)))
    return base::fail("Unexpected token '" + std::string(op) + "': ?? may not be mixed with || or && without parentheses");
  return {};
}

// Assignment of `value` to the target `left`: an identifier, member or index
// access; an array or object literal only for a plain "=". `form` tells a
// member or index store made from a compound or logical assignment.
Res<Expr> assign_to(Parser& p, Expr left, Expr value, expr::StoreForm form, size_t left_start) {
  bool plain = form == expr::StoreForm::Plain;
  if (auto* id = left.get_if<expr::Ident>()) {
    if (auto r = check_simple_target(p, left); !r) return base::fail(r.error());
    if (names_constant(p, id->name)) return refused_assignment(std::move(value), "TypeError", "Assignment to constant variable.");
    if (names_read_only_global(p, id->name)) return read_only_global_write(p, id->name, std::move(value));
    return Expr(expr::Assign{std::move(id->name), std::move(value)});
  }
  if (auto* m = left.get_if<expr::Member>()) {
    expr::AssignMember a{std::move(m->object), std::move(m->property), std::move(value)};
    a.form = form;
    return Expr(std::move(a));
  }
  if (auto* ix = left.get_if<expr::Index>()) {
    expr::AssignIndex a{std::move(ix->object), std::move(ix->index), std::move(value)};
    a.form = form;
    return Expr(std::move(a));
  }
  if (auto* c = left.get_if<expr::Call>(); c && form != expr::StoreForm::Logical) {
    // Sloppy code may name a call as the target: the call is made, then a
    // ReferenceError thrown before the value is worked out (ECMA-262 §13.15.1,
    // AssignmentTargetType web-compat).
    if (auto r = check_simple_target(p, left); !r) return base::fail(r.error());
    return refused_assignment(std::move(left), "ReferenceError", "Invalid left-hand side in assignment");
  }
  if (plain && (left.is<expr::Array>() || left.is<expr::Object>())) {
    if (auto r = check_rest_elements(left); !r) return base::fail(r.error());
    take_cover_initializers(p, left_start);
  }
  if (plain && left.is<expr::Array>() && has_reference_targets(left.as<expr::Array>()))
    return ordered_array_assign(p, left.as<expr::Array>(), std::move(value));
  if (plain && (left.is<expr::Array>() || left.is<expr::Object>())) {
    // The assignment's value is its right side as given (ECMA-262 §13.15.2
    // step 1.e), whatever the pattern takes from it.
    std::string temp = "__das" + pos_text(p);
    Exprs list;
    list.push_back(expr::Assign{temp, std::move(value)});
    std::string source = temp;
    if (left.is<expr::Array>()) {
      source = temp + "_values";
      list.push_back(expr::Assign{source, iterator_values(ident(temp), array_literal_reads(left.as<expr::Array>()))});
    }
    if (auto r = lower_assign_pattern(p, left, ident(source), list); !r) return base::fail(r.error());
    list.push_back(ident(temp));
    return Expr(expr::Seq{std::move(list)});
  }
  return base::fail("invalid assignment target");
}

}  // namespace

Res<Expr> parse_expression(Parser& p) {
  auto first = parse_binary_expr(p, 0);
  if (!first || !p.current().is_punct(",")) return first;
  Exprs items;
  items.push_back(std::move(*first));
  while (eat_punct(p, ",")) {
    auto next = parse_binary_expr(p, 0);
    if (!next) return next;
    items.push_back(std::move(*next));
  }
  return Expr(expr::Seq{std::move(items)});
}

Res<Expr> parse_binary_expr(Parser& p, uint8_t min) {
  NestingGuard guard(p);
  if (!guard.ok()) return base::fail(kNestingTooDeep);
  const size_t start = p.pos;
  auto first = parse_unary_expr(p);
  if (!first) return first;
  // An arrow function or a yield is a whole AssignmentExpression (ECMA-262
  // §15.3, §15.5): nothing continues it, and no operator takes it.
  if (p.assignment_end == p.pos) {
    if (min > 2) return base::fail("Unexpected arrow function or yield expression as an operand");
    return first;
  }
  // `#x in o` is a relational expression: #x is no operand of a tighter operator.
  if (p.private_in_end == p.pos && min > 15) return base::fail("Unexpected private name before 'in'");
  auto chained = parse_postfix_chain(p, std::move(*first));
  if (!chained) return chained;
  Expr left = std::move(*chained);
  // Each operator taken here deepens the tree by one level: count it against
  // the nesting bound so that later walks over the tree stay shallow.
  int saved_depth = p.depth;
  for (;;) {
    const Lexeme t = p.current();
    if (t.is_punct("?") && min <= 2) {
      skip_token(p);
      if (!take_chain_depth(p)) return base::fail(kNestingTooDeep);
      auto cons = parse_binary_expr(p, 0);
      if (!cons) return cons;
      if (auto r = expect_punct(p, ":"); !r) return base::fail(r.error());
      auto alt = parse_binary_expr(p, 0);
      if (!alt) return alt;
      left = expr::Conditional{std::move(left), std::move(*cons), std::move(*alt)};
      continue;
    }
    const OpInfo* op = find_operator(t);
    if (!op) break;
    if (op->cls == OpClass::Exponent) {
      // `-a ** b` is refused, `++a ** b` is `(++a) ** b` (ECMA-262 §13.6).
      if (min == kUnaryOperand)
        return base::fail("Unary operator used immediately before exponentiation expression");
      if (min == kUpdateOperand) break;
    } else if (op->left < min) {
      break;
    }
    const size_t op_pos = p.pos;
    skip_token(p);
    if (!take_chain_depth(p)) return base::fail(kNestingTooDeep);
    const size_t right_start = p.pos;
    auto right = parse_binary_expr(p, op->right);
    if (!right) return right;
    std::string_view text = op->text;
    if (op->cls == OpClass::Assign) {
      if (p.optional_chain_end == op_pos) return base::fail("Invalid left-hand side in assignment: an optional chain");
      Res<Expr> built;
      if (text == "=") {
        built = assign_to(p, std::move(left), std::move(*right), expr::StoreForm::Plain, start);
      } else if (text == "||=" || text == "&&=" || text == "?\?=") {
        std::string lop(text.substr(0, text.size() - 1));
        Expr target = left;
        auto assignment = assign_to(p, std::move(target), std::move(*right), expr::StoreForm::Logical, start);
        if (!assignment) return assignment;
        built = Expr(expr::Logical{std::move(lop), std::move(left), std::move(*assignment)});
      } else {
        std::string bop(text);
        while (!bop.empty() && bop.back() == '=') bop.pop_back();
        Expr value = binary(std::move(bop), left, std::move(*right));
        built = assign_to(p, std::move(left), std::move(value), expr::StoreForm::Compound, start);
      }
      if (!built) return built;
      left = std::move(*built);
    } else if (op->cls == OpClass::Logical) {
      if (auto r = check_coalesce_mix(p, text, left, start, op_pos, *right, right_start); !r) return base::fail(r.error());
      left = expr::Logical{std::string(text), std::move(left), std::move(*right)};
    } else {
      left = binary(std::string(text), std::move(left), std::move(*right));
    }
  }
  p.depth = saved_depth;
  return left;
}

}  // namespace js
