// Expressions: each leaves exactly one value on the operand stack.
#include <memory>

#include "base/debug_quote.h"
#include "js/bytecode.h"
#include "js/object.h"
#include "op_build.h"
#include "static_scopes.h"
#include "js/regex.h"

namespace js {

namespace {

// The stored form of a member name from source: script names are script keys
// (a literal `__proto__` keeps the prototype alias); the lowerings' accessor
// keys keep their prefix over a script name; their other slots stay as made.
std::string stored_member_key(const std::string& name, bool engine_key) {
  if (!engine_key) return name == "__proto__" ? name : script_key(name);
  if (name.starts_with("__get_") || name.starts_with("__set_")) return script_accessor_key(name);
  return name;
}

// The write of a member or an element; in strict code a refused write
// throws.
Op member_write(const Compiler& c, const std::string& key) {
  Op set = op_text(OpCode::SetMember, key);
  set.small = c.strict_code ? kStrictWrite : 0;
  return set;
}
// The write of a name; in strict code a name bound nowhere throws.
Op name_store(const Compiler& c, const std::string& name) {
  Op store = op_text(OpCode::Store, name);
  store.small = c.strict_code ? kStrictWrite : 0;
  return store;
}
}  // namespace

void Compiler::emit_name_store(const std::string& name) {
  StaticName target = scopes->resolve(name);
  if (!target.constant) {
    emit(name_store(*this, name));
    return;
  }
  // ECMA-262 §9.1.1.1.5 SetMutableBinding: an uninitialized binding throws
  // a ReferenceError (the read below), an initialized const a TypeError.
  emit(op_of(OpCode::Pop));
  if (target.may_be_uninitialized) {
    emit(op_text(OpCode::Load, name));
    emit(op_of(OpCode::Pop));
  }
  emit(op_text(OpCode::Load, "TypeError"));
  emit(op_text(OpCode::PushStr, "Assignment to constant variable."));
  Op make = op_count(OpCode::New, 1);
  make.set_text(make_str("TypeError"));
  emit(std::move(make));
  emit(op_of(OpCode::Throw));
}

namespace {

Op index_write(const Compiler& c, bool accessor_key) {
  return op_small(OpCode::SetIndex, static_cast<uint8_t>((accessor_key ? kAccessorKeyWrite : 0) |
                                                         (c.strict_code ? kStrictWrite : 0)));
}

bool has_spread(const std::vector<Expr>& items) {
  for (const Expr& e : items)
    if (e.is<expr::Spread>()) return true;
  return false;
}

// An array literal's elision (`[, 1]`) stands for a hole.
bool has_spread_or_elision(const std::vector<Expr>& items) {
  for (const Expr& e : items)
    if (e.is<expr::Spread>() || e.is<expr::Undefined>()) return true;
  return false;
}

bool chain_has_optional(const Expr* e) {
  while (true) {
    if (e->is<expr::OptionalMember>() || e->is<expr::OptionalIndex>() || e->is<expr::OptionalCall>()) return true;
    if (e->is<expr::Call>()) e = e->as<expr::Call>().callee.get();
    else if (e->is<expr::Member>()) e = e->as<expr::Member>().object.get();
    else if (e->is<expr::Index>()) e = e->as<expr::Index>().object.get();
    else return false;
  }
}

std::string number_index_text(double v) { return number_to_string(v); }

}  // namespace

std::optional<std::string> callee_name(const Expr& e) {
  if (e.is<expr::Ident>()) return e.as<expr::Ident>().name;
  if (e.is<expr::Member>()) return e.as<expr::Member>().property;
  if (e.is<expr::OptionalMember>()) return e.as<expr::OptionalMember>().property;
  if (e.is<expr::Seq>()) {
    const auto& items = e.as<expr::Seq>().items;
    if (items.empty()) return std::nullopt;
    return callee_name(items.back());
  }
  return std::nullopt;
}

std::string expr_to_text(const Expr& e) {
  if (e.is<expr::Ident>()) return e.as<expr::Ident>().name;
  if (e.is<expr::Call>()) return expr_to_text(*e.as<expr::Call>().callee) + "(...)";
  if (e.is<expr::Member>()) return expr_to_text(*e.as<expr::Member>().object) + "." + e.as<expr::Member>().property;
  if (e.is<expr::Index>()) {
    const auto& n = e.as<expr::Index>();
    std::string base = expr_to_text(*n.object);
    const Expr& i = *n.index;
    if (i.is<expr::Number>()) return base + "[" + number_index_text(i.as<expr::Number>().value) + "]";
    if (i.is<expr::Str>()) {
      const std::string& s = i.as<expr::Str>().value;
      if (is_identifier(s)) return base + "." + s;
      return base + "[" + base::debug_quoted(s) + "]";
    }
    if (i.is<expr::Ident>()) return base + "[" + i.as<expr::Ident>().name + "]";
    return base + "[" + expr_to_text(i) + "]";
  }
  return "expression";
}

struct Compiler::Impl {
  // The parts of MakeArraySpread: flag 1 for a spread, 2 for an array
  // literal's elision (`elisions`), 0 for a value.
  static void spread_args(Compiler& c, const std::vector<Expr>& args, bool elisions = false) {
    auto list = make_rc<OpList>();
    for (const Expr& a : args) {
      bool spread = a.is<expr::Spread>();
      list->flags.push_back(spread ? 1 : elisions && a.is<expr::Undefined>() ? 2 : 0);
      c.compile_expr(spread ? *a.as<expr::Spread>().value : a);
    }
    c.emit(op_list(OpCode::MakeArraySpread, std::move(list)));
  }

  static void args_and_call(Compiler& c, const std::vector<Expr>& args, bool method, std::optional<std::string> text,
                            SourcePlace place = {}) {
    if (has_spread(args)) {
      spread_args(c, args);
      c.note_place(place);
      c.emit(op_of(method ? OpCode::CallMethodSpread : OpCode::CallSpread));
      return;
    }
    for (const Expr& a : args) c.compile_expr(a);
    Op op = op_count(method ? OpCode::CallMethod : OpCode::Call, args.size());
    if (text) op.set_text(make_str(*text));
    c.note_place(place);
    c.emit(std::move(op));
  }

  static void nullish_exit(Compiler& c, std::vector<uint64_t>& exits) {
    c.emit(op_of(OpCode::Dup));
    uint64_t j = c.emit(op_of(OpCode::JumpIfNotNullish));
    c.emit(op_of(OpCode::Pop));
    c.emit(op_of(OpCode::Pop));
    exits.push_back(c.emit(op_of(OpCode::Jump)));
    c.patch(j, c.size());
    c.emit(op_of(OpCode::Pop));
  }

  static void chain_call(Compiler& c, const Expr& callee, const std::vector<Expr>& args,
                         std::vector<uint64_t>& exits, bool optional) {
    bool member = callee.is<expr::Member>() || callee.is<expr::OptionalMember>();
    bool index = callee.is<expr::Index>() || callee.is<expr::OptionalIndex>();
    if (member || index) {
      const Expr& object = member ? (callee.is<expr::Member>() ? *callee.as<expr::Member>().object
                                                               : *callee.as<expr::OptionalMember>().object)
                                  : (callee.is<expr::Index>() ? *callee.as<expr::Index>().object
                                                              : *callee.as<expr::OptionalIndex>().object);
      link(c, object, exits);
      if (callee.is<expr::OptionalMember>() || callee.is<expr::OptionalIndex>()) nullish_exit(c, exits);
      c.emit(op_of(OpCode::Dup));
      if (member) {
        std::string p = callee.is<expr::Member>()
                            ? stored_member_key(callee.as<expr::Member>().property, callee.as<expr::Member>().engine_key)
                            : stored_member_key(callee.as<expr::OptionalMember>().property, false);
        c.emit(op_text(OpCode::GetMember, p));
      } else {
        c.compile_expr(callee.is<expr::Index>() ? *callee.as<expr::Index>().index
                                                : *callee.as<expr::OptionalIndex>().index);
        c.emit(op_of(OpCode::GetIndex));
      }
      if (optional) {
        c.emit(op_of(OpCode::Dup));
        uint64_t j = c.emit(op_of(OpCode::JumpIfNotNullish));
        c.emit(op_of(OpCode::Pop));
        c.emit(op_of(OpCode::Pop));
        c.emit(op_of(OpCode::Pop));
        exits.push_back(c.emit(op_of(OpCode::Jump)));
        c.patch(j, c.size());
        c.emit(op_of(OpCode::Pop));
      }
      args_and_call(c, args, true, expr_to_text(callee));
      return;
    }
    link(c, callee, exits);
    if (optional) nullish_exit(c, exits);
    args_and_call(c, args, false, callee_name(callee));
  }

  static void link(Compiler& c, const Expr& e, std::vector<uint64_t>& exits) {
    if (e.is<expr::OptionalMember>()) {
      link(c, *e.as<expr::OptionalMember>().object, exits);
      nullish_exit(c, exits);
      c.emit(op_text(OpCode::GetMember, stored_member_key(e.as<expr::OptionalMember>().property, false)));
    } else if (e.is<expr::OptionalIndex>()) {
      link(c, *e.as<expr::OptionalIndex>().object, exits);
      nullish_exit(c, exits);
      c.compile_expr(*e.as<expr::OptionalIndex>().index);
      c.emit(op_of(OpCode::GetIndex));
    } else if (e.is<expr::Member>() && chain_has_optional(&e)) {
      link(c, *e.as<expr::Member>().object, exits);
      const auto& m = e.as<expr::Member>();
      c.emit(op_text(OpCode::GetMember, stored_member_key(m.property, m.engine_key)));
    } else if (e.is<expr::Index>() && chain_has_optional(&e)) {
      link(c, *e.as<expr::Index>().object, exits);
      c.compile_expr(*e.as<expr::Index>().index);
      c.emit(op_of(OpCode::GetIndex));
    } else if (e.is<expr::OptionalCall>()) {
      chain_call(c, *e.as<expr::OptionalCall>().callee, e.as<expr::OptionalCall>().args, exits, true);
    } else if (e.is<expr::Call>() && chain_has_optional(&e)) {
      chain_call(c, *e.as<expr::Call>().callee, e.as<expr::Call>().args, exits, false);
    } else {
      c.compile_expr(e);
    }
  }

  static void optional_chain(Compiler& c, const Expr& e) {
    std::vector<uint64_t> exits;
    link(c, e, exits);
    if (exits.empty()) return;
    uint64_t end = c.emit(op_of(OpCode::Jump));
    for (uint64_t x : exits) c.patch(x, c.size());
    c.emit(op_of(OpCode::PushUndef));
    c.patch(end, c.size());
  }

  // `delete a?.b.c` (ECMA-262 §13.5.1.2 with §13.3.9.1): the chain up to the
  // last link is evaluated as a chain; a nullish link ends it, and the delete
  // answers true without deleting anything.
  static void delete_in_chain(Compiler& c, const Expr& x) {
    std::vector<uint64_t> exits;
    const uint8_t strict = c.strict_code ? kStrictWrite : 0;
    if (x.is<expr::OptionalMember>() || x.is<expr::Member>()) {
      const bool optional = x.is<expr::OptionalMember>();
      const Expr& object = optional ? *x.as<expr::OptionalMember>().object : *x.as<expr::Member>().object;
      link(c, object, exits);
      if (optional) nullish_exit(c, exits);
      Op del = op_text(OpCode::DeleteMember,
                       optional ? stored_member_key(x.as<expr::OptionalMember>().property, false)
                                : stored_member_key(x.as<expr::Member>().property, x.as<expr::Member>().engine_key));
      del.small = strict;
      c.emit(std::move(del));
    } else if (x.is<expr::OptionalIndex>() || x.is<expr::Index>()) {
      const bool optional = x.is<expr::OptionalIndex>();
      link(c, optional ? *x.as<expr::OptionalIndex>().object : *x.as<expr::Index>().object, exits);
      if (optional) nullish_exit(c, exits);
      c.compile_expr(optional ? *x.as<expr::OptionalIndex>().index : *x.as<expr::Index>().index);
      c.emit(op_small(OpCode::DeleteIndex, strict));
    } else {
      // A call ends the chain: its value is no reference.
      optional_chain(c, x);
      c.emit(op_of(OpCode::Pop));
      c.emit(op_small(OpCode::PushBool, 1));
      return;
    }
    if (exits.empty()) return;
    uint64_t end = c.emit(op_of(OpCode::Jump));
    for (uint64_t j : exits) c.patch(j, c.size());
    c.emit(op_small(OpCode::PushBool, 1));
    c.patch(end, c.size());
  }

  static void unary(Compiler& c, const expr::Unary& u) {
    const Expr& x = *u.expr;
    if (u.op == "typeof") {
      if (x.is<expr::Ident>()) c.emit(op_text(OpCode::LoadOrUndefined, x.as<expr::Ident>().name));
      else c.compile_expr(x);
      c.emit(op_of(OpCode::Typeof));
      return;
    }
    if (u.op == "delete") {
      if (x.is<expr::OptionalMember>() || x.is<expr::OptionalIndex>() || chain_has_optional(&x)) {
        delete_in_chain(c, x);
      } else if (x.is<expr::Member>()) {
        c.compile_expr(*x.as<expr::Member>().object);
        Op del = op_text(OpCode::DeleteMember,
                         stored_member_key(x.as<expr::Member>().property, x.as<expr::Member>().engine_key));
        del.small = c.strict_code ? kStrictWrite : 0;
        c.emit(std::move(del));
      } else if (x.is<expr::Index>()) {
        c.compile_expr(*x.as<expr::Index>().object);
        c.compile_expr(*x.as<expr::Index>().index);
        c.emit(op_small(OpCode::DeleteIndex, c.strict_code ? kStrictWrite : 0));
      } else if (x.is<expr::Ident>() && !c.strict_code) {
        // ECMA-262 §13.5.1.2 step 5: the scope that binds the name deletes it.
        c.emit(op_of(OpCode::PushUndef));
        Op del = op_text(OpCode::DeleteMember, x.as<expr::Ident>().name);
        del.small = kDeleteBinding;
        c.emit(std::move(del));
      } else {
        c.compile_expr(x);
        c.emit(op_of(OpCode::Pop));
        c.emit(op_small(OpCode::PushBool, 1));
      }
      return;
    }
    c.compile_expr(x);
    if (u.op == "void") {
      c.emit(op_of(OpCode::Pop));
      c.emit(op_of(OpCode::PushUndef));
    } else if (u.op == "-") {
      c.emit(op_of(OpCode::Neg));
    } else if (u.op == "+") {
      c.emit(op_of(OpCode::ToNum));
    } else if (u.op == expr::kTemplateSubstitution) {
      c.emit(op_small(OpCode::ToNum, kToString));
    } else if (u.op == "!") {
      c.emit(op_of(OpCode::Not));
    } else if (u.op == "~") {
      c.emit(op_of(OpCode::BitNot));
    }
  }

  // The operator of `Binary`(op, l, r), its operands already pushed.
  static void binary_operator(Compiler& c, const std::string& op) {
    if (op == "in") {
      c.emit(op_of(OpCode::In));
    } else if (op == "instanceof") {
      c.emit(op_of(OpCode::InstanceOf));
    } else {
      uint8_t code = binop_from_punctuator(op);
      if (code == kNoBinOp) {
        c.emit(op_of(OpCode::Pop));
        c.emit(op_of(OpCode::Pop));
        c.emit(op_of(OpCode::PushUndef));
      } else {
        c.emit(op_small(OpCode::Bin, code));
      }
    }
  }

  // A store that reads its target first (o.p op= v, o[k] ||= v): pushes the
  // object (and key) once, keeps them and reads the target above them.
  // Returns how many values are kept below the read value.
  static uint8_t read_kept_target(Compiler& c, const Expr& store) {
    if (store.is<expr::AssignMember>()) {
      const auto& a = store.as<expr::AssignMember>();
      return read_kept_member(c, *a.object, a.property, a.engine_key);
    }
    const auto& a = store.as<expr::AssignIndex>();
    return read_kept_index(c, *a.object, *a.index);
  }

  // Pushes the object, keeps it and reads its member above it.
  static uint8_t read_kept_member(Compiler& c, const Expr& object, const std::string& property, bool engine_key) {
    c.compile_expr(object);
    c.emit(op_of(OpCode::Dup));
    c.emit(op_text(OpCode::GetMember, stored_member_key(property, engine_key)));
    return 1;
  }

  // Pushes the object and key, keeps them and reads the element above them.
  static uint8_t read_kept_index(Compiler& c, const Expr& object, const Expr& index) {
    c.compile_expr(object);
    c.compile_expr(index);
    c.emit(op_small(OpCode::Dup, kDupTwo));
    c.emit(op_of(OpCode::GetIndex));
    return 2;
  }

  // The write of such a store, with the object (and key) and the new value on the stack.
  static void write_kept_target(Compiler& c, const Expr& store) {
    if (store.is<expr::AssignMember>()) {
      const auto& a = store.as<expr::AssignMember>();
      c.emit(member_write(c, stored_member_key(a.property, a.engine_key)));
      return;
    }
    c.emit(index_write(c, store.as<expr::AssignIndex>().engine_key));
  }

  static const Expr& store_value(const Expr& store) {
    return store.is<expr::AssignMember>() ? *store.as<expr::AssignMember>().value
                                          : *store.as<expr::AssignIndex>().value;
  }

  static expr::StoreForm store_form(const Expr& e) {
    if (e.is<expr::AssignMember>()) return e.as<expr::AssignMember>().form;
    if (e.is<expr::AssignIndex>()) return e.as<expr::AssignIndex>().form;
    return expr::StoreForm::Plain;
  }

  // o.p op= v, o[k] op= v: the value is `Binary`(op, target, v), whose left
  // operand is the read of the kept target.
  static void compound_assign(Compiler& c, const Expr& store) {
    const auto& sum = store_value(store).as<expr::Binary>();
    read_kept_target(c, store);
    c.compile_expr(*sum.right);
    binary_operator(c, sum.op);
    write_kept_target(c, store);
  }

  // o.p ||= v (&&=, ??=): `Logical`(op, target, store of v). The store runs
  // only when the read value does not decide the result; otherwise the kept
  // object (and key) are dropped from under the read value.
  static void logical_assign(Compiler& c, const std::string& op, const Expr& store) {
    uint8_t kept = read_kept_target(c, store);
    auto drop_kept = [&] {
      for (uint8_t i = 0; i < kept; ++i) {
        c.emit(op_of(OpCode::Swap));
        c.emit(op_of(OpCode::Pop));
      }
    };
    auto store_new = [&] {
      c.emit(op_of(OpCode::Pop));
      c.compile_expr(store_value(store));
      write_kept_target(c, store);
    };
    bool keeps_on_jump = op != "||";  // && and ??: the jump is taken when the read value is the result
    uint64_t j = c.emit(op_of(op == "??" ? OpCode::JumpIfNotNullish : OpCode::JumpIfFalse));
    if (keeps_on_jump) store_new(); else drop_kept();
    uint64_t end = c.emit(op_of(OpCode::Jump));
    c.patch(j, c.size());
    if (keeps_on_jump) drop_kept(); else store_new();
    c.patch(end, c.size());
  }

  // x++ reads the target once: the old value goes through ToNumeric (the
  // postfix result), the step keeps a BigInt a BigInt, and the object and key
  // of a member or index target are evaluated once and kept on the stack.
  // When the result is dropped (`dropped`), x++ is compiled as ++x: both
  // convert once and store the same value.
  static void update(Compiler& c, const expr::Update& u, bool dropped = false) {
    const bool prefix = u.prefix || dropped;
    uint8_t step = u.op == "++" ? kIncrement : kDecrement;
    const Expr& t = *u.target;
    // Stack below the read value: nothing, the object, or the object and key.
    uint8_t kept = 0;
    if (t.is<expr::Ident>()) {
      c.emit(op_text(OpCode::Load, t.as<expr::Ident>().name));
    } else if (t.is<expr::Member>()) {
      const auto& m = t.as<expr::Member>();
      kept = read_kept_member(c, *m.object, m.property, m.engine_key);
    } else if (t.is<expr::Index>()) {
      kept = read_kept_index(c, *t.as<expr::Index>().object, *t.as<expr::Index>().index);
    } else {
      c.compile_expr(t);
      return;
    }
    if (prefix) {
      c.emit(op_small(OpCode::ToNum, step));
    } else {
      c.emit(op_small(OpCode::ToNum, kToNumeric));
      c.emit(op_of(OpCode::Dup));
      c.emit(op_small(OpCode::ToNum, step));
      if (kept) c.emit(op_small(OpCode::Swap, kept));
    }
    if (t.is<expr::Ident>()) {
      c.emit_name_store(t.as<expr::Ident>().name);
    } else if (t.is<expr::Member>()) {
      const auto& m = t.as<expr::Member>();
      c.emit(member_write(c, stored_member_key(m.property, m.engine_key)));
    } else {
      c.emit(index_write(c, false));
    }
    if (!prefix) c.emit(op_of(OpCode::Pop));
  }

  // The lowering of a class expression written without a name.
  static bool is_anonymous_class(const Expr& value) {
    if (!value.is<expr::Call>() || !value.as<expr::Call>().callee->is<expr::Function>()) return false;
    const auto& body = value.as<expr::Call>().callee->as<expr::Function>().body;
    return !body.empty() && body[0].is<stmt::VarDecl>() &&
           body[0].as<stmt::VarDecl>().name.starts_with(expr::kAnonymousClassPrefix);
  }

  // An anonymous function or arrow given a name where it is made (ECMA-262
  // SetFunctionName): bound to a name, or the value of a literal's key.
  static void named_value(Compiler& c, const Expr& value, const std::string& name) {
    if (value.is<expr::Function>()) {
      const auto& f = value.as<expr::Function>();
      c.compile_function(f.params, f.expected_args, f.body, f.is_async, f.is_arrow, false, f.own_name ? *f.own_name : name);
      c.keep_source_text(f.source);
      if (f.is_method) c.mark_method();
    } else if (value.is<expr::Generator>()) {
      const auto& f = value.as<expr::Generator>();
      c.compile_function(f.params, f.expected_args, f.body, f.is_async, false, true, f.own_name ? *f.own_name : name);
      c.keep_source_text(f.source);
    } else if (value.is<expr::Conditional>() && value.as<expr::Conditional>().is_default) {
      conditional(c, value.as<expr::Conditional>(), &name);
    } else if (is_anonymous_class(value)) {
      c.compile_expr(expr::Call{expr::Ident{"__class_name"}, {value, expr::Str{name}}});
    } else {
      c.compile_expr(value);
    }
  }

  // `test ? cons : alt`; a defaulted binding's default is named after it.
  static void conditional(Compiler& c, const expr::Conditional& e, const std::string* default_name) {
    c.compile_expr(*e.test);
    uint64_t to_alt = c.emit(op_of(OpCode::JumpIfFalse));
    c.emit(op_of(OpCode::Pop));
    if (default_name) named_value(c, *e.cons, *default_name);
    else c.compile_expr(*e.cons);
    uint64_t end = c.emit(op_of(OpCode::Jump));
    c.patch(to_alt, c.size());
    c.emit(op_of(OpCode::Pop));
    c.compile_expr(*e.alt);
    c.patch(end, c.size());
  }

  // The name a literal's key gives its function value: the key, "get k" or
  // "set k" for an accessor, the text of a string key that is computed.
  static std::optional<std::string> key_function_name(const PropKey& key) {
    if (const auto* st = std::get_if<PropKey::Static>(&key.key)) {
      if (!key.engine_key) return st->text;
      if (st->text.starts_with("__get_")) return "get " + st->text.substr(6);
      if (st->text.starts_with("__set_")) return "set " + st->text.substr(6);
      return std::nullopt;
    }
    if (const auto* comp = std::get_if<PropKey::Computed>(&key.key); comp && comp->key && comp->key->is<expr::Str>())
      return comp->key->as<expr::Str>().value;
    return std::nullopt;
  }

  static void object_literal(Compiler& c, const expr::Object& o) {
    bool spread = false;
    for (const auto& [key, _] : o.entries)
      if (std::holds_alternative<PropKey::Spread>(key.key)) spread = true;
    auto list = make_rc<OpList>();
    for (const auto& [key, value] : o.entries) {
      if (const auto* st = std::get_if<PropKey::Static>(&key.key)) {
        list->keys.push_back(make_str(stored_member_key(st->text, key.engine_key)));
        list->kinds.push_back(PropKind::Named);
      } else if (const auto* comp = std::get_if<PropKey::Computed>(&key.key)) {
        c.compile_expr(*comp->key);
        list->keys.push_back({});
        list->kinds.push_back(PropKind::Computed);
      } else {
        list->keys.push_back({});
        list->kinds.push_back(PropKind::Spread);
      }
      list->flags.push_back(key.engine_key ? 1 : 0);  // 1: an accessor key made by the front end
      if (auto name = key_function_name(key)) named_value(c, value, *name);
      else c.compile_expr(value);
    }
    c.emit(op_list(spread ? OpCode::MakeObjectSpread : OpCode::MakeObject, std::move(list)));
  }

  static void yield(Compiler& c, const expr::Yield& y) {
    if (!y.delegate && y.arg && y.arg->is<expr::Ident>() && y.arg->as<expr::Ident>().name == expr::kParamsDoneName) {
      c.generator_params_at_call = true;
      c.emit(op_of(OpCode::PushUndef));
      c.emit(op_of(OpCode::Yield));
      return;
    }
    if (!y.delegate) {
      if (y.arg) c.compile_expr(*y.arg);
      else c.emit(op_of(OpCode::PushUndef));
      c.emit(op_of(OpCode::Yield));
      return;
    }
    if (!y.arg) {
      // The tree invariant says a delegating yield has an operand.
      c.emit(op_text(OpCode::PushStr, "yield* requires an operand"));
      c.emit(op_of(OpCode::Throw));
      c.emit(op_of(OpCode::PushUndef));
      return;
    }
    c.compile_expr(*y.arg);
    c.emit(op_of(OpCode::GetIterator));
    c.emit(op_of(OpCode::PushUndef));
    uint64_t loop = c.emit(op_of(OpCode::IterNextSend));
    c.emit(op_of(OpCode::Dup));
    c.emit(op_text(OpCode::GetMember, "done"));
    uint64_t not_done = c.emit(op_of(OpCode::JumpIfFalse));
    c.emit(op_of(OpCode::Pop));
    uint64_t to_end = c.emit(op_of(OpCode::Jump));
    c.patch(not_done, c.size());
    c.emit(op_of(OpCode::Pop));
    c.emit(op_text(OpCode::GetMember, "value"));
    c.emit(op_of(OpCode::Yield));
    c.emit(op_count(OpCode::Jump, loop));
    c.patch(to_end, c.size());
    c.emit(op_text(OpCode::GetMember, "value"));
    c.emit(op_of(OpCode::Swap));
    c.emit(op_of(OpCode::Pop));
  }
};

void Compiler::compile_expr(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Number: {
      Op op = op_of(OpCode::PushNum);
      op.set_num(e.as<expr::Number>().value);
      emit(std::move(op));
    } return;
    case ExprKind::BigIntLit: {
      Op op = op_of(OpCode::PushBigInt);
      op.set_big(e.as<expr::BigIntLit>().value);
      emit(std::move(op));
    } return;
    case ExprKind::Str: emit(op_text(OpCode::PushStr, e.as<expr::Str>().value)); return;
    case ExprKind::Bool: emit(op_small(OpCode::PushBool, e.as<expr::Bool>().value ? 1 : 0)); return;
    case ExprKind::Null: emit(op_of(OpCode::PushNull)); return;
    case ExprKind::Undefined: emit(op_of(OpCode::PushUndef)); return;
    case ExprKind::RegexLit: {
      const auto& r = e.as<expr::RegexLit>();
      std::shared_ptr<const Regex> compiled = r.compiled;
      if (!compiled) {
        auto made = Regex::compile(r.pattern, r.flags);
        if (!made) {
          emit(op_text(OpCode::PushStr, "Invalid regular expression: /" + r.pattern + "/"));
          emit(op_of(OpCode::Throw));
          return;
        }
        compiled = std::make_shared<const Regex>(std::move(*made));
      }
      auto rec = make_rc<RegexRecord>();
      rec->source = r.pattern;
      rec->flags = canonical_regex_flags(r.flags);
      rec->compiled = std::move(compiled);
      Op op = op_of(OpCode::PushRegex);
      op.set_regex(std::move(rec));
      emit(std::move(op));
      return;
    }
    case ExprKind::Ident: {
      const std::string& n = e.as<expr::Ident>().name;
      emit(op_text(n == "__newtarget__" ? OpCode::LoadOrUndefined : OpCode::Load, n));
      return;
    }
    case ExprKind::Seq: {
      const auto& items = e.as<expr::Seq>().items;
      for (size_t i = 0; i < items.size(); ++i) {
        compile_expr(items[i]);
        if (i + 1 < items.size()) emit(op_of(OpCode::Pop));
      }
      return;
    }
    case ExprKind::Unary: Impl::unary(*this, e.as<expr::Unary>()); return;
    case ExprKind::Binary: {
      const auto& b = e.as<expr::Binary>();
      compile_expr(*b.left);
      compile_expr(*b.right);
      Impl::binary_operator(*this, b.op);
      return;
    }
    case ExprKind::Logical: {
      const auto& l = e.as<expr::Logical>();
      if (Impl::store_form(*l.right) == expr::StoreForm::Logical) {
        Impl::logical_assign(*this, l.op, *l.right);
        return;
      }
      compile_expr(*l.left);
      if (l.op == "&&") {
        uint64_t j = emit(op_of(OpCode::JumpIfFalse));
        emit(op_of(OpCode::Pop));
        compile_expr(*l.right);
        patch(j, size());
      } else if (l.op == "||") {
        uint64_t j = emit(op_of(OpCode::JumpIfFalse));
        uint64_t end = emit(op_of(OpCode::Jump));
        patch(j, size());
        emit(op_of(OpCode::Pop));
        compile_expr(*l.right);
        patch(end, size());
      } else {
        uint64_t j = emit(op_of(OpCode::JumpIfNotNullish));
        emit(op_of(OpCode::Pop));
        compile_expr(*l.right);
        patch(j, size());
      }
      return;
    }
    case ExprKind::Assign: {
      const auto& a = e.as<expr::Assign>();
      Impl::named_value(*this, *a.value, a.name);
      emit_name_store(a.name);
      return;
    }
    case ExprKind::Conditional:
      Impl::conditional(*this, e.as<expr::Conditional>(), nullptr);
      return;
    case ExprKind::Call: {
      if (chain_has_optional(&e)) {
        Impl::optional_chain(*this, e);
        return;
      }
      const auto& call = e.as<expr::Call>();
      const Expr& callee = *call.callee;
      if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "__iter_open__" && call.args.size() == 1) {
        // A lowered for-of opens its iterator.
        compile_expr(call.args[0]);
        emit(op_of(OpCode::GetIterator));
        return;
      }
      if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "__stmt_value__" && call.args.size() == 2 &&
          call.args[0].is<expr::Function>() && call.args[1].is<expr::Str>()) {
        // A lowering's statements, run inline in a scope of their own; the
        // value is the named binding's afterwards.
        emit(op_of(OpCode::PushScope));
        ++scope_depth;
        ++value_statements;
        std::vector<LoopContext> none;
        scopes->enter(StaticScopes::Region::Block);
        scopes->declare_lexical_names(call.args[0].as<expr::Function>().body);
        for (const Stmt& x : call.args[0].as<expr::Function>().body) compile_stmt(x, none);
        scopes->leave();
        --value_statements;
        emit(op_text(OpCode::Load, call.args[1].as<expr::Str>().value));
        emit(op_of(OpCode::PopScope));
        --scope_depth;
        return;
      }
      if (callee.is<expr::Ident>() && call.args.size() == 1) {
        // A lowered pattern's steps on its open iterator.
        const std::string& n = callee.as<expr::Ident>().name;
        const uint8_t mode = n == "__iter_rest__" ? kIterRestValues
                             : n == "__iter_close__" ? kIterCloseNormal
                             : n == "__iter_close_quiet__" ? kIterCloseAfterThrow : 0;
        if (mode) {
          compile_expr(call.args[0]);
          emit(op_small(OpCode::IterArr, mode));
          return;
        }
      }
      if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "__to_key__" && call.args.size() == 1) {
        // A lowered pattern's computed key, converted before its target.
        compile_expr(call.args[0]);
        emit(op_small(OpCode::ToNum, kToPropertyKey));
        return;
      }
      if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "__iter_step__" && call.args.size() == 2 &&
          call.args[1].is<expr::Ident>()) {
        // A lowered for-of steps its iterator: the value goes to the second
        // argument's binding, whether it is done stays.
        compile_expr(call.args[0]);
        emit(op_of(OpCode::IterStep));
        emit(op_small(OpCode::Swap, 0));
        emit_name_store(call.args[1].as<expr::Ident>().name);
        emit(op_of(OpCode::Pop));
        return;
      }
      if (callee.is<expr::Member>()) {
        compile_expr(*callee.as<expr::Member>().object);
        emit(op_of(OpCode::Dup));
        note_place(call.place);
        emit(op_text(OpCode::GetMember,
                     stored_member_key(callee.as<expr::Member>().property, callee.as<expr::Member>().engine_key)));
        Impl::args_and_call(*this, call.args, true, expr_to_text(callee), call.place);
      } else if (callee.is<expr::Index>()) {
        compile_expr(*callee.as<expr::Index>().object);
        emit(op_of(OpCode::Dup));
        compile_expr(*callee.as<expr::Index>().index);
        emit(op_of(OpCode::GetIndex));
        Impl::args_and_call(*this, call.args, true, expr_to_text(callee), call.place);
      } else if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "eval" && !has_spread(call.args)) {
        for (const Expr& a : call.args) compile_expr(a);
        Op op = op_count(OpCode::DirectEval, call.args.size());
        if (strict_code) op.small |= kEvalCallerStrict;
        if (call.param_eval && !strict_code && function_params) {
          // The parameters' scope holds the parameters and, for any function
          // but an arrow, its arguments object (ECMA-262 §10.2.11 step 28).
          std::string names = function_is_arrow ? "" : "arguments";
          for (const std::string& p : *function_params) {
            std::string_view name = p;
            if (name.starts_with(std::string_view("\0rest:", 6))) name.remove_prefix(6);
            if (name.starts_with("__param") || name.starts_with("__rest")) continue;
            if (!names.empty()) names += '\n';
            names += name;
          }
          op.small |= kEvalInParams;
          op.set_text(make_str(names));
        }
        emit(std::move(op));
      } else if (no_scope_cache && callee.is<expr::Ident>() && !callee.as<expr::Ident>().name.starts_with("__")) {
        // A name a with object binds is called with that object as this.
        emit(op_of(OpCode::PushUndef));
        Op load = op_text(OpCode::Load, callee.as<expr::Ident>().name);
        load.small = kLoadCallee;
        load.slot = kSlotNeverCache;  // read through the scopes, with objects included
        emit(std::move(load));
        Impl::args_and_call(*this, call.args, true, callee_name(callee), call.place);
      } else {
        compile_expr(callee);
        Impl::args_and_call(*this, call.args, false, callee_name(callee), call.place);
      }
      return;
    }
    case ExprKind::IterArr: {
      const auto& it = e.as<expr::IterArr>();
      compile_expr(*it.value);
      Op op = op_of(OpCode::IterArr);
      // The operand is the pattern's read count plus one; 0 takes every value.
      if (it.reads != expr::IterArr::kAllReads) op.n = uint64_t{it.reads} + 1;
      emit(op);
      return;
    }
    case ExprKind::Member:
      if (chain_has_optional(&e)) {
        Impl::optional_chain(*this, e);
        return;
      }
      compile_expr(*e.as<expr::Member>().object);
      note_place(e.as<expr::Member>().place);
      emit(op_text(OpCode::GetMember,
                   stored_member_key(e.as<expr::Member>().property, e.as<expr::Member>().engine_key)));
      return;
    case ExprKind::Index:
      if (chain_has_optional(&e)) {
        Impl::optional_chain(*this, e);
        return;
      }
      compile_expr(*e.as<expr::Index>().object);
      compile_expr(*e.as<expr::Index>().index);
      emit(op_of(OpCode::GetIndex));
      return;
    case ExprKind::AssignMember: {
      const auto& a = e.as<expr::AssignMember>();
      if (a.form == expr::StoreForm::Compound && a.value->is<expr::Binary>()) {
        Impl::compound_assign(*this, e);
        return;
      }
      compile_expr(*a.object);
      compile_expr(*a.value);
      emit(member_write(*this, stored_member_key(a.property, a.engine_key)));
      return;
    }
    case ExprKind::AssignIndex: {
      const auto& a = e.as<expr::AssignIndex>();
      if (a.form == expr::StoreForm::Compound && a.value->is<expr::Binary>()) {
        Impl::compound_assign(*this, e);
        return;
      }
      compile_expr(*a.object);
      compile_expr(*a.index);
      compile_expr(*a.value);
      emit(index_write(*this, a.engine_key));
      return;
    }
    case ExprKind::Array: {
      const auto& items = e.as<expr::Array>().items;
      if (has_spread_or_elision(items)) {
        Impl::spread_args(*this, items, true);
        return;
      }
      for (const Expr& x : items) compile_expr(x);
      emit(op_count(OpCode::MakeArray, items.size()));
      return;
    }
    case ExprKind::Object: Impl::object_literal(*this, e.as<expr::Object>()); return;
    case ExprKind::Function: {
      const auto& f = e.as<expr::Function>();
      compile_function(f.params, f.expected_args, f.body, f.is_async, f.is_arrow, false, f.own_name ? *f.own_name : "");
      keep_source_text(f.source);
      if (f.is_method) mark_method();
      return;
    }
    case ExprKind::Generator: {
      const auto& f = e.as<expr::Generator>();
      compile_function(f.params, f.expected_args, f.body, f.is_async, false, true, f.own_name ? *f.own_name : "");
      keep_source_text(f.source);
      return;
    }
    case ExprKind::Yield: Impl::yield(*this, e.as<expr::Yield>()); return;
    case ExprKind::New: {
      const auto& n = e.as<expr::New>();
      compile_expr(*n.callee);
      if (has_spread(n.args)) {
        Impl::spread_args(*this, n.args);
        note_place(n.place);
        emit(op_of(OpCode::NewSpread));
        return;
      }
      for (const Expr& a : n.args) compile_expr(a);
      Op op = op_count(OpCode::New, n.args.size());
      op.set_text(make_str(expr_to_text(*n.callee)));
      note_place(n.place);
      emit(std::move(op));
      return;
    }
    case ExprKind::Await:
      compile_expr(*e.as<expr::Await>().value);
      emit(op_of(OpCode::Await));
      return;
    case ExprKind::Update: Impl::update(*this, e.as<expr::Update>()); return;
    case ExprKind::Spread: compile_expr(*e.as<expr::Spread>().value); return;
    case ExprKind::OptionalMember:
    case ExprKind::OptionalIndex:
    case ExprKind::OptionalCall: Impl::optional_chain(*this, e); return;
  }
}

void Compiler::compile_dropped_expr(const Expr& e) {
  if (e.is<expr::Update>()) {
    Impl::update(*this, e.as<expr::Update>(), true);
    return;
  }
  compile_expr(e);
}

void Compiler::compile_named_value(const Expr& value, const std::string& name) {
  Impl::named_value(*this, value, name);
}

}  // namespace js
