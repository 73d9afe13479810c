// The compiler record, operator table, names and the function/script layout.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <unicode/uchar.h>

#include "base/utf8.h"
#include "js/bytecode.h"
#include "js/env.h"
#include "op_build.h"
#include "static_scopes.h"
#include "parser/tree_walk.h"
#include "js/value.h"

namespace js {

namespace {

const std::vector<std::string> kNoNames;

bool contains_name(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

void add_name(std::vector<std::string>& names, const std::string& n) {
  if (!contains_name(names, n)) names.push_back(n);
}

}  // namespace

void collect_var_names(const Stmt& s, std::vector<std::string>& names) {
  switch (s.kind()) {
    case StmtKind::Labeled: collect_var_names(*s.as<stmt::Labeled>().body, names); break;
    case StmtKind::VarDecl:
      if (s.as<stmt::VarDecl>().kind == "var") add_name(names, s.as<stmt::VarDecl>().name);
      break;
    case StmtKind::VarSeq:
      for (const Stmt& x : s.as<stmt::VarSeq>().items) collect_var_names(x, names);
      break;
    case StmtKind::Block:
      for (const Stmt& x : s.as<stmt::Block>().body) collect_var_names(x, names);
      break;
    case StmtKind::If: {
      const auto& n = s.as<stmt::If>();
      if (n.cons) collect_var_names(*n.cons, names);
      if (n.alt) collect_var_names(*n.alt, names);
      break;
    }
    case StmtKind::While: collect_var_names(*s.as<stmt::While>().body, names); break;
    case StmtKind::DoWhile: collect_var_names(*s.as<stmt::DoWhile>().body, names); break;
    case StmtKind::With: collect_var_names(*s.as<stmt::With>().body, names); break;
    case StmtKind::For: {
      const auto& n = s.as<stmt::For>();
      if (n.init) collect_var_names(*n.init, names);
      if (n.body) collect_var_names(*n.body, names);
      break;
    }
    case StmtKind::Switch:
      for (const auto& c : s.as<stmt::Switch>().clauses)
        for (const Stmt& x : c.body) collect_var_names(x, names);
      break;
    case StmtKind::Export:
      // `export var x;` declares x like any var.
      if (s.as<stmt::Export>().decl) collect_var_names(*s.as<stmt::Export>().decl, names);
      break;
    case StmtKind::Try: {
      const auto& n = s.as<stmt::Try>();
      for (const Stmt& x : n.block) collect_var_names(x, names);
      if (n.catch_block)
        for (const Stmt& x : *n.catch_block) collect_var_names(x, names);
      if (n.finally_block)
        for (const Stmt& x : *n.finally_block) collect_var_names(x, names);
      break;
    }
    default: break;
  }
}

void collect_lexical_names(const Stmt& s, std::vector<std::string>& names, bool nested) {
  auto each = [&](const std::vector<Stmt>& list, bool n) {
    for (const Stmt& x : list) collect_lexical_names(x, names, n);
  };
  switch (s.kind()) {
    case StmtKind::VarDecl: {
      const auto& d = s.as<stmt::VarDecl>();
      if (!nested && (d.kind == "let" || d.kind == "const")) add_name(names, d.name);
      break;
    }
    case StmtKind::FunctionDecl: add_name(names, s.as<stmt::FunctionDecl>().name); break;
    case StmtKind::GeneratorDecl: add_name(names, s.as<stmt::GeneratorDecl>().name); break;
    case StmtKind::Labeled: collect_lexical_names(*s.as<stmt::Labeled>().body, names, nested); break;
    case StmtKind::VarSeq: each(s.as<stmt::VarSeq>().items, nested); break;
    case StmtKind::Block: each(s.as<stmt::Block>().body, true); break;
    case StmtKind::If: {
      const auto& n = s.as<stmt::If>();
      if (n.cons) collect_lexical_names(*n.cons, names, true);
      if (n.alt) collect_lexical_names(*n.alt, names, true);
      break;
    }
    case StmtKind::While: collect_lexical_names(*s.as<stmt::While>().body, names, true); break;
    case StmtKind::DoWhile: collect_lexical_names(*s.as<stmt::DoWhile>().body, names, true); break;
    case StmtKind::For: {
      const auto& n = s.as<stmt::For>();
      if (n.init) collect_lexical_names(*n.init, names, true);
      if (n.body) collect_lexical_names(*n.body, names, true);
      break;
    }
    case StmtKind::Try: {
      const auto& n = s.as<stmt::Try>();
      each(n.block, true);
      if (n.catch_block) each(*n.catch_block, true);
      if (n.finally_block) each(*n.finally_block, true);
      break;
    }
    default: break;
  }
}

// The compiler's scopes of declared names (static_scopes.h) and the
// resolution of a name against them.
// A class declaration as the front end lowers it: a function declaration
// whose body starts by refusing a call without `new`.
bool is_class_declaration(const Stmt& s) {
  if (!s.is<stmt::FunctionDecl>()) return false;
  const std::vector<Stmt>& body = s.as<stmt::FunctionDecl>().body;
  if (body.empty() || !body[0].is<stmt::ExprStmt>()) return false;
  const Expr& e = body[0].as<stmt::ExprStmt>().expr;
  if (!e.is<expr::Logical>() || !e.as<expr::Logical>().right->is<expr::Call>()) return false;
  const Expr& callee = *e.as<expr::Logical>().right->as<expr::Call>().callee;
  return callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "__class_call_error";
}

std::vector<std::pair<std::string, StaticBinding>> let_and_const_names(std::span<const Stmt> body) {
  std::vector<std::pair<std::string, StaticBinding>> out;
  // A class binds its name as a let does (ECMA-262 §15.7.15).
  auto lexical = [&](const Stmt& d) {
    if (is_class_declaration(d)) out.emplace_back(d.as<stmt::FunctionDecl>().name, StaticBinding::Let);
    if (!d.is<stmt::VarDecl>()) return;
    const auto& v = d.as<stmt::VarDecl>();
    if (v.kind == "let") out.emplace_back(v.name, StaticBinding::Let);
    else if (v.kind == "const") out.emplace_back(v.name, StaticBinding::Const);
  };
  for (const Stmt& s : body) {
    lexical(s);
    if (s.is<stmt::VarSeq>())
      for (const Stmt& d : s.as<stmt::VarSeq>().items) lexical(d);
  }
  return out;
}

void StaticScopes::enter(Region region, bool extensible) { scopes_.push_back(Scope{region, extensible, {}}); }

void StaticScopes::leave() {
  if (!scopes_.empty()) scopes_.pop_back();
}

void StaticScopes::declare(const std::string& name, StaticBinding kind) {
  if (scopes_.empty()) return;
  scopes_.back().names.insert_or_assign(name, Binding{kind, false});
}

void StaticScopes::declare_lexical_names(const std::vector<Stmt>& body) {
  if (scopes_.empty()) return;
  std::vector<std::string> names;
  for (const Stmt& s : body) collect_lexical_names(s, names, false);
  for (const std::string& n : names) scopes_.back().names.try_emplace(n, Binding{StaticBinding::Plain, false});
  for (const auto& [n, kind] : let_and_const_names(body)) declare(n, kind);
}

void StaticScopes::mark_initialized(std::string_view name) {
  for (size_t i = scopes_.size(); i-- > 0;) {
    auto it = scopes_[i].names.find(std::string(name));
    if (it != scopes_[i].names.end()) {
      it->second.initialized = true;
      return;
    }
    if (scopes_[i].region == Region::Function) return;
  }
}

StaticName StaticScopes::resolve(std::string_view name) const {
  // The names every call binds before its body runs.
  if (name == "this" || name == "arguments" || name == "__newtarget__") return {false, false};
  bool same_function = true;
  for (size_t i = scopes_.size(); i-- > 0;) {
    const Scope& s = scopes_[i];
    if (s.region == Region::Dynamic) return {};
    auto it = s.names.find(std::string(name));
    if (it != s.names.end()) {
      const Binding& b = it->second;
      if (b.kind != StaticBinding::Let && b.kind != StaticBinding::Const) return {false, false};
      bool proven = b.initialized && same_function && s.region != Region::Switch;
      return {!proven, b.kind == StaticBinding::Const};
    }
    if (s.region == Region::Function) {
      // A direct eval's var may bind the name here at run time.
      if (s.extensible) return {};
      same_function = false;
    }
  }
  // A global of another script, the realm's, or none.
  return {};
}

std::unordered_set<std::string> let_and_const_name_set(std::span<const Stmt> body) {
  std::unordered_set<std::string> names;
  for (auto& [name, kind] : let_and_const_names(body)) names.insert(std::move(name));
  return names;
}

bool StaticScopes::block_function_reaches_var(std::string_view name) const {
  for (size_t i = scopes_.size() - 1; i-- > 0;) {
    const Scope& s = scopes_[i];
    auto it = s.names.find(std::string(name));
    if (it != s.names.end()) {
      StaticBinding k = it->second.kind;
      if (k == StaticBinding::Let || k == StaticBinding::Const || k == StaticBinding::Param) return false;
    }
    if (s.region == Region::Function) return true;
  }
  return false;
}

bool StaticScopes::names_catch_parameter(std::string_view name) const {
  for (size_t i = scopes_.size(); i-- > 0;) {
    const Scope& s = scopes_[i];
    if (auto it = s.names.find(std::string(name)); it != s.names.end())
      return it->second.kind == StaticBinding::CatchParam;
    if (s.region == Region::Function) return false;
  }
  return false;
}

bool holds_direct_eval(const std::vector<Stmt>& body) {
  std::vector<const Stmt*> stmts;
  for (const Stmt& s : body) stmts.push_back(&s);
  return search_tree(
      std::move(stmts), {},
      [](const Expr& e) {
        if (e.is<expr::Function>() || e.is<expr::Generator>()) return NodeSearch::Skip;
        if (e.is<expr::Call>()) {
          const Expr& callee = *e.as<expr::Call>().callee;
          if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "eval") return NodeSearch::Found;
        }
        return NodeSearch::Descend;
      },
      [](const Stmt& s) {
        return s.is<stmt::FunctionDecl>() || s.is<stmt::GeneratorDecl>() ? NodeSearch::Skip : NodeSearch::Descend;
      });
}

namespace {

// No rest parameter, no parameter named this or arguments, no name twice.
bool plain_parameter_list(const std::vector<std::string>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string& p = params[i];
    if (p.empty() || p[0] == '\0' || p == "this" || p == "arguments") return false;
    for (size_t j = 0; j < i; ++j)
      if (params[j] == p) return false;
  }
  return true;
}

}  // namespace

Rc<CallNames> make_call_names(const std::vector<std::string>& params, Compiler* names) {
  auto text = [names](std::string_view t) { return names ? names->binding_name(t) : make_str(t); };
  auto out = make_rc<CallNames>();
  out->this_name = text("this");
  out->arguments_name = text("arguments");
  out->new_target_name = text("__newtarget__");
  out->plain = plain_parameter_list(params);
  if (out->plain) {
    out->params.reserve(params.size());
    for (const std::string& p : params) out->params.emplace_back(text(p), binding_name_hash(p));
  }
  return out;
}

struct Compiler::NameTable {
  std::unordered_map<std::string_view, Rc<StrData>> texts;  // keys view the records' own text
};

Compiler::Compiler()
    : code(make_rc<CodeVec>()), scopes(std::make_unique<StaticScopes>()), names_(std::make_unique<NameTable>()) {}
Compiler::~Compiler() = default;

Rc<StrData> Compiler::binding_name(std::string_view text) {
  auto it = names_->texts.find(text);
  if (it != names_->texts.end()) return it->second;
  Rc<StrData> record = make_str(text);
  names_->texts.emplace(std::string_view(record->text), record);
  return record;
}

uint64_t Compiler::emit(Op op) {
  switch (op.op) {
    case OpCode::Load:
    case OpCode::LoadOrUndefined:
    case OpCode::Store:
      op.slot = no_scope_cache ? kSlotNeverCache : kSlotUnresolved;
      if (op.text() && scopes->resolve(op.name()).may_be_uninitialized) op.small |= kChecksUninitialized;
      [[fallthrough]];
    case OpCode::Declare:
    case OpCode::DeclareLet:
      if (op.text()) {
        op.set_text(binding_name(op.name()));
        hint_frame_position(op);
      }
      break;
    default: break;
  }
  mark_frame_slot_group(op);
  code->ops.push_back(std::move(op));
  return code->ops.size() - 1;
}

// With `last` about to end it, a run of instructions the interpreter can take
// together at its first frame-slot Load gets that Load marked: `a[i]`,
// `a[i] = v` (v a frame slot or a number), `x < y` (any binary operator)
// and `i++` or `i--` as a statement, every name a frame slot. Only a hint:
// the interpreter checks the whole run again before it takes it.
void Compiler::mark_frame_slot_group(const Op& last) {
  std::vector<Op>& ops = code->ops;
  const size_t n = ops.size();
  auto frame_load = [&](size_t back) -> Op* {
    if (n < back) return nullptr;
    Op& o = ops[n - back];
    return o.op == OpCode::Load && o.slot == kSlotFrame && !(o.small & kChecksUninitialized) ? &o : nullptr;
  };
  Op* lead = nullptr;
  switch (last.op) {
    case OpCode::GetIndex:
    case OpCode::Bin:
      if (frame_load(1)) lead = frame_load(2);
      break;
    case OpCode::SetIndex:
      if (!(last.small & kAccessorKeyWrite) && n >= 1 && (frame_load(1) || ops[n - 1].op == OpCode::PushNum) &&
          frame_load(2))
        lead = frame_load(3);
      break;
    case OpCode::Store:
      if (last.slot == kSlotFrame && n >= 2 && ops[n - 1].op == OpCode::ToNum &&
          (ops[n - 1].small == kIncrement || ops[n - 1].small == kDecrement))
        if (Op* load = frame_load(2); load && load->hint == last.hint && load->name_record() == last.name_record())
          lead = load;
      break;
    default: break;
  }
  if (lead) lead->small = kLoadLeadsGroup;
}

// A name of the function's own activation gets the position its call binds
// it at. At the body's top level the activation is the innermost scope, so a
// read there is a frame slot: a hit is the nearest binding. A var
// declaration targets the activation from any depth; a lexical one only
// binds there from the top level. Every use still checks the name at the
// position, so a hint never picks another binding.
void Compiler::hint_frame_position(Op& op) {
  if (!frame_layout) return;
  bool top_level = scope_depth == frame_layout->base_depth;
  switch (op.op) {
    case OpCode::Load:
    case OpCode::LoadOrUndefined:
    case OpCode::Store:
      if (!top_level || op.slot == kSlotNeverCache) return;
      break;
    case OpCode::Declare:
      if (op.small == kDeclareIfMissing || no_scope_cache) return;
      break;
    case OpCode::DeclareLet:
      if (!top_level || no_scope_cache) return;
      break;
    default: return;
  }
  auto it = frame_layout->positions.find(std::string(op.name()));
  if (it == frame_layout->positions.end() || it->second > 0xFFFF) return;
  op.hint = static_cast<uint16_t>(it->second);
  if (op.op != OpCode::Declare && op.op != OpCode::DeclareLet) op.slot = kSlotFrame;
}

uint8_t binop_from_punctuator(std::string_view t) {
  static constexpr std::pair<std::string_view, BinOp> kTable[] = {
      {"+", BinOp::Add},     {"-", BinOp::Sub},       {"*", BinOp::Mul},        {"/", BinOp::Div},
      {"%", BinOp::Rem},     {"**", BinOp::Pow},      {"<", BinOp::Lt},         {">", BinOp::Gt},
      {"<=", BinOp::Le},     {">=", BinOp::Ge},       {"==", BinOp::LooseEq},   {"!=", BinOp::LooseNe},
      {"===", BinOp::StrictEq}, {"!==", BinOp::StrictNe}, {"&", BinOp::BitAnd}, {"|", BinOp::BitOr},
      {"^", BinOp::BitXor},  {"<<", BinOp::Shl},      {">>", BinOp::Shr},       {">>>", BinOp::UShr}};
  for (const auto& [text, op] : kTable)
    if (text.size() == t.size() && text == t) return static_cast<uint8_t>(op);
  return kNoBinOp;
}

const char* binop_name(BinOp op) {
  static constexpr const char* kNames[] = {"Add", "Sub", "Mul", "Div", "Rem", "Pow", "Lt", "Gt", "Le", "Ge",
                                           "LooseEq", "LooseNe", "StrictEq", "StrictNe", "BitAnd", "BitOr",
                                           "BitXor", "Shl", "Shr", "UShr"};
  auto i = static_cast<size_t>(op);
  return i < 20 ? kNames[i] : "?";
}

const char* opcode_name(OpCode op) {
  static constexpr const char* kNames[kOpCodeCount] = {
      "PushNum", "PushBigInt", "PushRegex", "PushStr", "PushBool", "PushNull", "PushUndef", "Load",
      "LoadOrUndefined", "Store", "Declare", "DeclareLet", "PushScope", "PopScope", "EnterWith", "Debugger", "Pop",
      "PopCompletion", "ClearCompletion", "PushCompletion", "Neg", "Not", "IterArr", "Bin", "ToNum", "BitNot",
      "JumpIfFalse", "JumpIfNotNullish", "Jump", "MakeFunction", "Call", "CallMethod", "CallSpread",
      "CallMethodSpread", "Dup", "Swap", "GetIterator", "IterNextSend", "Return", "GetMember", "SetMember",
      "DeleteMember", "DeleteIndex", "GetIndex", "SetIndex", "MakeArray", "MakeArraySpread", "MakeObject", "Throw",
      "Typeof", "Await", "Yield", "InstanceOf", "In", "DirectEval", "New", "NewSpread", "PushHandler",
      "PopHandler", "PushFinally", "PopFinally", "EndFinally", "SetPendingThrow", "MakeObjectSpread",
      "JumpThroughFinally", "DropPending", "IterStep"};
  auto i = static_cast<size_t>(op);
  return i < kOpCodeCount ? kNames[i] : "?";
}

// ASCII letters, digits, "$" and "_", and beyond ASCII the characters with
// the Unicode Alphabetic property or a Number general category (Nd, Nl, No).
bool is_identifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = base::utf8_next(text, pos);
    if (c < 0x80) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
      if (!ok) return false;
      continue;
    }
    auto cp = static_cast<UChar32>(c);
    int8_t category = u_charType(cp);
    bool number = category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
    if (!number && !u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return false;
  }
  return true;
}

// The hoisting declaration creates the binding only when it is missing, so a
// later script's `var x;` keeps what an earlier one stored.
void Compiler::emit_hoisted_var(const std::string& name) {
  emit(op_of(OpCode::PushUndef));
  Op declare = op_text(OpCode::Declare, name);
  declare.small = kDeclareIfMissing;
  emit(std::move(declare));
}

void Compiler::emit_function_declaration(bool as_var, const std::string& name) {
  Op declare = op_text(as_var ? OpCode::Declare : OpCode::DeclareLet, name);
  if (!as_var) declare.small = kDeclareFunction;
  emit(std::move(declare));
}

// A let or const starts uninitialized; a function name undefined until its
// function is made.
void Compiler::emit_lexical_hoisting(const std::string& name, bool uninitialized) {
  Op declare = op_text(OpCode::DeclareLet, name);
  if (uninitialized) declare.small = kDeclareUninitialized;
  else emit(op_of(OpCode::PushUndef));
  emit(std::move(declare));
}

void Compiler::hoist_declarations(const std::vector<Stmt>& body, const std::vector<std::string>& excluded) {
  bool as_vars = std::exchange(functions_as_vars, false);
  std::vector<std::string> names;
  for (const Stmt& s : body) collect_lexical_names(s, names, false);
  // Sloppy eval code's functions are vars of the caller's scope (ECMA-262
  // §19.2.1.3 EvalDeclarationInstantiation): a lexical binding of the same
  // name here would hide them from the eval code itself.
  std::vector<std::string> var_functions;
  if (as_vars)
    for (const Stmt& s : body) {
      if (s.is<stmt::FunctionDecl>()) add_name(var_functions, s.as<stmt::FunctionDecl>().name);
      else if (s.is<stmt::GeneratorDecl>()) add_name(var_functions, s.as<stmt::GeneratorDecl>().name);
    }
  const std::unordered_set<std::string> lexical = let_and_const_name_set(body);
  for (const std::string& n : names) {
    if (contains_name(excluded, n) || contains_name(var_functions, n)) continue;
    emit_lexical_hoisting(n, lexical.contains(n));
  }
  for (const Stmt& s : body) {
    if (s.is<stmt::FunctionDecl>()) {
      const auto& f = s.as<stmt::FunctionDecl>();
      compile_function(f.params, f.body, f.is_async, false, false, f.name);
      keep_source_text(f.source);
      emit_function_declaration(as_vars, f.name);
    } else if (s.is<stmt::GeneratorDecl>()) {
      const auto& f = s.as<stmt::GeneratorDecl>();
      compile_function(f.params, f.body, f.is_async, false, true, f.name);
      keep_source_text(f.source);
      emit_function_declaration(as_vars, f.name);
    }
  }
}

namespace {

// Which of "this" and "arguments" a body may read: the name written anywhere
// in it (nested functions included, which over-approximates) or a direct
// eval, which can read both. An explicit work list: no recursion sized by
// the input.
struct BodyReads {
  bool this_value = false, arguments = false, new_target = false;
  // How "arguments" is used: only as `arguments.length`, `arguments[k]`
  // read (not called, deleted, stepped or written) and `f.apply(t,
  // arguments)`, or otherwise (`escapes`); whether an element is read; and
  // whether the body holds a nested function (whose uses are not told apart).
  bool arguments_escape = false, arguments_elements = false, nested_function = false;
  // The names the body assigns or declares with var.
  std::vector<std::string> assigned;
  bool all() const { return this_value && arguments && new_target && arguments_escape; }
};

bool is_arguments_ident(const Expr& e) { return e.is<expr::Ident>() && e.as<expr::Ident>().name == "arguments"; }
// The "arguments" a member read or write is made on, if any.
const Expr* arguments_base(const Expr& e) {
  if (e.is<expr::Index>() && is_arguments_ident(*e.as<expr::Index>().object)) return &*e.as<expr::Index>().object;
  if (e.is<expr::Member>() && is_arguments_ident(*e.as<expr::Member>().object)) return &*e.as<expr::Member>().object;
  return nullptr;
}

BodyReads scan_body_reads(const std::vector<Stmt>& body) {
  BodyReads reads;
  std::vector<const Stmt*> stmts;
  std::vector<const Expr*> exprs;
  for (const Stmt& s : body) stmts.push_back(&s);
  auto on_expr = [&](const Expr& e) { exprs.push_back(&e); };
  auto on_stmt = [&](const Stmt& s) { stmts.push_back(&s); };
  auto note_name = [&](const std::string& name) {
    if (name == "arguments") reads.arguments = true;
    else if (name == "this") reads.this_value = true;
    else if (name == "__newtarget__") reads.new_target = true;
  };
  // The "arguments" names met as the base of a plain read, and those met
  // where the object itself is handed on (the this of a call, a delete, a
  // step); a parent is seen before its children.
  std::vector<const Expr*> read_bases, handed_bases;
  auto listed = [](const std::vector<const Expr*>& list, const Expr* e) {
    return std::find(list.begin(), list.end(), e) != list.end();
  };
  while ((!stmts.empty() || !exprs.empty()) && !reads.all()) {
    if (!exprs.empty()) {
      const Expr* e = exprs.back();
      exprs.pop_back();
      if (e->is<expr::Ident>()) {
        note_name(e->as<expr::Ident>().name);
        if (is_arguments_ident(*e) && (!listed(read_bases, e) || listed(handed_bases, e))) reads.arguments_escape = true;
      } else if (e->is<expr::Assign>()) {
        note_name(e->as<expr::Assign>().name);
        reads.assigned.push_back(e->as<expr::Assign>().name);
      } else if (e->is<expr::Call>()) {
        const expr::Call& call = e->as<expr::Call>();
        const Expr& callee = *call.callee;
        if (callee.is<expr::Ident>() && callee.as<expr::Ident>().name == "eval") {
          reads.this_value = reads.arguments = reads.new_target = reads.arguments_escape = true;
        }
        if (const Expr* base = arguments_base(callee)) handed_bases.push_back(base);
        if (callee.is<expr::Member>() && callee.as<expr::Member>().property == "apply" && call.args.size() == 2 &&
            is_arguments_ident(call.args[1])) {
          read_bases.push_back(&call.args[1]);
          reads.arguments_elements = true;
        }
      } else if (e->is<expr::Index>()) {
        if (const Expr* base = arguments_base(*e)) {
          read_bases.push_back(base);
          reads.arguments_elements = true;
        }
      } else if (e->is<expr::Member>()) {
        if (const Expr* base = arguments_base(*e); base && e->as<expr::Member>().property == "length")
          read_bases.push_back(base);
      } else if (e->is<expr::Unary>()) {
        if (const Expr* base = arguments_base(*e->as<expr::Unary>().expr); base && e->as<expr::Unary>().op == "delete")
          handed_bases.push_back(base);
      } else if (e->is<expr::Update>()) {
        const Expr& target = *e->as<expr::Update>().target;
        if (const Expr* base = arguments_base(target)) handed_bases.push_back(base);
        if (target.is<expr::Ident>()) reads.assigned.push_back(target.as<expr::Ident>().name);
      } else if (e->is<expr::Function>() || e->is<expr::Generator>()) {
        reads.nested_function = true;
      }
      each_child_of_expr(*e, on_expr, on_stmt);
      continue;
    }
    const Stmt* s = stmts.back();
    stmts.pop_back();
    if (s->is<stmt::VarDecl>()) {
      note_name(s->as<stmt::VarDecl>().name);
      reads.assigned.push_back(s->as<stmt::VarDecl>().name);
    }
    if (s->is<stmt::FunctionDecl>() || s->is<stmt::GeneratorDecl>()) reads.nested_function = true;
    if (s->is<stmt::With>()) reads.arguments_escape = true;
    each_child_of_stmt(*s, on_expr, on_stmt);
  }
  return reads;
}

}  // namespace

// Whether a body's own directive prologue lacks "use strict" (a body inside
// strict code is strict whatever its own prologue says).
bool body_is_sloppy(const std::vector<Stmt>& body) {
  for (const Stmt& s : body) {
    if (s.is<stmt::Line>()) continue;
    if (!s.is<stmt::ExprStmt>() || !s.as<stmt::ExprStmt>().expr.is<expr::Str>()) return true;
    if (s.as<stmt::ExprStmt>().expr.as<expr::Str>().value == "use strict") return false;
  }
  return true;
}

std::vector<std::string> lexically_declared_names(const std::vector<Stmt>& program) {
  std::vector<std::string> names;
  for (auto& [name, kind] : let_and_const_names(program)) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> var_declared_names(const std::vector<Stmt>& program) {
  std::vector<std::string> names;
  for (const Stmt& s : program) {
    collect_var_names(s, names);
    if (s.is<stmt::FunctionDecl>()) add_name(names, s.as<stmt::FunctionDecl>().name);
    else if (s.is<stmt::GeneratorDecl>()) add_name(names, s.as<stmt::GeneratorDecl>().name);
  }
  return names;
}

void Compiler::compile_function(const std::vector<std::string>& params, const std::vector<Stmt>& body,
                                bool is_async, bool is_arrow, bool is_generator, const std::string& name) {
  uint64_t jump = emit(op_of(OpCode::Jump));
  uint64_t entry = size();
  // Code inside strict code is strict too.
  bool enclosing_strict = strict_code;
  strict_code = strict_code || !body_is_sloppy(body);
  bool function_strict = strict_code;
  const std::vector<std::string>* enclosing_params = std::exchange(function_params, &params);
  bool enclosing_arrow = std::exchange(function_is_arrow, is_arrow);
  bool enclosing_params_at_call = std::exchange(generator_params_at_call, false);
  BodyReads reads;
  if (!is_arrow) reads = scan_body_reads(body);
  // With plain parameters the call binds the body's top-level names too
  // (make_function_env), in the order below; the positions of everything
  // it binds are then known here.
  Rc<CallNames> call_names = make_call_names(params, this);
  FrameLayout layout;
  layout.base_depth = scope_depth;
  auto place = [&](const std::string& n) { layout.positions.emplace(n, static_cast<uint32_t>(layout.positions.size())); };
  if (reads.this_value) place("this");
  if (reads.arguments) place("arguments");
  if (reads.new_target) place("__newtarget__");
  for (const std::string& p : params) place(p);
  std::vector<std::string> vars;
  for (const Stmt& s : body) collect_var_names(s, vars);
  // Names the call binds before the body runs: the body's hoisting skips them.
  std::vector<std::string> bound_at_call = params;
  auto bind_at_call = [&](const std::string& n) {
    bound_at_call.push_back(n);
    call_names->locals.emplace_back(binding_name(n), binding_name_hash(n));
    place(n);
  };
  // A name the call binds already ("arguments" when the body reads it, a
  // name the front end binds) keeps its hoisting instructions.
  for (const std::string& v : vars) {
    if (contains_name(params, v)) continue;
    if (call_names->plain && !layout.positions.contains(v)) bind_at_call(v);
    else emit_hoisted_var(v);
  }
  if (call_names->plain) {
    // A lexical name that is also a var or a parameter is undefined or the
    // argument at entry: its hoisting would change nothing. The lets and
    // consts come last, bound uninitialized.
    std::vector<std::string> lexical;
    for (const Stmt& s : body) collect_lexical_names(s, lexical, false);
    const std::unordered_set<std::string> lets = let_and_const_name_set(body);
    auto is_let = [&](const std::string& n) { return lets.contains(n); };
    for (const std::string& n : lexical)
      if (!is_let(n) && !contains_name(bound_at_call, n) && !layout.positions.contains(n)) bind_at_call(n);
    call_names->uninitialized_from = call_names->locals.size();
    for (const std::string& n : lexical)
      if (is_let(n) && !contains_name(bound_at_call, n) && !layout.positions.contains(n)) bind_at_call(n);
  }
  const FrameLayout* enclosing_layout = std::exchange(frame_layout, call_names->plain ? &layout : nullptr);
  scopes->enter(StaticScopes::Region::Function, holds_direct_eval(body));
  for (const std::string& p : params) scopes->declare(p, StaticBinding::Param);
  for (const std::string& v : vars) scopes->declare(v, StaticBinding::Plain);
  scopes->declare_lexical_names(body);
  hoist_declarations(body, bound_at_call);
  std::vector<LoopContext> contexts;
  std::vector<FinallyLevel> outer_levels = std::exchange(finally_levels, {});
  for (const Stmt& s : body) {
    if (s.is<stmt::FunctionDecl>() || s.is<stmt::GeneratorDecl>()) continue;
    compile_stmt(s, contexts);
  }
  finally_levels = std::move(outer_levels);
  emit(op_of(OpCode::PushUndef));
  emit(op_of(OpCode::Return));
  scopes->leave();
  patch(jump, size());
  frame_layout = enclosing_layout;
  strict_code = enclosing_strict;
  function_params = enclosing_params;
  function_is_arrow = enclosing_arrow;
  bool params_at_call = std::exchange(generator_params_at_call, enclosing_params_at_call) && is_generator;
  auto def = make_rc<FnDef>();
  def->params = std::make_shared<const std::vector<std::string>>(params);
  def->call_names = std::move(call_names);
  def->entry = entry;
  def->is_async = is_async;
  def->is_generator = is_generator;
  def->is_arrow = is_arrow;
  def->params_at_call = params_at_call;
  def->sloppy = !function_strict;
  if (!is_arrow) {
    def->reads_this = reads.this_value;
    def->reads_arguments = reads.arguments;
    def->reads_new_target = reads.new_target;
    // A body that only reads the count and the elements (or hands them to
    // apply) sees no difference between the arguments object and a plain
    // list of the values, unless an element it reads is linked to a
    // parameter it may assign.
    bool linked = !function_strict && def->call_names->plain && !params.empty();
    if (linked) {
      linked = false;
      for (const std::string& p : params)
        linked = linked || std::find(reads.assigned.begin(), reads.assigned.end(), p) != reads.assigned.end();
    }
    def->arguments_as_list = reads.arguments && !reads.arguments_escape && !reads.nested_function &&
                             !(linked && reads.arguments_elements);
  } else {
    def->reads_this = def->reads_arguments = def->reads_new_target = false;
  }
  def->name = make_str(name);
  Op make = op_of(OpCode::MakeFunction);
  make.set_fn(std::move(def));
  emit(std::move(make));
}

void Compiler::keep_source_text(const SourceSpan& source) {
  if (!source || code->ops.empty()) return;
  Op& made = code->ops.back();
  if (made.op != OpCode::MakeFunction || !made.fn()) return;
  FnDef& literal = *made.fn();
  literal.source = source;
  literal.written = &literal.source;
}

void Compiler::mark_method() {
  if (code->ops.empty()) return;
  Op& made = code->ops.back();
  if (made.op == OpCode::MakeFunction && made.fn()) made.fn()->is_method = true;
}

// In sloppy code a function declared in a block is also a var of the script
// (ECMA-262 §B.3.2.2), undefined until its block runs.
void compile_script(Compiler& c, const std::vector<Stmt>& program) {
  std::vector<std::string> vars;
  for (const Stmt& s : program) collect_var_names(s, vars);
  std::vector<std::string> block_functions;
  if (!c.strict_code) {
    std::vector<std::string> lexical;
    for (const Stmt& s : program) collect_lexical_names(s, lexical, false);
    std::vector<std::string> own = var_declared_names(program);
    for (const auto& [name, kind] : let_and_const_names(program)) own.push_back(name);
    for (const std::string& n : lexical)
      if (!contains_name(own, n)) block_functions.push_back(n);
  }
  for (const std::string& v : vars) c.emit_hoisted_var(v);
  for (const std::string& f : block_functions) c.emit_hoisted_var(f);
  c.hoist_declarations(program, block_functions);
}

base::Result<void> Compiler::compile_program(const std::vector<Stmt>& program, bool keep_last_value,
                                             bool push_completion) {
  // Eval code inside strict code is strict whatever its own prologue says.
  strict_code = strict_code || !body_is_sloppy(program);
  scopes->enter(StaticScopes::Region::Function, holds_direct_eval(program));
  for (const std::string& v : var_declared_names(program)) scopes->declare(v, StaticBinding::Plain);
  scopes->declare_lexical_names(program);
  compile_script(*this, program);
  // The last statement that is not a line marker decides the value.
  size_t last = program.size();
  for (size_t i = program.size(); i-- > 0;) {
    if (!program[i].is<stmt::Line>()) {
      last = i;
      break;
    }
  }
  bool last_is_expr = last < program.size() && program[last].is<stmt::ExprStmt>();
  std::vector<LoopContext> contexts;
  for (size_t i = 0; i < program.size(); ++i) {
    const Stmt& s = program[i];
    if (s.is<stmt::FunctionDecl>() || s.is<stmt::GeneratorDecl>()) continue;
    if (keep_last_value && last_is_expr && i == last) {
      compile_expr(s.as<stmt::ExprStmt>().expr);
      continue;
    }
    compile_stmt(s, contexts);
  }
  if (push_completion && !last_is_expr) emit(op_of(OpCode::PushCompletion));
  scopes->leave();
  return {};
}

}  // namespace js
