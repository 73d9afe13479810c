// Classes, lowered into a constructor function: fields and methods become
// assignments to `this` at the start of every construction, static members
// assignments to the class, and a derived class calls its parent constructor,
// records it in the constructor chain and snapshots the object for `super`.
#include <algorithm>

#include "parser/parser_state.h"
#include "parser/tree_walk.h"

namespace js {
namespace {

bool next_is_one_of(const Parser& p, std::initializer_list<PunctName> puncts) {
  const Lexeme t = p.at(p.pos + 1);
  for (auto s : puncts)
    if (t.is_punct(s)) return true;
  return false;
}

struct MemberKey {
  std::string text;               // plain key
  std::optional<Expr> computed;   // computed key expression
  bool accessor = false;          // an accessor key made here
};

std::optional<std::string> plain_key_text(const Lexeme& t) {
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword: case TokenKind::String: return t.text_copy();
    case TokenKind::Number: return number_key_text(t.number);
    default: return std::nullopt;
  }
}

Res<Expr> computed_key(Parser& p) {
  auto key = parse_binary_expr(p, 0);
  if (!key) return key;
  if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
  return key;
}

struct ClassBuilder {
  bool derived = false;  // the class has a heritage
  Stmts instance_inits;
  bool has_ctor = false;
  std::vector<std::string> ctor_params;
  Stmts ctor_stmts;
  std::vector<StaticEntry> statics;

  // Records a static or instance member under its key.
  void add(bool is_static, MemberKey key, Expr value) {
    if (is_static) {
      if (key.computed) {
        Stmts body;
        expr::AssignIndex a{ident("this"), std::move(*key.computed), std::move(value)};
        a.engine_key = key.accessor;
        body.push_back(expr_stmt(std::move(a)));
        statics.push_back({std::string(kStaticBlock), expr::Function{{}, std::move(body), false, false}});
      } else {
        statics.push_back({std::move(key.text), std::move(value), key.accessor});
      }
      return;
    }
    if (key.computed) {
      expr::AssignIndex a{ident("this"), std::move(*key.computed), std::move(value)};
      a.engine_key = key.accessor;
      instance_inits.push_back(expr_stmt(std::move(a)));
    } else {
      expr::AssignMember a{ident("this"), std::move(key.text), std::move(value)};
      a.engine_key = key.accessor;
      instance_inits.push_back(expr_stmt(std::move(a)));
    }
  }
};

Res<void> parse_member(Parser& p, ClassBuilder& b, bool is_static) {
  // A method's text runs from its first token after "static" to its body's closing brace.
  const std::optional<uint32_t> begin = token_start(p, p.pos);
  bool is_async = false;
  if (p.current().is_keyword("async") && !next_is_one_of(p, {"(", ";", "="})) {
    is_async = true;
    skip_token(p);
  }
  bool is_generator = eat_punct(p, "*");
  MemberKey key;
  if (eat_punct(p, "[")) {
    auto k = computed_key(p);
    if (!k) return base::fail(k.error());
    key.computed = std::move(*k);
  } else {
    Lexeme t = next_token(p);
    auto text = plain_key_text(t);
    if (!text) return base::fail("expected class member name, got " + token_debug_form(t));
    key.text = std::move(*text);
  }
  bool accessor = false, getter = false;
  std::string name_text = key.computed ? "" : key.text;
  if (!key.computed && (key.text == "get" || key.text == "set")) {
    const Lexeme t = p.current();
    if (!(t.is_punct("(") || t.is_punct(";") || t.is_punct("=") || t.is_punct("}"))) {
      accessor = true;
      key.accessor = true;
      getter = key.text == "get";
      std::string prefix = key.text == "get" ? "__get_" : "__set_";
      if (eat_punct(p, "[")) {
        auto k = computed_key(p);
        if (!k) return base::fail(k.error());
        key.computed = accessor_key_call(prefix, std::move(*k));
        name_text.clear();
      } else {
        Lexeme name = next_token(p);
        if (name.kind != TokenKind::Identifier && name.kind != TokenKind::Keyword && name.kind != TokenKind::String)
          return base::fail("expected accessor name, got " + token_debug_form(name));
        key.text = prefix + name.text_copy();
        name_text = name.text_copy();
      }
    }
  }
  if (accessor || p.current().is_punct("(")) {
    if (auto r = expect_punct(p, "("); !r) return r;
    FunctionKind kind = FunctionKind::Method;
    if (!is_static && name_text == "constructor") {
      if (accessor || is_async || is_generator) return base::fail("Class constructor may not be a special method");
      if (b.has_ctor) return base::fail("A class may only have one constructor");
      kind = b.derived ? FunctionKind::DerivedConstructor : FunctionKind::Constructor;
    }
    if (is_static && name_text == "prototype") return base::fail("Classes may not have a static property named 'prototype'");
    FunctionContext context(p, kind, is_async, is_generator);
    auto params = parse_params(p);
    if (!params) return base::fail(params.error());
    if (accessor) {
      if (auto r = check_accessor_params(*params, getter ? 0 : 1); !r) return r;
    }
    if (auto r = expect_punct(p, "{"); !r) return r;
    bool saved = p.in_generator;
    if (is_generator) p.in_generator = true;
    auto body = parse_block_body(p);
    p.in_generator = saved;
    if (!body) return base::fail(body.error());
    Stmts all = is_generator ? join_generator_prologue(std::move(params->prologue), std::move(*body))
                             : join_prologue(std::move(params->prologue), std::move(*body));
    if (name_text == "constructor") {
      b.has_ctor = true;
      if (!is_generator) {
        b.ctor_params = std::move(params->names);
        b.ctor_stmts = std::move(all);
      }
      return {};
    }
    Expr fn = is_generator ? Expr(expr::Generator{std::move(params->names), std::move(all), is_async})
                           : Expr(method_function(std::move(params->names), std::move(all), is_async));
    set_source_span(fn, source_span(p, begin, token_end(p, p.pos - 1)));
    b.add(is_static, std::move(key), std::move(fn));
    return {};
  }
  Expr value = expr::Undefined{};
  if (eat_punct(p, "=")) {
    // An initializer is read as a method's body is (ECMA-262 §15.7.1).
    FunctionContext context(p, FunctionKind::Method, false, false);
    p.code.no_arguments = true;
    auto v = parse_binary_expr(p, 0);
    if (!v) return base::fail(v.error());
    value = std::move(*v);
  }
  eat_punct(p, ";");
  b.add(is_static, std::move(key), std::move(value));
  return {};
}

bool is_super_call(const Expr& e) {
  return e.is<expr::Call>() && e.as<expr::Call>().callee->is<expr::Ident>() &&
         e.as<expr::Call>().callee->as<expr::Ident>().name == "super";
}

// `super(args)`: the parent constructor runs on this object, with this
// construction's `new.target`; a built-in parent gives it its own internal
// state ("__super_construct").
Stmt super_construct_call(const Expr& heritage, Expr args) {
  return expr_stmt(
      call(ident("__super_construct"), [&] {
        Exprs list = exprs_of(heritage, ident("this"), std::move(args));
        list.push_back(ident("__newtarget__"));
        return list;
      }()));
}

// A constructor's own code reaches into arrows, which share its `this` and
// its super call, but not into other functions, whose `super` is their own.
bool is_own_code_boundary(const Expr& e) {
  return e.is<expr::Generator>() || (e.is<expr::Function>() && !e.as<expr::Function>().is_arrow);
}
bool is_own_code_boundary(const Stmt& s) { return s.is<stmt::FunctionDecl>() || s.is<stmt::GeneratorDecl>(); }

size_t count_super_calls(const Stmt& s);
size_t count_super_calls(const Expr& e) {
  if (is_own_code_boundary(e)) return 0;
  size_t n = is_super_call(e) ? 1 : 0;
  each_child_of_expr(e, [&](const Expr& x) { n += count_super_calls(x); },
                     [&](const Stmt& x) { n += count_super_calls(x); });
  return n;
}
size_t count_super_calls(const Stmt& s) {
  if (is_own_code_boundary(s)) return 0;
  size_t n = 0;
  each_child_of_stmt(s, [&](const Expr& x) { n += count_super_calls(x); },
                     [&](const Stmt& x) { n += count_super_calls(x); });
  return n;
}

// Each `super(args)` of the constructor's own code, children first, becomes
// what `make` builds from its arguments.
template <class Make>
void replace_super_calls(Stmt& s, Make& make);
template <class Make>
void replace_super_calls(Expr& e, Make& make) {
  if (is_own_code_boundary(e)) return;
  each_child_of_expr(e, [&](Expr& x) { replace_super_calls(x, make); }, [&](Stmt& x) { replace_super_calls(x, make); });
  if (is_super_call(e)) e = make(std::move(e.as<expr::Call>().args));
}
template <class Make>
void replace_super_calls(Stmt& s, Make& make) {
  if (is_own_code_boundary(s)) return;
  each_child_of_stmt(s, [&](Expr& x) { replace_super_calls(x, make); }, [&](Stmt& x) { replace_super_calls(x, make); });
}

// The end of a derived constructor (ECMA-262 §10.2.2 [[Construct]] steps
// 10-12): an object it returns is the result; otherwise `this` must be bound
// (ReferenceError) and anything but undefined is a TypeError.
// "__derived_result"(value, bound).
Expr derived_result(Expr value, Expr bound) {
  return call(ident("__derived_result"), exprs_of(std::move(value), std::move(bound)));
}
Expr derived_result(Expr value, bool bound) { return derived_result(std::move(value), Expr(expr::Bool{bound})); }

// `return v` of the constructor's own code (arrows return for themselves).
// `bound` says whether `this` is bound there: known, or read from a flag.
void check_returns(Stmt& s, const Expr& bound) {
  if (is_own_code_boundary(s)) return;
  if (auto* r = s.get_if<stmt::Return>()) {
    const bool known_bound = bound.is<expr::Bool>() && bound.as<expr::Bool>().value;
    if (r->value) r->value = derived_result(std::move(*r->value), bound);
    else if (!known_bound) r->value = derived_result(expr::Undefined{}, bound);
    return;
  }
  each_child_of_stmt(s, [](Expr&) {}, [&](Stmt& x) { check_returns(x, bound); });
}

// `this` read before the super call has bound it (§9.1.1.3.4
// GetThisBinding): a ReferenceError; where that is known only when it runs,
// the read asks `flag` first. Arrows are left alone: one made before the
// super call may well run after it.
void refuse_unbound_this(Stmt& s, const std::string* flag);
void refuse_unbound_this(Expr& e, const std::string* flag) {
  if (e.is<expr::Function>() || e.is<expr::Generator>()) return;
  if (e.is<expr::Ident>() && e.as<expr::Ident>().name == "this") {
    if (flag) e = expr::Conditional{ident(*flag), ident("this"), derived_result(expr::Undefined{}, false)};
    else e = derived_result(expr::Undefined{}, false);
    return;
  }
  each_child_of_expr(e, [&](Expr& x) { refuse_unbound_this(x, flag); },
                     [&](Stmt& x) { refuse_unbound_this(x, flag); });
}
void refuse_unbound_this(Stmt& s, const std::string* flag) {
  if (is_own_code_boundary(s)) return;
  each_child_of_stmt(s, [&](Expr& x) { refuse_unbound_this(x, flag); },
                     [&](Stmt& x) { refuse_unbound_this(x, flag); });
}

// The constructor body of a derived class: the parent constructor call, the
// chain statements and the instance initialisers where `super(...)` stood.
Stmts assemble_derived(Parser& p, ClassBuilder& b, const Expr& heritage) {
  std::string s = "__super" + pos_text(p);
  // The super call a constructor statement starts with, if any.
  auto leading_super_call = [](Stmt& st) -> Expr* {
    if (!st.is<stmt::ExprStmt>()) return nullptr;
    Expr& e = st.as<stmt::ExprStmt>().expr;
    if (is_super_call(e)) return &e;
    if (e.is<expr::Seq>() && !e.as<expr::Seq>().items.empty() && is_super_call(e.as<expr::Seq>().items[0]))
      return &e.as<expr::Seq>().items[0];
    return nullptr;
  };
  size_t leading = 0, all_calls = 0;
  for (auto& st : b.ctor_stmts) {
    if (leading_super_call(st)) ++leading;
    all_calls += count_super_calls(st);
  }
  // A super call inside an expression, a nested statement or an arrow, or a
  // second one at a statement's start, is known to have run only when it
  // runs: a flag says so.
  const bool flagged = all_calls > leading || leading > 1;
  const std::string bound = "__thisbound" + pos_text(p);
  // `super.name` reads the parent's side of this object; with a flag, only
  // once `this` is bound (§13.3.7.1: the this binding is read first).
  Expr base = flagged ? Expr(expr::Conditional{ident(bound), path_expr(s), derived_result(expr::Undefined{}, false)})
                      : path_expr(s);
  for (auto& st : b.instance_inits) rewrite_super_stmt(st, base);
  for (auto& st : b.ctor_stmts) rewrite_super_stmt(st, base);
  // The chain statements that follow a super call. Each super call is
  // followed by the instance members; the last copy of them takes the
  // originals (the members are whole method functions).
  size_t chains_left = std::max<size_t>(all_calls, 1);
  auto chain = [&](Stmts& out, bool declare) {
    out.push_back(expr_stmt(assign_engine_member(
        ident("this"), "__ctorchain__", expr::Logical{"||", ctor_chain_expr(), expr::Array{}})));
    out.push_back(ctor_chain_push(heritage));
    Expr snapshot = call(ident("__super_snapshot"),
                         exprs_of(call(member(ident("Object"), "assign"), exprs_of(expr::Object{}, ident("this"))),
                                  heritage));
    if (declare) out.push_back(var_decl("var", s, std::move(snapshot)));
    else out.push_back(expr_stmt(expr::Assign{s, std::move(snapshot)}));
    if (--chains_left == 0) {
      for (auto& init : b.instance_inits) out.push_back(std::move(init));
    } else {
      for (const auto& init : b.instance_inits) out.push_back(init);
    }
  };
  Stmts out;
  if (flagged) {
    // Each super call becomes an arrow called in place, which runs the
    // parent constructor, sets the flag and runs the chain, and gives `this`,
    // as the call's value does. `this` is read and the constructor returns
    // only once the flag is set; a second call throws once its parent has run.
    auto in_place = [&](Exprs args) -> Expr {
      Stmts body;
      body.push_back(super_construct_call(heritage, expr::Array{std::move(args)}));
      body.push_back(expr_stmt(expr::Assign{bound, call(ident("__derived_bind"), exprs_of(ident(bound)))}));
      chain(body, false);
      body.push_back(stmt::Return{ident("this")});
      return call(expr::Function{{}, std::move(body), false, true}, {});
    };
    out.push_back(var_decl("var", s, std::nullopt));
    out.push_back(var_decl("var", bound, Expr(expr::Bool{false})));
    for (auto& st : b.ctor_stmts) {
      refuse_unbound_this(st, &bound);
      replace_super_calls(st, in_place);
      check_returns(st, ident(bound));
      out.push_back(std::move(st));
    }
    out.push_back(expr_stmt(derived_result(expr::Undefined{}, ident(bound))));
    return out;
  }
  if (all_calls == 0 && b.has_ctor) {
    // A constructor that never calls super binds no `this`: it must return
    // an object.
    for (auto& st : b.ctor_stmts) {
      refuse_unbound_this(st, nullptr);
      check_returns(st, Expr(expr::Bool{false}));
      out.push_back(std::move(st));
    }
    out.push_back(expr_stmt(derived_result(expr::Undefined{}, false)));
    return out;
  }
  bool replaced = false;
  for (auto& st : b.ctor_stmts) {
    Expr* first = leading_super_call(st);
    if (!first) {
      if (!replaced) refuse_unbound_this(st, nullptr);
      check_returns(st, Expr(expr::Bool{replaced}));
      out.push_back(std::move(st));
      continue;
    }
    replaced = true;
    // Its arguments run before it binds `this`.
    for (Expr& arg : first->as<expr::Call>().args) refuse_unbound_this(arg, nullptr);
    out.push_back(super_construct_call(heritage, expr::Array{std::move(first->as<expr::Call>().args)}));
    chain(out, true);
    Expr& whole = st.as<stmt::ExprStmt>().expr;
    if (whole.is<expr::Seq>()) {
      Exprs rest(std::make_move_iterator(whole.as<expr::Seq>().items.begin() + 1),
                 std::make_move_iterator(whole.as<expr::Seq>().items.end()));
      if (rest.size() == 1) {
        Expr only = std::move(rest[0]);
        out.push_back(expr_stmt(std::move(only)));
      } else if (!rest.empty()) {
        out.push_back(expr_stmt(expr::Seq{std::move(rest)}));
      }
    }
  }
  if (replaced) return out;
  // No constructor written: the default one hands its arguments on.
  Stmts prefix;
  prefix.push_back(super_construct_call(heritage, ident("arguments")));
  chain(prefix, true);
  for (auto& st : out) prefix.push_back(std::move(st));
  return prefix;
}

}  // namespace

Res<ClassParts> parse_class(Parser& p) {
  const std::optional<uint32_t> begin = token_start(p, p.pos);  // "class"
  skip_token(p);
  ClassParts parts;
  // A class's code is strict code, its name and heritage too (ECMA-262 §11.2.2).
  struct StrictClass {
    Parser& p;
    bool saved;
    ~StrictClass() { p.code.strict = saved; }
  } strict_class{p, std::exchange(p.code.strict, true)};
  if (p.current().kind == TokenKind::Identifier) {
    auto name = expect_ident(p);
    if (!name) return base::fail(name.error());
    if (auto r = check_binding_name(p, *name); !r) return base::fail(r.error());
    parts.name = std::move(*name);
  }
  if (at_keyword(p, "extends")) {
    skip_token(p);
    auto h = parse_binary_expr(p, 26);
    if (!h) return base::fail(h.error());
    parts.heritage = std::move(*h);
  }
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  ClassBuilder b;
  b.derived = parts.heritage.has_value();
  for (;;) {
    const Lexeme t = p.current();
    if (t.kind == TokenKind::Eof) return base::fail("expected '}', found Eof");
    if (eat_punct(p, ";")) continue;
    if (eat_punct(p, "}")) {
      parts.source = source_span(p, begin, token_end(p, p.pos - 1));
      break;
    }
    bool is_static = false;
    if (t.is_word("static") && !next_is_one_of(p, {"(", ";", "="})) {
      skip_token(p);
      is_static = true;
      if (eat_punct(p, "{")) {
        FunctionContext context(p, FunctionKind::StaticBlock, false, false);
        p.code.in_async = true;  // await is reserved there
        auto body = parse_block_body(p);
        if (!body) return base::fail(body.error());
        b.statics.push_back({std::string(kStaticBlock), expr::Function{{}, std::move(*body), false, false}});
        continue;
      }
    }
    if (auto r = parse_member(p, b, is_static); !r) return base::fail(r.error());
  }
  parts.ctor_params = std::move(b.ctor_params);
  if (parts.heritage) {
    parts.ctor_body = assemble_derived(p, b, *parts.heritage);
  } else {
    parts.ctor_body = std::move(b.instance_inits);
    for (auto& st : b.ctor_stmts) parts.ctor_body.push_back(std::move(st));
  }
  parts.statics = std::move(b.statics);
  return parts;
}

Stmt parent_prototype_link(const std::string& name) {
  Expr parent = engine_member(ident(name), "__staticbase__");
  Expr parent_prototype = expr::Logical{"&&", engine_member(ident(name), "__staticbase__"), member(std::move(parent), "prototype")};
  return expr_stmt(assign_engine_member(member(ident(name), "prototype"), "__proto_override__", std::move(parent_prototype)));
}

void push_static_member(Stmts& out, const std::string& name, StaticEntry entry) {
  if (entry.key == kStaticBlock) {
    out.push_back(expr_stmt(call(member(std::move(entry.value), "call"), exprs_of(ident(name)))));
    return;
  }
  // A static "name" or "length" replaces the one the constructor reads
  // from its definition, which no write changes.
  if (!entry.engine_key && (entry.key == "name" || entry.key == "length"))
    out.push_back(expr_stmt(expr::Unary{"delete", member(ident(name), entry.key)}));
  expr::AssignMember a{ident(name), std::move(entry.key), std::move(entry.value)};
  a.engine_key = entry.engine_key;
  out.push_back(expr_stmt(std::move(a)));
}

Expr lower_class_expression(Parser& p, ClassParts parts) {
  Expr ctor = expr::Function{std::move(parts.ctor_params), std::move(parts.ctor_body), false, false};
  set_source_span(ctor, std::move(parts.source));
  if (!parts.name && !parts.heritage && parts.statics.empty()) return ctor;
  std::string n = parts.name ? *parts.name : "__clsx" + pos_text(p);
  Stmts body;
  body.push_back(var_decl("var", n, std::move(ctor)));
  if (parts.heritage) {
    body.push_back(expr_stmt(assign_engine_member(ident(n), "__staticbase__", std::move(*parts.heritage))));
    body.push_back(parent_prototype_link(n));
  }
  for (auto& entry : parts.statics) push_static_member(body, n, std::move(entry));
  body.push_back(stmt::Return{ident(n)});
  return call(expr::Function{{}, std::move(body), false, false}, {});
}

}  // namespace js
