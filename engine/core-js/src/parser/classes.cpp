// Classes, lowered into a constructor function and the steps that define
// the class (ECMA-262 §15.7.14 ClassDefinitionEvaluation): the methods and
// accessors go on the prototype and the constructor ("__class_define"), the
// fields are defined on each instance as its construction starts (a derived
// one's once its parent constructor has run), static fields and blocks run
// with the class as this, `super` reads through the home object, private
// names become keys of their own class, and a derived class calls its parent
// constructor and records it in the constructor chain.
#include <algorithm>
#include <atomic>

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
  std::string text;               // plain key; a private name as written ("#x")
  std::optional<Expr> computed;   // computed key expression
  bool is_private() const { return !computed && !text.empty() && text[0] == '#'; }
};

std::optional<std::string> plain_key_text(const Lexeme& t) {
  switch (t.kind) {
    case TokenKind::Identifier: case TokenKind::Keyword: case TokenKind::String: return t.text_copy();
    case TokenKind::Number: return number_key_text(t.number);
    case TokenKind::BigInt: return i128_to_string(t.bigint());
    default: return std::nullopt;
  }
}

Res<Expr> computed_key(Parser& p) {
  auto key = parse_binary_expr(p, 0);
  if (!key) return key;
  if (auto r = expect_punct(p, "]"); !r) return base::fail(r.error());
  return key;
}

Res<MemberKey> parse_member_key(Parser& p, std::string_view what = "class member name") {
  MemberKey key;
  if (eat_punct(p, "[")) {
    auto k = computed_key(p);
    if (!k) return base::fail(k.error());
    key.computed = std::move(*k);
    return key;
  }
  Lexeme t = next_token(p);
  auto text = plain_key_text(t);
  if (!text) return base::fail("expected " + std::string(what) + ", got " + token_debug_form(t));
  key.text = std::move(*text);
  return key;
}

enum class MemberKind : uint8_t { Method, Getter, Setter };

PropKey literal_key(std::string text, bool engine_key) {
  PropKey k;
  k.key.emplace<PropKey::Static>(PropKey::Static{std::move(text)});
  k.engine_key = engine_key;
  return k;
}

PropKey literal_computed_key(Expr key, bool engine_key) {
  PropKey k;
  k.key.emplace<PropKey::Computed>(PropKey::Computed{std::move(key)});
  k.engine_key = engine_key;
  return k;
}

struct ClassBuilder {
  std::string binding;
  // The hidden name the constructor and methods reach their class by, which
  // no name of theirs can shadow (a parameter named as the class).
  std::string home_binding;
  bool derived = false;
  std::vector<std::pair<PropKey, Expr>> methods, static_methods;
  // The keys of the instance private methods and accessors, which each new
  // instance is given.
  std::vector<std::string> private_methods;
  PrivateKeys private_keys;
  // Public instance accessor names: a field of such a name is defined, not assigned.
  std::vector<std::string> accessor_names;
  // Instance fields in order, made into statements once the body is read.
  std::vector<std::pair<MemberKey, Expr>> instance_fields;
  // The computed names of fields, evaluated once the methods are defined.
  Stmts field_keys;
  Stmts instance_inits;
  bool has_ctor = false;
  std::vector<std::string> ctor_params;
  Stmts ctor_stmts;
  std::vector<StaticEntry> statics;

  Expr home(bool is_static) const {
    return is_static ? ident(home_binding) : member(ident(home_binding), "prototype");
  }

  // What each private name is declared as so far.
  struct PrivateDeclaration {
    bool getter = false, setter = false, other = false, is_static = false;
  };
  std::unordered_map<std::string, PrivateDeclaration> private_declared;

  // A private name is declared once, save a getter and a setter of the same
  // placement, and never as #constructor (ECMA-262 §15.7.1).
  Res<void> declare_private(const std::string& name, MemberKind kind, bool is_field, bool is_static) {
    if (name == "#constructor") return base::fail("Classes may not have a private field named '#constructor'");
    auto [it, fresh] = private_declared.try_emplace(name);
    PrivateDeclaration& d = it->second;
    const bool getter = !is_field && kind == MemberKind::Getter, setter = !is_field && kind == MemberKind::Setter;
    const bool pairs = !fresh && !d.other && d.is_static == is_static && ((getter && !d.getter && d.setter) ||
                                                                        (setter && !d.setter && d.getter));
    if (!fresh && !pairs) return base::fail("Identifier '" + name + "' has already been declared");
    d.getter = d.getter || getter;
    d.setter = d.setter || setter;
    d.other = !getter && !setter;
    d.is_static = is_static;
    return {};
  }

  const std::string& private_key(Parser& p, const std::string& name) {
    auto [it, fresh] = private_keys.try_emplace(name);
    if (fresh) it->second.key = private_key_text(name, p);
    return it->second.key;
  }

  // A method or accessor: an entry of the prototype's or the constructor's literal.
  void add_method(Parser& p, bool is_static, MemberKey key, MemberKind kind, Expr fn) {
    auto& list = is_static ? static_methods : methods;
    const char* prefix = kind == MemberKind::Getter ? "__get_" : kind == MemberKind::Setter ? "__set_" : "";
    if (key.computed) {
      if (kind == MemberKind::Method) list.emplace_back(literal_computed_key(std::move(*key.computed), false), std::move(fn));
      else list.emplace_back(literal_computed_key(accessor_key_call(prefix, std::move(*key.computed)), true), std::move(fn));
      return;
    }
    if (key.is_private()) {
      const std::string k = private_key(p, key.text);
      // Its function is named as written (ECMA-262 §15.7.14: "#m", "get #p").
      std::string shown = kind == MemberKind::Getter ? "get " + key.text : kind == MemberKind::Setter ? "set " + key.text : key.text;
      if (auto* f = fn.get_if<expr::Function>()) f->own_name = std::make_shared<const std::string>(shown);
      if (auto* g = fn.get_if<expr::Generator>()) g->own_name = std::make_shared<const std::string>(shown);
      if (!is_static && std::find(private_methods.begin(), private_methods.end(), k) == private_methods.end())
        private_methods.push_back(k);
      // The class's definition keeps an accessor's halves beside its key
      // ("__#p@7:get__"), and an instance method apart from it (":m"), for
      // each new instance to take as its own.
      std::string stem = k.substr(0, k.size() - 2);
      std::string stored = kind == MemberKind::Getter   ? stem + ":get__"
                           : kind == MemberKind::Setter ? stem + ":set__"
                           : is_static                  ? k
                                                        : stem + ":m__";
      list.emplace_back(literal_key(std::move(stored), true), std::move(fn));
      return;
    }
    if (kind != MemberKind::Method) {
      if (!is_static) accessor_names.push_back(key.text);
      list.emplace_back(literal_key(prefix + key.text, true), std::move(fn));
      return;
    }
    // A computed "__proto__" key names a property; a plain one would set the literal's prototype.
    if (key.text == "__proto__") list.emplace_back(literal_computed_key(str(key.text), false), std::move(fn));
    else list.emplace_back(literal_key(std::move(key.text), false), std::move(fn));
  }

  // A field: an instance's is defined at each construction, a static one
  // once on the class, with `this` the class (as a static block).
  void add_field(Parser& p, bool is_static, MemberKey key, Expr value) {
    if (key.is_private()) {
      private_key(p, key.text);
      private_keys[key.text].instance_field = !is_static;
    }
    if (key.computed) {
      // A computed field name is evaluated once, as the class is defined
      // (ECMA-262 §15.7.10 ClassFieldDefinitionEvaluation), and kept on the class.
      std::string slot = "__fk" + pos_text(p) + "__";
      field_keys.push_back(expr_stmt(assign_engine_member(
          ident(binding), slot, call(ident("__accessor_key"), exprs_of(str(""), std::move(*key.computed))))));
      key.computed = engine_member(ident(binding), std::move(slot));
    }
    if (!is_static) {
      instance_fields.emplace_back(std::move(key), std::move(value));
      return;
    }
    Stmts body;
    body.push_back(field_statement(std::move(key), std::move(value), true));
    statics.push_back({std::string(kStaticBlock), method_function({}, std::move(body), false)});
  }

  Stmt field_statement(MemberKey key, Expr value, bool is_static) {
    if (key.is_private())
      return expr_stmt(call(ident("__private_define"),
                            exprs_of(ident("this"), str(private_keys.at(key.text).key), std::move(value))));
    return field_definition(std::move(key), std::move(value), is_static);
  }

  // What each construction runs before its own code: the private methods
  // given to the instance, then the fields in order (ECMA-262 §7.3.34
  // InitializeInstanceElements).
  void make_instance_inits() {
    if (!private_methods.empty()) {
      Exprs args = exprs_of(ident("this"), home(false));
      for (const auto& k : private_methods) args.push_back(str(k));
      instance_inits.push_back(expr_stmt(call(ident("__private_brand"), std::move(args))));
    }
    for (auto& [key, value] : instance_fields)
      instance_inits.push_back(field_statement(std::move(key), std::move(value), false));
    instance_fields.clear();
  }

  // CreateDataPropertyOrThrow of the field (ECMA-262 §7.3.33 DefineField),
  // through a literal that names its function value. A plain base class
  // whose prototype has no accessor of that name assigns instead, which
  // gives the same property on the object its own construction made.
  Stmt field_definition(MemberKey key, Expr value, bool is_static) {
    const bool assign = !is_static && !derived && !key.computed && key.text != "__proto__" &&
                        std::find(accessor_names.begin(), accessor_names.end(), key.text) == accessor_names.end();
    if (assign) return expr_stmt(expr::AssignMember{ident("this"), std::move(key.text), std::move(value)});
    expr::Object literal;
    literal.entries.emplace_back(key.computed ? literal_computed_key(std::move(*key.computed), false)
                                 : key.text == "__proto__" ? literal_computed_key(str(key.text), false)
                                                           : literal_key(std::move(key.text), false),
                                 std::move(value));
    return expr_stmt(call(ident("__define_fields"), exprs_of(ident("this"), std::move(literal))));
  }

  // Every part of the body, for the rewrites that reach all of it.
  template <class F>
  void each_part(F&& f) {
    for (auto& [key, fn] : methods) f(fn, false);
    for (auto& [key, fn] : static_methods) f(fn, true);
    for (auto& st : instance_inits) f(st, false);
    for (auto& st : ctor_stmts) f(st, false);
    for (auto& entry : statics) f(entry.value, true);
  }
};

Res<void> parse_member(Parser& p, ClassBuilder& b, bool is_static) {
  // A method's text runs from its first token after "static" to its body's closing brace.
  const std::optional<uint32_t> begin = token_start(p, p.pos);
  bool is_async = false;
  if (p.current().is_keyword("async") && !next_is_one_of(p, {"(", ";", "=", "}"}) &&
      !p.at(p.pos + 1).newline_before()) {
    is_async = true;
    skip_token(p);
  }
  bool is_generator = eat_punct(p, "*");
  const bool escaped_key = p.current().has_fault(Lexeme::kEscapedKeyword);
  auto key = parse_member_key(p);
  if (!key) return base::fail(key.error());
  MemberKind kind = MemberKind::Method;
  if (!is_async && !is_generator && !key->computed && !escaped_key && (key->text == "get" || key->text == "set")) {
    const Lexeme t = p.current();
    if (!(t.is_punct("(") || t.is_punct(";") || t.is_punct("=") || t.is_punct("}"))) {
      kind = key->text == "get" ? MemberKind::Getter : MemberKind::Setter;
      key = parse_member_key(p, "accessor name");
      if (!key) return base::fail(key.error());
    }
  }
  const bool is_field = kind == MemberKind::Method && !is_async && !is_generator && !p.current().is_punct("(");
  if (key->is_private()) {
    if (auto r = b.declare_private(key->text, kind, is_field, is_static); !r) return r;
  }
  if (kind != MemberKind::Method || p.current().is_punct("(")) {
    if (auto r = expect_punct(p, "("); !r) return r;
    // Early errors of class elements (ECMA-262 §15.7.1).
    const std::string name_text = key->computed ? std::string() : key->text;
    const bool accessor = kind != MemberKind::Method;
    CodeKind function_kind = CodeKind::Method;
    if (!is_static && name_text == "constructor") {
      if (accessor || is_async || is_generator) return base::fail("Class constructor may not be a special method");
      if (b.has_ctor) return base::fail("A class may only have one constructor");
      function_kind = b.derived ? CodeKind::DerivedConstructor : CodeKind::Constructor;
    }
    if (is_static && name_text == "prototype") return base::fail("Classes may not have a static property named 'prototype'");
    FunctionContext context(p, function_kind, is_async, is_generator);
    auto params = parse_params(p);
    if (!params) return base::fail(params.error());
    if (accessor) {
      if (auto r = check_accessor_params(*params, kind == MemberKind::Getter ? 0 : 1); !r) return r;
    }
    if (auto r = expect_punct(p, "{"); !r) return r;
    bool saved = p.in_generator;
    if (is_generator) p.in_generator = true;
    auto body = parse_block_body(p);
    p.in_generator = saved;
    if (!body) return base::fail(body.error());
    Stmts all = is_generator ? join_generator_prologue(std::move(params->prologue), std::move(*body))
                             : join_prologue(std::move(params->prologue), std::move(*body));
    if (!is_static && kind == MemberKind::Method && !key->computed && key->text == "constructor") {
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
    b.add_method(p, is_static, std::move(*key), kind, std::move(fn));
    return {};
  }
  // A field named constructor, or a static one named prototype (ECMA-262 §15.7.1).
  if (!key->computed && (key->text == "constructor" || (is_static && key->text == "prototype")))
    return base::fail("Classes may not have a field named '" + key->text + "'");
  Expr value = expr::Undefined{};
  if (eat_punct(p, "=")) {
    // An initializer is read as a method's body is (ECMA-262 §15.7.1).
    FunctionContext context(p, CodeKind::Method, false, false);
    p.code.no_arguments = true;
    auto v = parse_binary_expr(p, 0);
    if (!v) return base::fail(v.error());
    value = std::move(*v);
  }
  // A field ends at a ";", the body's "}" or a line break (ECMA-262 §12.10.1).
  if (!eat_punct(p, ";") && !p.current().is_punct("}") && !p.current().newline_before())
    return base::fail("Unexpected " + token_debug_form(p.current()) + " after a class field");
  b.add_field(p, is_static, std::move(*key), std::move(value));
  return {};
}

bool is_super_call(const Expr& e) {
  return e.is<expr::Call>() && e.as<expr::Call>().callee->is<expr::Ident>() &&
         e.as<expr::Call>().callee->as<expr::Ident>().name == "super";
}

// `super(args)`: the parent constructor runs on this object, with this
// construction's `new.target`; a built-in parent gives it its own internal
// state ("__super_construct"). What the parent gives is bound as `this`
// (ECMA-262 §13.3.7.1 step 7): an object a parent returns takes its place.
Stmt super_construct_call(const Expr& heritage, Expr args) {
  return expr_stmt(expr::Assign{"this", call(ident("__super_construct"), [&] {
                                  Exprs list = exprs_of(heritage, ident("this"), std::move(args));
                                  list.push_back(ident("__newtarget__"));
                                  return list;
                                }())});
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

// Whether an arrow in the constructor's own code reads `this`: it may run
// before the super call has bound it.
bool arrow_reads_this(const Stmt& s, bool in_arrow = false);
bool arrow_reads_this(const Expr& e, bool in_arrow = false) {
  if (is_own_code_boundary(e)) return false;
  if (in_arrow && e.is<expr::Ident>() && e.as<expr::Ident>().name == "this") return true;
  const bool inner = in_arrow || e.is<expr::Function>();
  bool found = false;
  each_child_of_expr(e, [&](const Expr& x) { found = found || arrow_reads_this(x, inner); },
                     [&](const Stmt& x) { found = found || arrow_reads_this(x, inner); });
  return found;
}
bool arrow_reads_this(const Stmt& s, bool in_arrow) {
  if (is_own_code_boundary(s)) return false;
  bool found = false;
  each_child_of_stmt(s, [&](const Expr& x) { found = found || arrow_reads_this(x, in_arrow); },
                     [&](const Stmt& x) { found = found || arrow_reads_this(x, in_arrow); });
  return found;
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
// "__derived_result"(value, bound, this): undefined gives the bound `this`.
Expr derived_result(Expr value, Expr bound) {
  return call(ident("__derived_result"), exprs_of(std::move(value), std::move(bound), ident("this")));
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
    else r->value = ident("this");
    return;
  }
  each_child_of_stmt(s, [](Expr&) {}, [&](Stmt& x) { check_returns(x, bound); });
}

// `this` read before the super call has bound it (§9.1.1.3.4
// GetThisBinding): a ReferenceError; where that is known only when it runs,
// the read asks `flag` first. Arrows share the binding: with a flag, or in
// a constructor that never binds it, their reads are checked too; otherwise
// they are left alone, since one made before the super call may well run
// after it.
void refuse_unbound_this(Stmt& s, const std::string* flag, bool arrows = false);
void refuse_unbound_this(Expr& e, const std::string* flag, bool arrows = false) {
  if (e.is<expr::Generator>()) return;
  if (e.is<expr::Function>() && !(arrows && e.as<expr::Function>().is_arrow)) return;
  if (e.is<expr::Ident>() && e.as<expr::Ident>().name == "this") {
    if (flag) e = expr::Conditional{ident(*flag), ident("this"), derived_result(expr::Undefined{}, false)};
    else e = derived_result(expr::Undefined{}, false);
    return;
  }
  each_child_of_expr(e, [&](Expr& x) { refuse_unbound_this(x, flag, arrows); },
                     [&](Stmt& x) { refuse_unbound_this(x, flag, arrows); });
}
void refuse_unbound_this(Stmt& s, const std::string* flag, bool arrows) {
  if (is_own_code_boundary(s)) return;
  each_child_of_stmt(s, [&](Expr& x) { refuse_unbound_this(x, flag, arrows); },
                     [&](Stmt& x) { refuse_unbound_this(x, flag, arrows); });
}

// The constructor body of a derived class: the parent constructor call, the
// chain statements and the instance initialisers where `super(...)` stood.
Stmts assemble_derived(Parser& p, ClassBuilder& b, const Expr& heritage) {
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
  bool arrows_read_this = false;
  for (const auto& st : b.ctor_stmts) arrows_read_this = arrows_read_this || arrow_reads_this(st);
  const bool flagged = all_calls > leading || leading > 1 || (all_calls > 0 && arrows_read_this);
  const std::string bound = "__thisbound" + pos_text(p);
  // The chain statements that follow a super call. Each super call is
  // followed by the instance members; the last copy of them takes the
  // originals (the members are whole method functions).
  size_t chains_left = std::max<size_t>(all_calls, 1);
  auto chain = [&](Stmts& out) {
    out.push_back(expr_stmt(assign_engine_member(
        ident("this"), "__ctorchain__", expr::Logical{"||", ctor_chain_expr(), expr::Array{}})));
    out.push_back(ctor_chain_push(heritage));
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
      chain(body);
      body.push_back(stmt::Return{ident("this")});
      return call(expr::Function{{}, std::move(body), false, true}, {});
    };
    out.push_back(var_decl("var", bound, Expr(expr::Bool{false})));
    for (auto& st : b.ctor_stmts) {
      refuse_unbound_this(st, &bound, true);
      replace_super_calls(st, in_place);
      check_returns(st, ident(bound));
      out.push_back(std::move(st));
    }
    out.push_back(stmt::Return{derived_result(expr::Undefined{}, ident(bound))});
    return out;
  }
  if (all_calls == 0 && b.has_ctor) {
    // A constructor that never calls super binds no `this`: it must return
    // an object.
    for (auto& st : b.ctor_stmts) {
      refuse_unbound_this(st, nullptr, true);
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
    chain(out);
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
  if (replaced) {
    out.push_back(stmt::Return{ident("this")});
    return out;
  }
  // No constructor written: the default one hands its arguments on.
  Stmts prefix;
  prefix.push_back(super_construct_call(heritage, ident("arguments")));
  chain(prefix);
  for (auto& st : out) prefix.push_back(std::move(st));
  prefix.push_back(stmt::Return{ident("this")});
  return prefix;
}

// A name of its own for each class the process reads: several scripts'
// classes share the global scope.
std::string next_home_binding() {
  static std::atomic<uint64_t> serial{0};
  return "__clshome" + std::to_string(++serial) + "__";
}

}  // namespace

Res<ClassParts> parse_class(Parser& p, std::string_view unnamed) {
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
  // The private names the body uses, which it or a class around it declares.
  struct PrivateUses {
    Parser& p;
    explicit PrivateUses(Parser& parser) : p(parser) { p.private_uses.emplace_back(); }
    ~PrivateUses() { p.private_uses.pop_back(); }
  } private_uses{p};
  ClassBuilder b;
  b.binding = parts.name ? *parts.name : unnamed.empty() ? std::string(expr::kAnonymousClassPrefix) + pos_text(p) : std::string(unnamed);
  b.home_binding = next_home_binding();
  if (at_keyword(p, "extends")) {
    skip_token(p);
    auto h = parse_binary_expr(p, 26);
    if (!h) return base::fail(h.error());
    parts.heritage = std::move(*h);
    b.derived = true;
  }
  if (auto r = expect_punct(p, "{"); !r) return base::fail(r.error());
  for (;;) {
    const Lexeme t = p.current();
    if (t.kind == TokenKind::Eof) return base::fail("expected '}', found Eof");
    if (eat_punct(p, ";")) continue;
    if (eat_punct(p, "}")) {
      parts.source = source_span(p, begin, token_end(p, p.pos - 1));
      break;
    }
    bool is_static = false;
    if (t.is_word("static") && !next_is_one_of(p, {"(", ";", "=", "}"})) {
      skip_token(p);
      is_static = true;
      if (eat_punct(p, "{")) {
        FunctionContext context(p, CodeKind::StaticBlock, false, false);
        p.code.static_block = true;  // await is reserved there
        p.code.no_arguments = true;
        auto body = parse_block_body(p);
        if (!body) return base::fail(body.error());
        b.statics.push_back({std::string(kStaticBlock), expr::Function{{}, std::move(*body), false, false}});
        continue;
      }
    }
    if (auto r = parse_member(p, b, is_static); !r) return base::fail(r.error());
  }
  // A name this class does not declare is left to the classes around it.
  std::vector<std::string> undeclared;
  for (std::string& name : p.private_uses.back())
    if (!b.private_declared.count(name)) undeclared.push_back(std::move(name));
  for (std::string& name : undeclared) p.private_uses[p.private_uses.size() - 2].push_back(std::move(name));
  b.make_instance_inits();
  auto rewrite_all = [&](auto&& rewrite) {
    b.each_part([&](auto& node, bool is_static) { rewrite(node, is_static); });
  };
  if (!b.private_keys.empty()) rewrite_all([&](auto& node, bool) { rename_private_names(node, b.private_keys); });
  rewrite_all([&](auto& node, bool is_static) {
    if constexpr (std::is_same_v<std::decay_t<decltype(node)>, Expr>) rewrite_super_expr(node, b.home(is_static));
    else rewrite_super_stmt(node, b.home(is_static));
  });
  parts.ctor_params = std::move(b.ctor_params);
  if (parts.heritage) {
    // The parent is read from the class where `extends` left it, not by
    // evaluating the heritage again at each construction.
    parts.ctor_body = assemble_derived(p, b, engine_member(ident(b.home_binding), "__staticbase__"));
  } else {
    parts.ctor_body = std::move(b.instance_inits);
    for (auto& st : b.ctor_stmts) parts.ctor_body.push_back(std::move(st));
  }
  // A class constructor called without `new` throws (ECMA-262 §10.2.1
  // [[Call]] step 2).
  parts.ctor_body.insert(parts.ctor_body.begin(),
                         expr_stmt(expr::Logical{"&&", binary("===", ident("__newtarget__"), expr::Undefined{}),
                                                 call(ident("__class_call_error"), exprs_of(str(parts.name.value_or(""))))}));
  parts.binding = std::move(b.binding);
  parts.home_binding = std::move(b.home_binding);
  parts.methods = std::move(b.methods);
  parts.static_methods = std::move(b.static_methods);
  parts.statics = std::move(b.statics);
  parts.field_keys = std::move(b.field_keys);
  return parts;
}

Stmt parent_prototype_link(const std::string& name) {
  Expr parent = engine_member(ident(name), "__staticbase__");
  Expr parent_prototype = expr::Logical{"&&", engine_member(ident(name), "__staticbase__"), member(std::move(parent), "prototype")};
  return expr_stmt(assign_engine_member(member(ident(name), "prototype"), "__proto_override__", std::move(parent_prototype)));
}

// A static block (a static field is one too) runs with the class as `this`.
void push_static_member(Stmts& out, const std::string& name, StaticEntry entry) {
  out.push_back(expr_stmt(call(member(std::move(entry.value), "call"), exprs_of(ident(name)))));
}

void push_class_definition(Stmts& out, ClassParts& parts) {
  const std::string& n = parts.binding;
  out.push_back(var_decl("let", parts.home_binding, ident(n)));
  if (parts.heritage) {
    out.push_back(expr_stmt(assign_engine_member(
        ident(n), "__staticbase__", call(ident("__class_heritage"), exprs_of(std::move(*parts.heritage))))));
    out.push_back(parent_prototype_link(n));
  }
  out.push_back(expr_stmt(call(ident("__class_define"),
                               exprs_of(ident(n), expr::Object{std::move(parts.methods)},
                                        expr::Object{std::move(parts.static_methods)}))));
  for (auto& st : parts.field_keys) out.push_back(std::move(st));
  for (auto& entry : parts.statics) push_static_member(out, n, std::move(entry));
}

Expr lower_class_expression(Parser&, ClassParts parts) {
  expr::Function fn{std::move(parts.ctor_params), std::move(parts.ctor_body), false, false};
  if (!parts.name && !parts.heritage && parts.statics.empty() && parts.methods.empty() && parts.static_methods.empty() &&
      parts.field_keys.empty()) {
    Expr ctor = std::move(fn);
    set_source_span(ctor, std::move(parts.source));
    return ctor;
  }
  // The hidden binding of an unnamed class gives its constructor no name.
  if (!parts.name) fn.own_name = std::make_shared<const std::string>();
  Expr ctor = std::move(fn);
  set_source_span(ctor, std::move(parts.source));
  Stmts body;
  body.push_back(var_decl("var", parts.binding, std::move(ctor)));
  push_class_definition(body, parts);
  body.push_back(stmt::Return{ident(parts.binding)});
  return call(expr::Function{{}, std::move(body), false, false}, {});
}

}  // namespace js
