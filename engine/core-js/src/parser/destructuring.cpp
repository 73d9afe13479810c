// Destructuring patterns, lowered while they are parsed: binding patterns into
// declarations that read from a hidden temporary, assignment patterns (already
// parsed as array or object literals) into plain assignments.
#include "parser/parser_state.h"

namespace js {
namespace {

// The value of an array rest: in `[a, ...r]` the rest stands at position 1 and becomes
// `source.slice(1)`.
Expr slice_from(Expr source, size_t i) {
  return call(member(std::move(source), "slice"), exprs_of(num(static_cast<double>(i))));
}

// The keys name the properties that the rest leaves out: `{ a, ...r }` gives
// `__object_rest(source, ["a"])`.
Expr object_rest(Expr source, const Exprs& keys) {
  return call(ident("__object_rest"), exprs_of(std::move(source), expr::Array{keys}));
}

// A pattern's read of a literal key: an index text (`{ 1: x }`) reads an
// element, as `source[1]` does, so that arrays give theirs.
Expr keyed_read(Expr source, const std::string& key) {
  // Nine digits at most keep the number well within what stoul can return, and a leading zero
  // rules the text out because "01" is a different property from "1". So "0" and "12" become index
  // reads, while "01", "1234567890" and the empty key stay member reads.
  bool index = !key.empty() && key.size() <= 9 && (key == "0" || key[0] != '0');
  for (char c : key) index = index && c >= '0' && c <= '9';
  if (index) return expr::Index{std::move(source), num(static_cast<double>(std::stoul(key)))};
  return member(std::move(source), key);
}

// A numeric key is named by its value, not its spelling. Tokens that cannot be a key give nullopt,
// which parse_object_pattern reports as an error.
std::optional<std::string> pattern_key_text(const Lexeme& t) {
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword: case TokenKind::String: return t.text_copy();
    case TokenKind::Number: return number_key_text(t.number);
    case TokenKind::BigInt: return i128_to_string(t.bigint());
    default: return std::nullopt;
  }
}

// Expects source to name a temporary that the surrounding code fills with the iterated values, so
// elements are read by index. The position i counts holes too.
Res<Stmts> parse_array_pattern(Parser& p, const std::string& kind, const std::string& source) {
  if (auto r = expect_punct(p, "["); !r) return base::fail(r.error());
  Stmts out;
  size_t i = 0;
  for (;;) {
    bool closed = false;
    // Reached with a comma only at a hole. In `[a, , b]` the comma after a makes i 1, the one
    // taken here makes it 2, and b reads index 2.
    while (eat_punct(p, ",")) {
      ++i;
      if (p.current().is_punct("]")) {
        closed = true;
        break;
      }
    }
    if (closed) break;
    // Ends an empty pattern, or one with a trailing comma as in `[a,]`.
    if (p.current().is_punct("]")) break;
    if (eat_punct(p, "...")) {
      Expr value = slice_from(ident(source), i);
      if (p.current().is_punct("[") || p.current().is_punct("{")) {
        auto inner = parse_binding_element(p, kind, std::move(value));
        if (!inner) return inner;
        for (auto& s : *inner) out.push_back(std::move(s));
      } else {
        auto name = expect_ident(p);
        if (!name) return base::fail(name.error());
        if (auto r = declare_name(p, kind, *name); !r) return base::fail(r.error());
        out.push_back(var_decl(kind, std::move(*name), std::move(value)));
      }
      // A rest element must be last: no comma is taken after it, so `[...r, b]` fails at the `]`
      // expected below.
      break;
    }
    auto inner = parse_binding_element(p, kind, expr::Index{ident(source), num(static_cast<double>(i))});
    if (!inner) return inner;
    for (auto& s : *inner) out.push_back(std::move(s));
    if (!eat_punct(p, ",")) break;
    ++i;
  }
  if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
  return out;
}

Res<Stmts> parse_object_pattern(Parser& p, const std::string& kind, const std::string& source) {
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  Stmts out;
  // Collects the keys read so far, in order, for a rest at the end of the pattern.
  Exprs keys;
  for (;;) {
    const Lexeme t = p.current();
    if (t.is_punct("}")) break;
    if (eat_punct(p, "...")) {
      auto name = expect_ident(p);
      if (!name) return base::fail(name.error());
      if (auto r = declare_name(p, kind, *name); !r) return base::fail(r.error());
      out.push_back(var_decl(kind, std::move(*name), object_rest(ident(source), keys)));
      break;
    }
    if (eat_punct(p, "[")) {
      auto key = parse_binary_expr(p, 0);
      if (!key) return base::fail(key.error());
      if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
      if (auto r = expect_punct(p, ":"); !r) return base::fail(r.error());
      keys.push_back(*key);
      auto inner = parse_binding_element(p, kind, expr::Index{ident(source), std::move(*key)});
      if (!inner) return inner;
      for (auto& s : *inner) out.push_back(std::move(s));
    } else {
      Lexeme nt = next_token(p);
      auto name = pattern_key_text(nt);
      if (!name) return base::fail("expected property name in pattern, got " + token_debug_form(nt));
      keys.push_back(str(*name));
      Expr value = keyed_read(ident(source), *name);
      if (eat_punct(p, ":")) {
        auto inner = parse_binding_element(p, kind, std::move(value));
        if (!inner) return inner;
        for (auto& s : *inner) out.push_back(std::move(s));
      } else {
        // Without a colon the key is also the name of the variable, so here it has to pass as a
        // binding name.
        if (auto r = declare_name(p, kind, *name); !r) return base::fail(r.error());
        if (eat_punct(p, "=")) {
          auto def = parse_binary_expr(p, 2);
          if (!def) return base::fail(def.error());
          out.push_back(var_decl(kind, *name, with_default(std::move(value), std::move(*def))));
        } else {
          out.push_back(var_decl(kind, *name, std::move(value)));
        }
      }
    }
    if (!eat_punct(p, ",")) break;
  }
  if (auto r = expect_punct(p, "}"); !r) return base::fail(r.error());
  return out;
}

// Splits a defaulted target (`x = d`, `o.p = d`, `o[k] = d`) into the target and its default.
std::optional<Expr> split_default(Expr& target) {
  // The pattern was parsed as a literal, so `[x = 1]` holds an assignment node where the target
  // stands. A target with none of these three forms is left untouched and yields nullopt.
  if (auto* a = target.get_if<expr::Assign>()) {
    Expr def = std::move(*a->value);
    Expr t = ident(std::move(a->name));
    // The node that `a` points to lives inside target, so its parts are moved out before target is
    // overwritten. The two cases below follow the same order.
    target = std::move(t);
    return def;
  }
  if (auto* m = target.get_if<expr::AssignMember>()) {
    Expr def = std::move(*m->value);
    Expr t = expr::Member{std::move(m->object), std::move(m->property)};
    target = std::move(t);
    return def;
  }
  if (auto* ix = target.get_if<expr::AssignIndex>()) {
    Expr def = std::move(*ix->value);
    Expr t = expr::Index{std::move(ix->object), std::move(ix->index)};
    target = std::move(t);
    return def;
  }
  return std::nullopt;
}

}  // namespace

// Whether an array assignment pattern has a target other than a plain name:
// then each target's reference is evaluated before the value it takes is
// stepped out of the iterator.
namespace {

// Works on a copy, because split_default takes the target apart. A spread and a default are
// stripped first, so `...o.p` and `o.p = 1` count as references, and nested patterns are searched
// too.
bool is_reference_target(Expr target, int depth) {
  if (target.is<expr::Spread>()) target = Expr(*target.as<expr::Spread>().value);
  split_default(target);
  if (target.is<expr::Member>() || target.is<expr::Index>()) return true;
  if (depth > 64) return true;  // the ordered form serves any depth
  if (target.is<expr::Array>()) {
    for (const Expr& item : target.as<expr::Array>().items)
      if (is_reference_target(item, depth + 1)) return true;
  } else if (target.is<expr::Object>()) {
    for (const auto& entry : target.as<expr::Object>().entries)
      if (is_reference_target(entry.second, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// Chooses the lowering in lower_assign_target: `[a, b]` gets the plain form, `[a, o.p]` and
// `[[o.p]]` the ordered one.
bool has_reference_targets(const expr::Array& pattern) {
  for (const Expr& item : pattern.items)
    if (is_reference_target(item, 0)) return true;
  return false;
}

namespace {

Expr hidden_call(std::string_view callee, Exprs args) { return call(ident(std::string(callee)), std::move(args)); }

}  // namespace

// ECMA-262 §13.15.5.5 IteratorDestructuringAssignmentEvaluation, lowered to
//   let S = value, IT = __iter_open__(S), D = false;
//   try { per element: its reference (object, key) into temporaries, one step
//         (D = true; D = __iter_step__(IT, V)) unless done, then the store }
//   catch (e) { if (!D) { D = true; __iter_close_quiet__(IT) } throw e }
//   finally { if (!D) __iter_close__(IT) }
// run as a statement value whose value is S.

Res<Expr> ordered_array_assign(Parser& p, const expr::Array& pattern, Expr value) {
  // The counter keeps the temporaries of nested or neighbouring patterns apart. With 0 the shared
  // names are `__dao0_s`, `__dao0_it` and `__dao0_d`, and element 2 uses `__dao0_2_o`,
  // `__dao0_2_k` and `__dao0_2_v`.
  const std::string base = "__dao" + std::to_string(p.hidden_names++);
  const std::string src = base + "_s", it = base + "_it", done = base + "_d";
  Stmts body;
  body.push_back(var_decl("let", src, std::move(value)));
  // Stays outside the try block: if opening the iterator throws, there is nothing to close.
  body.push_back(var_decl("let", it, hidden_call(kIterOpen, exprs_of(ident(src)))));
  body.push_back(var_decl("let", done, expr::Bool{false}));
  Stmts guarded;
  for (size_t i = 0; i < pattern.items.size(); ++i) {
    const bool rest = pattern.items[i].is<expr::Spread>();
    Expr target = rest ? *pattern.items[i].as<expr::Spread>().value : pattern.items[i];
    std::optional<Expr> def = split_default(target);
    const std::string n = base + "_" + std::to_string(i);
    // The reference first: its object and key, not yet converted.
    if (auto* m = target.get_if<expr::Member>()) {
      // Holding the object in a temporary evaluates it once and before the iterator is stepped;
      // the store further down then goes through the temporary.
      guarded.push_back(var_decl("let", n + "_o", std::move(*m->object)));
      Expr t = expr::Member{ident(n + "_o"), std::move(m->property), m->engine_key};
      target = std::move(t);
    } else if (auto* ix = target.get_if<expr::Index>()) {
      guarded.push_back(var_decl("let", n + "_o", std::move(*ix->object)));
      guarded.push_back(var_decl("let", n + "_k", std::move(*ix->index)));
      Expr t = expr::Index{ident(n + "_o"), ident(n + "_k")};
      target = std::move(t);
    }
    const std::string v = n + "_v";
    if (rest) {
      Exprs take;
      // The done flag is set before the remaining values are collected, so an error thrown by the
      // iterator meanwhile does not lead to closing it. If the iterator had already finished, the
      // rest is an empty array.
      take.push_back(expr::Assign{done, expr::Bool{true}});
      take.push_back(hidden_call(kIterRest, exprs_of(ident(it))));
      guarded.push_back(var_decl("let", v, expr::Conditional{ident(done), expr::Array{}, expr::Seq{std::move(take)}}));
    } else {
      // Declared without a value, so it stays undefined when the iterator is already done and the
      // element's default then applies.
      guarded.push_back(var_decl("let", v, std::nullopt));
      Stmts step;
      // Marking the iterator done before the step matters when the step throws: the flag stays
      // true and neither the catch nor the finally block closes it. After a normal step the result
      // overwrites the flag.
      step.push_back(expr_stmt(expr::Assign{done, expr::Bool{true}}));
      step.push_back(expr_stmt(expr::Assign{done, hidden_call(kIterStep, exprs_of(ident(it), ident(v)))}));
      guarded.push_back(stmt::If{expr::Unary{"!", ident(done)}, Stmt(stmt::Block{std::move(step)}), {}});
    }
    // A hole still uses up one step of the iterator but stores nothing.
    if (target.is<expr::Undefined>()) continue;  // a hole
    Exprs stores;
    // The default was split off above, so the target arrives bare and the default is applied once,
    // to the stepped value. Nested patterns are lowered by the same call.
    if (auto r = lower_assign_target(p, std::move(target), with_default(ident(v), std::move(def)), stores); !r)
      return base::fail(r.error());
    for (auto& e : stores) guarded.push_back(expr_stmt(std::move(e)));
  }
  stmt::Try guard;
  guard.block = std::move(guarded);
  const std::string error = base + "_e";
  Stmts quiet;
  // Set before closing, because the finally block also runs after the rethrow and would close the
  // iterator a second time.
  quiet.push_back(expr_stmt(expr::Assign{done, expr::Bool{true}}));
  quiet.push_back(expr_stmt(hidden_call(kIterCloseQuiet, exprs_of(ident(it)))));
  Stmts on_throw;
  on_throw.push_back(stmt::If{expr::Unary{"!", ident(done)}, Stmt(stmt::Block{std::move(quiet)}), {}});
  on_throw.push_back(stmt::Throw{ident(error), {}});
  guard.catch_param = error;
  guard.catch_block = std::move(on_throw);
  Stmts close;
  // Covers the normal end: a pattern with fewer elements than the iterator has values leaves the
  // flag false, and the iterator is closed.
  close.push_back(stmt::If{expr::Unary{"!", ident(done)}, expr_stmt(hidden_call(kIterClose, exprs_of(ident(it)))), {}});
  guard.finally_block = std::move(close);
  body.push_back(std::move(guard));
  expr::Function statements{{}, std::move(body), false, true};
  return hidden_call(kStmtValue, exprs_of(std::move(statements), str(src)));
}

// Counts the values an array pattern takes by scanning its tokens, with the cursor on the `[`.
// `[a, , b]` gives 3: two commas and a last element. `[a,]` gives 1, as nothing follows its comma.
// A rest, or a bracket without a partner, asks for all values.
uint32_t array_pattern_reads(const Parser& p) {
  const int32_t close = p.partner(p.pos);
  if (close < 0) return expr::IterArr::kAllReads;
  uint32_t count = 0;
  bool element = false;
  for (size_t i = p.pos + 1; i < static_cast<size_t>(close); ++i) {
    const Lexeme t = p.at(i);
    if (t.is_punct("...")) return expr::IterArr::kAllReads;
    if (t.is_punct(",")) {
      ++count;  // an element or a hole ends here
      element = false;
      continue;
    }
    element = true;
    // Jumps over a nested bracket pair so that its commas are not counted: `[a = [1, 2], b]` gives
    // 2. A closing bracket has a partner before it and is passed by.
    if (int32_t inner = p.partner(i); inner > static_cast<int32_t>(i)) i = static_cast<size_t>(inner);
  }
  return element ? count + 1 : count;
}

Expr iterator_values(Expr value, uint32_t reads) {
  expr::IterArr out{std::move(value)};
  out.reads = reads;
  return out;
}

// The counterpart of array_pattern_reads for patterns already parsed as literals, where a hole is
// an item of its own. Looking at the last item is enough, because lower_assign_target has run
// check_rest_elements before.
uint32_t array_literal_reads(const expr::Array& pattern) {
  if (!pattern.items.empty() && pattern.items.back().is<expr::Spread>()) return expr::IterArr::kAllReads;
  return static_cast<uint32_t>(pattern.items.size());
}

Res<Stmts> parse_binding_pattern(Parser& p, const std::string& kind, const std::string& source, bool is_object) {
  // Patterns recurse through parse_binding_element, so the guard turns extreme nesting into a
  // parse error instead of exhausting the stack.
  NestingGuard guard(p);
  if (!guard.ok()) return base::fail(kNestingTooDeep);
  return is_object ? parse_object_pattern(p, kind, source) : parse_array_pattern(p, kind, source);
}

// The result has two levels: a failure means that the expression is bad, an empty optional means
// that there was no `=`. Callers have to test both.
Res<std::optional<Expr>> parse_initializer(Parser& p, uint8_t min_bp) {
  if (!eat_punct(p, "=")) return std::optional<Expr>();
  auto e = parse_binary_expr(p, min_bp);
  if (!e) return base::fail(e.error());
  return std::optional<Expr>(std::move(*e));
}

// Lowers one element whose value is the given read. A plain name gives one declaration; a nested
// pattern gives a temporary followed by the reads from it.
Res<Stmts> parse_binding_element(Parser& p, const std::string& kind, Expr value) {
  const Lexeme t = p.current();
  if (!t.is_punct("[") && !t.is_punct("{")) {
    auto name = expect_ident(p);
    if (!name) return base::fail(name.error());
    if (auto r = declare_name(p, kind, *name); !r) return base::fail(r.error());
    auto def = parse_initializer(p, 2);
    if (!def) return base::fail(def.error());
    Stmts out;
    out.push_back(var_decl(kind, std::move(*name), with_default(std::move(value), std::move(*def))));
    return out;
  }
  std::string temp = "__ds" + pos_text(p);
  // Name and count are taken before the pattern is consumed, since both come from the cursor.
  const uint32_t reads = t.is_punct("[") ? array_pattern_reads(p) : 0;
  auto inner = parse_binding_pattern(p, kind, temp, t.is_punct("{"));
  if (!inner) return inner;
  auto def = parse_initializer(p, 2);
  if (!def) return base::fail(def.error());
  Stmts out;
  // A nested array pattern steps its value's iterator, as the outer one does.
  Expr nested = with_default(std::move(value), std::move(*def));
  // Applied after the default, so that a default array is iterated as well.
  if (t.is_punct("[")) nested = iterator_values(std::move(nested), reads);
  out.push_back(var_decl(kind, temp, std::move(nested)));
  // The inner reads were parsed before the default but have to follow the temporary they use.
  for (auto& s : *inner) out.push_back(std::move(s));
  return out;
}

Expr with_default(Expr value, std::optional<Expr> def) {
  if (!def) return value;
  // The value appears twice in the result, `value === undefined ? def : value`, so it is copied
  // here and moved only in the next line. The is_default mark tells this form from a conditional
  // in the source. A null value does not take the default.
  Expr test = binary("===", value, expr::Undefined{});
  expr::Conditional out{std::move(test), std::move(*def), std::move(value)};
  out.is_default = true;
  return out;
}

// Wraps the expression in a sequence of one, which keeps its value but is refused by
// check_simple_target and lower_assign_target.
Expr no_assignment_target(Expr e) { return expr::Seq{exprs_of(std::move(e))}; }

void take_cover_initializers(Parser& p, size_t from) {
  // Drops the entries at or after `from`: with 3, 9, 14 pending and from 9, only 3 remains. Taking
  // them from the back relies on positions being added in rising order.
  std::vector<size_t>& pending = p.cover_initializers;
  while (!pending.empty() && pending.back() >= from) pending.pop_back();
}

// Looks at one level only; nested patterns are checked when lower_assign_target reaches them. An
// expression that is neither array nor object passes.
Res<void> check_rest_elements(const Expr& pattern) {
  if (const auto* array = pattern.get_if<expr::Array>()) {
    const Exprs& items = array->items;
    for (size_t i = 0; i < items.size(); ++i) {
      const auto* rest = items[i].get_if<expr::Spread>();
      if (!rest) continue;
      if (i + 1 != items.size()) return base::fail("Rest element must be last element");
      if (rest->value->is<expr::Assign>() || rest->value->is<expr::AssignMember>() ||
          rest->value->is<expr::AssignIndex>())
        return base::fail("Rest element may not have a default initializer");
    }
    return {};
  }
  if (const auto* object = pattern.get_if<expr::Object>()) {
    const auto& entries = object->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!std::holds_alternative<PropKey::Spread>(entries[i].first.key)) continue;
      if (i + 1 != entries.size()) return base::fail("Rest element must be last element");
      const Expr& target = entries[i].second;
      // Stricter than the array case: `[...[a]]` is a legal target, `{...{a}}` is not.
      if (!target.is<expr::Ident>() && !target.is<expr::Member>() && !target.is<expr::Index>())
        return base::fail("`...` must be followed by an assignable reference in assignment contexts");
    }
  }
  return {};
}

// The source expression is copied into the read of each element, so it should be cheap and free of
// side effects; lower_assign_target passes the name of a temporary.
Res<void> lower_assign_pattern(Parser& p, const Expr& pattern, const Expr& source, Exprs& out) {
  NestingGuard guard(p);
  if (!guard.ok()) return base::fail(kNestingTooDeep);
  if (pattern.is<expr::Array>()) {
    const auto& items = pattern.as<expr::Array>().items;
    for (size_t i = 0; i < items.size(); ++i) {
      const Expr& el = items[i];
      // A hole assigns nothing, but the index still moves on.
      if (el.is<expr::Undefined>()) continue;
      Res<void> r;
      if (el.is<expr::Spread>()) {
        r = lower_assign_target(p, *el.as<expr::Spread>().value, slice_from(source, i), out);
      } else {
        r = lower_assign_target(p, el, expr::Index{source, num(static_cast<double>(i))}, out);
      }
      if (!r) return r;
    }
    return {};
  }
  if (pattern.is<expr::Object>()) {
    Exprs keys;
    for (const auto& [key, value] : pattern.as<expr::Object>().entries) {
      Res<void> r;
      if (auto* s = std::get_if<PropKey::Static>(&key.key)) {
        keys.push_back(str(s->text));
        r = lower_assign_target(p, value, keyed_read(source, s->text), out);
      } else if (auto* c = std::get_if<PropKey::Computed>(&key.key)) {
        // The key is evaluated and converted before the target's reference
        // (ECMA-262 §13.15.5.3 PropertyDestructuringAssignmentEvaluation).
        std::string temp = "__dak" + pos_text(p) + "_" + std::to_string(out.size());
        // The size of out makes the name differ between computed keys of one pattern, because this
        // line itself adds an entry. The temporary then serves both the read and the list for a
        // rest, so the key is evaluated once.
        out.push_back(expr::Assign{temp, call(ident(std::string(kToKey)), exprs_of(*c->key))});
        keys.push_back(ident(temp));
        r = lower_assign_target(p, value, expr::Index{source, ident(temp)}, out);
      } else {
        r = lower_assign_target(p, value, object_rest(source, keys), out);
      }
      if (!r) return r;
    }
    return {};
  }
  return base::fail("invalid destructuring target");
}

Res<void> lower_assign_target(Parser& p, Expr target, Expr value, Exprs& out) {
  // Splits the default off first, so that the tests below see the bare target.
  value = with_default(std::move(value), split_default(target));
  if (auto* id = target.get_if<expr::Ident>()) {
    // Names need this check for strict `eval` and `arguments`; member and index targets are
    // assignable as they are.
    if (auto r = check_simple_target(p, target); !r) return r;
    out.push_back(expr::Assign{std::move(id->name), std::move(value)});
  } else if (auto* m = target.get_if<expr::Member>()) {
    out.push_back(expr::AssignMember{std::move(m->object), std::move(m->property), std::move(value)});
  } else if (auto* ix = target.get_if<expr::Index>()) {
    out.push_back(expr::AssignIndex{std::move(ix->object), std::move(ix->index), std::move(value)});
  } else if ((target.is<expr::Array>() || target.is<expr::Object>()) && !check_rest_elements(target)) {
    // The condition used up its result, so the check is run again to return its error. It changes
    // nothing, so both runs agree.
    return check_rest_elements(target);
  } else if (target.is<expr::Array>() && has_reference_targets(target.as<expr::Array>())) {
    auto ordered = ordered_array_assign(p, target.as<expr::Array>(), std::move(value));
    if (!ordered) return base::fail(ordered.error());
    out.push_back(std::move(*ordered));
  } else if (target.is<expr::Array>() || target.is<expr::Object>()) {
    std::string temp = "__das" + pos_text(p) + "_" + std::to_string(out.size());
    if (target.is<expr::Array>())
      value = iterator_values(std::move(value), array_literal_reads(target.as<expr::Array>()));
    // The value is stored once before the elements read from it: `[a, b] = v` becomes the
    // temporary with two iterated values, then a from index 0 and b from index 1.
    out.push_back(expr::Assign{temp, std::move(value)});
    return lower_assign_pattern(p, target, ident(temp), out);
  } else {
    return base::fail("invalid destructuring assignment target");
  }
  return {};
}

}  // namespace js
