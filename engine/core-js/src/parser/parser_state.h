#pragma once
// The state all parser parts share (the token lists of one source text, the
// cursor and the generator flag) and the parser's internal operations.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/hash.h"
#include "base/result.h"
#include "js/ast.h"
#include "js/parser.h"
#include "js/token.h"
#include "parser/lexed_tokens.h"

namespace js {

// What the code being read may hold, for the early errors that depend on
// where a statement or expression stands (ECMA-262 §15.1.1, §14.8.1, §14.9.1,
// §13.3.12.1, §15.7.1): set afresh for each function body and restored after.
struct CodeContext {
  bool in_function = false;     // return
  bool new_target = false;      // new.target (an arrow sees its outer function's)
  bool super_property = false;  // super.x and super[x]: methods, accessors, class members
  bool super_call = false;      // super(): a derived class's constructor
  bool in_async = false;        // await is an operator, not a name
  bool strict = false;
  bool module_code = false;     // a module's code: await is reserved in all of it, import.meta is read
  bool static_block = false;    // a class static block's own code: await is reserved, no operator
  bool unique_params = false;   // arrows and methods: no parameter name twice
  bool in_params = false;       // the parameter list is being read
  // An arrow's parameters inside a generator or an async function, where
  // yield or await stays reserved (ECMA-262 §15.3: ArrowParameters[?Yield, ?Await]).
  bool params_in_generator = false, params_in_async = false;
  bool no_arguments = false;    // a class field's initializer: no arguments (an arrow inside sees its outer one's)
  bool simple_params = true;    // plain names only: no default, pattern or rest
  std::vector<std::string> param_names;
  int loops = 0;                // loops being read, which continue may go on with
  int breakables = 0;           // loops and switches, which a bare break may leave
  // The labels around, innermost last, and whether each labels a loop.
  std::vector<std::pair<std::string, bool>> labels;
};

// The names one scope declares, for the early errors of names declared twice
// (ECMA-262 §14.2.1, §15.2.1, §16.1.1): a function's or the script's top
// level, a block, a switch's cases, a for head, a catch clause.
struct DeclaredNames {
  using Names = std::unordered_set<std::string, base::RandomHash, base::StringEq>;
  Names lexical;    // let, const, class (and functions in blocks)
  Names consts;     // the const ones among them
  Names functions;  // functions declared in a block, which sloppy code may repeat
  Names vars;       // var names declared here or in blocks inside
  Names params;     // a function's parameters, a catch clause's plain parameter
  bool top_level = false;              // a function's or the script's: its functions count as vars
  bool catch_clause = false;           // its body is the clause's own scope
};

struct Parser {
  BlockList<Lexeme> tokens;
  LineRuns line_runs;
  std::unique_ptr<LexemeStore> store;
  bool stray_character = false;  // the lexer skipped a character that starts no token, or ended in a comment
  bool html_like_comment = false;  // the lexer skipped an HTML-like comment
  size_t pos = 0;
  bool in_generator = false;
  // Hidden names made so far by lowerings that need names unique in the unit.
  size_t hidden_names = 0;
  // Set while a parameter's default value is read (not inside a function
  // it holds): a direct eval there runs in the parameters' scope.
  bool in_param_default = false;
  // Depth budget in use: kNestingUnit per nesting level being read, one per
  // chain step of the tree being built (bounded by kMaxNesting levels).
  int depth = 0;
  CodeContext code;
  // With statements being read, functions inside them included: a name there
  // may be an object's property, so its binding is not known from the text.
  int with_depth = 0;
  // A script's own code (not eval code), whose outermost scope is the global one.
  bool global_code = false;
  // The scopes being read, innermost last.
  std::vector<DeclaredNames> scopes;
  // Set when a function's or catch clause's scope has been opened and its
  // body's "{" is the next block read: that block is that scope's, not one of
  // its own (and a function's body starts with its directive prologue).
  bool block_shares_scope = false;

  // Token indices from which tokens must stay readable (the starts of named
  // function expressions, whose bodies are scanned for the name afterwards).
  std::vector<size_t> pins;
  mutable size_t line_hint = 0;  // the line run of the last `line` answer
  // The token index just past the last arrow function or yield expression
  // read: such an AssignmentExpression is no operand, so no operator may
  // follow it unless it is parenthesised.
  size_t assignment_end = SIZE_MAX;
  // The token index just past the last private name read before `in`
  // (`#x in o`), which is only a relational expression's left side.
  size_t private_in_end = SIZE_MAX;
  // The token index just past the last member chain read that holds a `?.`:
  // no assignment or update may take it (ECMA-262 §13.15.1).
  size_t optional_chain_end = SIZE_MAX;
  // The "=" of each shorthand with an initializer (`{ a = 1 }`) read in an
  // object literal and not yet taken into an assignment pattern: one left at
  // the end is an early error (ECMA-262 §13.2.5.1, CoverInitializedName).
  std::vector<size_t> cover_initializers;

  // The private names (`#x`) used in each class body being read, innermost
  // last, after those used outside every class: each must be declared by a
  // class around its use (ECMA-262 §15.7.1 AllPrivateIdentifiersValid).
  std::vector<std::vector<std::string>> private_uses = std::vector<std::vector<std::string>>(1);

  // A module's export names, and the local names its `export { a as b }`
  // lists name, which its top level must declare (ECMA-262 §16.2.1.1).
  std::vector<std::string> export_names, exported_locals;

  // The items of the statement and argument lists being read, innermost
  // last (see ListBuilder).
  std::vector<Stmt> stmt_stack;
  std::vector<Expr> expr_stack;

  // The text the tokens were lexed from, and the copy of it that the
  // functions written in it share for their source text (made for the first).
  std::string_view source;
  std::shared_ptr<const std::string> shared_source;
  // Byte offsets where the source's lines begin, found on the first ask (see
  // place_of_token), and the last place answered, which the next ask, mostly
  // further on the same line, counts on from.
  mutable std::vector<uint32_t> line_starts;
  mutable uint32_t last_place_offset = 0, last_place_line = 0, last_place_column = 0;

  explicit Parser(LexedTokens lexed, int depth = 0);
  // Frees the tokens well behind the cursor that no pin holds: the parse never
  // goes back further than a few tokens, save to a pin.
  void release_passed_tokens();
  const Lexeme& current() const { return at(pos); }
  [[gnu::always_inline]] const Lexeme& at(size_t i) const { return i < tokens.size() ? tokens[i] : eof_lexeme(); }
  static const Lexeme& eof_lexeme();
  size_t token_count() const { return tokens.size(); }
  // For an opening one-character bracket, the index of the token that closes
  // it (counting only brackets of its own kind); else -1.
  int32_t partner(size_t i) const {
    const Lexeme& t = at(i);
    return t.is_bracket() ? t.partner : -1;
  }
  bool newline_before(size_t i) const { return at(i).newline_before(); }
  // Line of token `i`, from 1.
  uint32_t line(size_t i) const;
};

// The line and column where token `i` starts, none (zeros) when its
// offset is unknown.
SourcePlace place_of_token(const Parser& p, size_t i);

// Byte offsets in `p.source` where token `i` starts and where it ends, when
// its record knows them (see Lexeme::size).
std::optional<uint32_t> token_start(const Parser& p, size_t i);
std::optional<uint32_t> token_end(const Parser& p, size_t i);
// The source text from offset `begin` to `end`, none when either is unknown.
SourceSpan source_span(Parser& p, std::optional<uint32_t> begin, std::optional<uint32_t> end);
// Gives the function `fn` (a Function or Generator expression) that text.
void set_source_span(Expr& fn, SourceSpan span);

// Keeps tokens from the cursor on readable for as long as it lives.
class TokenPin {
 public:
  explicit TokenPin(Parser& p) : p_(p) { p_.pins.push_back(p_.pos); }
  ~TokenPin() { p_.pins.pop_back(); }
  TokenPin(const TokenPin&) = delete;
  TokenPin& operator=(const TokenPin&) = delete;

 private:
  Parser& p_;
};

// Gathers one list's items on a stack that the parser's lists share, so that
// the list itself is allocated once, at its final size; lists read inside it
// take and give back the stack above its items.
template <class T>
class ListBuilder {
 public:
  explicit ListBuilder(std::vector<T>& stack) : stack_(stack), base_(stack.size()) {}
  ~ListBuilder() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end()); }
  ListBuilder(const ListBuilder&) = delete;
  ListBuilder& operator=(const ListBuilder&) = delete;

  void push_back(T item) { stack_.push_back(std::move(item)); }
  std::vector<T> take() {
    auto from = stack_.begin() + static_cast<std::ptrdiff_t>(base_);
    std::vector<T> out(std::make_move_iterator(from), std::make_move_iterator(stack_.end()));
    stack_.erase(from, stack_.end());
    return out;
  }

 private:
  std::vector<T>& stack_;
  size_t base_;
};

// Counts one level of nesting for as long as it lives; `ok()` is false past the bound.
class NestingGuard {
 public:
  explicit NestingGuard(Parser& p, int levels = 1) : p_(p), levels_(levels * kNestingUnit) { p_.depth += levels_; }
  ~NestingGuard() { p_.depth -= levels_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool ok() const;

 private:
  Parser& p_;
  int levels_;
};
inline constexpr std::string_view kNestingTooDeep = "nesting too deep";
// Takes `units` of the depth budget for a chain step; false when it runs out.
inline bool take_chain_depth(Parser& p, int units = 1) {
  p.depth += units;
  return p.depth <= kMaxNesting * kNestingUnit;
}

template <class T> using Res = base::Result<T>;
using Stmts = std::vector<Stmt>;
using Exprs = std::vector<Expr>;

// ---- cursor (parser entry) ----
// Inline: the parser asks these of nearly every token, with literal texts.
inline Lexeme next_token(Parser& p) {
  Lexeme t = p.current();
  ++p.pos;
  return t;
}
inline void skip_token(Parser& p) { ++p.pos; }
inline bool eat_punct(Parser& p, PunctName punct) {
  if (!p.current().is_punct(punct)) return false;
  ++p.pos;
  return true;
}
Res<std::string> expect_ident(Parser& p);
bool is_brace_pattern_assign(const Parser& p, size_t index);
bool is_pattern_in_of(const Parser& p);
inline bool at_keyword(const Parser& p, std::string_view text) { return p.current().is_keyword(text); }
Res<void> expect_punct(Parser& p, PunctName punct);
std::string error_context(const Parser& p, size_t at);
// The position in decimal, as hidden temporaries are named.
std::string pos_text(const Parser& p);

// ---- where code stands: functions, labels, declared names (code_context.cpp) ----
// What kind of code a function context reads (the early errors differ).
enum class CodeKind { Plain, Arrow, Method, Constructor, DerivedConstructor, StaticBlock };
// Reads a function (its parameters and body) in a context of its own, with its
// own top-level scope; restores the outer one when it ends.
class FunctionContext {
 public:
  FunctionContext(Parser& p, CodeKind kind, bool is_async, bool is_generator);
  ~FunctionContext();
  FunctionContext(const FunctionContext&) = delete;
  FunctionContext& operator=(const FunctionContext&) = delete;

 private:
  Parser& p_;
  CodeContext saved_code_;
  bool saved_generator_;
  bool saved_shares_;
};
// A block's, a switch's, a for head's or a catch clause's scope while it lives.
class BlockScope {
 public:
  explicit BlockScope(Parser& p, bool catch_clause = false);
  ~BlockScope();
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;

 private:
  Parser& p_;
};
// The literals whose text the language refuses wherever they stand
// (an unterminated string or template, a misplaced "_", a bad escape).
Res<void> check_token_text(const Parser& p);
// Opens the script's top-level scope and reads its directive prologue.
void begin_script(Parser& p);
// A name bound by a declaration of `kind` ("var", "let", "const", "class",
// "function", "async or generator function", "catch"; a parameter when the
// parameter list is being read):
// refused when the name may not be bound there or is already declared in a
// way the new one conflicts with.
Res<void> declare_name(Parser& p, std::string_view kind, const std::string& name);
// The ReservedWords of ECMA-262 §12.7.2 (not the contextual ones).
bool is_reserved_word(std::string_view w);
// A word read as a name: one spelled with escapes may not spell a reserved
// word, nor a word reserved where the code stands.
Res<void> check_name_token(const Parser& p, const Lexeme& t);
// A word read as an identifier reference: not one reserved where the code
// stands (yield in generators, await in async code and modules, the strict
// mode words, enum), nor one spelled with escapes as a reserved word.
Res<void> check_reference_name(const Parser& p, const Lexeme& t);
// A name the code binds or assigns: eval and arguments not in strict code,
// nor the words reserved where the code stands.
Res<void> check_binding_name(const Parser& p, std::string_view name);
// At a function body's start: its directive prologue (strictness), then the
// rules its parameters must keep given that strictness.
Res<void> begin_function_body(Parser& p);
// The checks on the parameters when the body has no prologue (an arrow's expression).
Res<void> check_params(Parser& p, bool body_made_strict);
// A statement in a place that takes only a statement (an if's, a loop's or a
// label's body): no lexical or class declaration, no function save as sloppy
// code allows in an if or under a label (`under_label`: a label's body, where
// a labelled function may stand too).
Res<void> check_substatement(const Parser& p, bool function_allowed, bool under_label = false);
// The operand of ++ or -- and the target of an assignment: a name that may
// be assigned where the code stands, a member or an index (a call only in
// sloppy code, where it throws when it runs) (ECMA-262 §13.15.1, §13.4.1).
Res<void> check_simple_target(const Parser& p, const Expr& target);
// Whether `name`, read where the parse stands, is a const binding declared
// before it in a scope around (none when a with statement may stand between).
bool names_constant(const Parser& p, std::string_view name);
// Whether `name` read where the parse stands is one of the global object's
// read-only properties undefined, NaN and Infinity (ECMA-262 §19.1): no
// scope around binds it but the global one, whose var declarations do not.
bool names_read_only_global(const Parser& p, std::string_view name);
// An assignment of `value` that may not store: the value is worked out, then
// an `error` (TypeError, ReferenceError) with `message` thrown (ECMA-262
// §9.1.1.1.5 step 4, §10.1.9.2).
Expr refused_assignment(Expr value, std::string error, std::string message);
// A write of `value` to such a global: sloppy code's does nothing (the value
// is still worked out), strict code's throws a TypeError.
Expr read_only_global_write(const Parser& p, const std::string& name, Expr value);
// Whether the labels after the cursor (`a: b: ...`) end at a loop.
bool label_names_loop(const Parser& p);
// A jump statement's target: a label around it, or a loop or switch.
Res<void> check_jump(const Parser& p, bool is_break, const std::optional<std::string>& label);

// ---- tree rewrites ----
Expr path_expr(std::string_view path);
// `super` property accesses read and written through `home`, the object
// whose prototype a method's `super` names.
void rewrite_super_expr(Expr& e, const Expr& home);
void rewrite_super_stmt(Stmt& s, const Expr& home);
bool stmts_use_super(const Stmts& list);
bool object_has_super_method(const std::vector<std::pair<PropKey, Expr>>& entries);
Expr ctor_chain_expr();
Stmt ctor_chain_push(Expr e);
// A computed accessor name under its "__get_" or "__set_" prefix.
Expr accessor_key_call(const std::string& prefix, Expr key);
bool function_refers_to_name(const Expr& fn, std::string_view name, const Parser& p, size_t start, size_t end);
std::string default_class_name();

// ---- expressions ----
// The binding power the operand of a unary operator is read at (a `**` after
// it is an early error, ECMA-262 §13.6), and that of ++ and -- (a `**` after
// it applies to the update expression).
inline constexpr uint8_t kUnaryOperand = 23, kUpdateOperand = 24;
// The callee import(...) is read as, a call no assignment may target.
inline constexpr std::string_view kDynamicImport = "__dynamic_import__";
Res<Expr> parse_expression(Parser& p);
Res<Expr> parse_binary_expr(Parser& p, uint8_t min_bp);
Res<Expr> parse_unary_expr(Parser& p);
bool is_arrow_after_paren(const Parser& p, size_t start);
Res<Expr> parse_postfix_chain(Parser& p, Expr e);
Res<Expr> parse_new_callee(Parser& p);
Res<Exprs> parse_arguments(Parser& p);
Res<Expr> parse_object_literal(Parser& p);
Res<Expr> parse_template_literal(Parser& p, const Lexeme& tpl);
Res<Expr> parse_tagged_template(Parser& p, Expr tag, const Lexeme& tpl);
// Parses one expression from a template substitution's own source text.
Res<Expr> parse_substitution(Parser& outer, const std::string& source);
// Shortest decimal text of a number key, without exponent.
std::string number_key_text(double v);

// ---- classes ----
// A static block, or a static field made into one: a function run with the
// class as this once the class is defined.
struct StaticEntry {
  std::string key;
  Expr value;
};
struct ClassParts {
  std::vector<std::string> ctor_params;
  uint32_t ctor_expected_args = UINT32_MAX;  // as Params's
  Stmts ctor_body;
  // The class's name inside its body, the binding its lowering defines.
  std::string binding;
  // The hidden binding of the class that its constructor and methods read
  // (for their parent and home object); its definition declares it.
  std::string home_binding;
  // The methods and accessors of the prototype and of the constructor, as
  // object-literal entries that name their functions.
  std::vector<std::pair<PropKey, Expr>> methods, static_methods;
  // Static fields and blocks, in order: they run once the methods are
  // defined and the computed field names evaluated (`field_keys`).
  std::vector<StaticEntry> statics;
  Stmts field_keys;
  std::optional<std::string> name;
  std::optional<Expr> heritage;
  SourceSpan source;  // the class as written, which its constructor shows
};
inline constexpr std::string_view kStaticBlock = "__static_block__";
// `unnamed`: the binding of a class written without a name (a fresh hidden
// one when empty).
Res<ClassParts> parse_class(Parser& p, std::string_view unnamed = {});
Expr lower_class_expression(Parser& p, ClassParts parts);
// `C.prototype` inheriting from the parent class's prototype object
// (`extends null` leaves it without one).
Stmt parent_prototype_link(const std::string& name);
// The statements that give class `name` a static member (a static block is
// called with the class as its this).
void push_static_member(Stmts& out, const std::string& name, StaticEntry entry);
// The statements after a class's constructor: its heritage, its members and its static elements.
void push_class_definition(Stmts& out, ClassParts& parts);
// Private names as the class declares them ("#x"), the keys they stand for
// and whether each is a field of the instances (which `this` may read
// through the member caches, ahead of the full check).
struct PrivateName {
  std::string key;
  bool instance_field = false;
};
using PrivateKeys = std::unordered_map<std::string, PrivateName>;
void rename_private_names(Expr& e, const PrivateKeys& keys);
// A use of private name `name` ("#x") where the parse stands.
inline void note_private_use(Parser& p, std::string name) { p.private_uses.back().push_back(std::move(name)); }
// The error of the private names used outside every class, if any.
Res<void> check_private_uses_outside_classes(const Parser& p);
void rename_private_names(Stmt& s, const PrivateKeys& keys);
// The key of private name `name` ("#x") of the class parsed at `p`: an engine
// key no listing shows and no script key can equal.
std::string private_key_text(std::string_view name, const Parser& p);

// ---- statements and declarations ----
Res<Stmt> parse_statement(Parser& p);
Res<Stmts> parse_block_body(Parser& p);
Res<Stmt> parse_declaration(Parser& p);
struct Params {
  std::vector<std::string> names;
  Stmts prologue;
  // How many names come before the first with a default (all: none has one).
  uint32_t expected_args = UINT32_MAX;
};
Res<Params> parse_params(Parser& p);
// An accessor's parameter count: none for a getter (`expected` 0), one that is
// no rest for a setter (1), any for another method (-1) (ECMA-262 §15.4.1).
Res<void> check_accessor_params(const Params& params, int expected);
// A function's statements: its parameters' prologue, then its body.
Stmts join_prologue(Stmts prologue, Stmts body);
// The same for a generator: when its parameters have work of their own
// (defaults, patterns), a `yield __params_done` follows that work, so that a
// call runs it before the generator object is handed out (ECMA-262 §27.3.3.1,
// FunctionDeclarationInstantiation before the generator starts).
Stmts join_generator_prologue(Stmts prologue, Stmts body);
Res<Stmts> parse_function_body(Parser& p, bool is_generator);
Res<Stmt> parse_function_declaration(Parser& p);
Res<Stmt> parse_class_declaration(Parser& p);

// ---- modules ----
Res<Stmt> parse_import(Parser& p);
Res<Stmt> parse_export(Parser& p);
bool eat_word(Parser& p, std::string_view word);
Res<std::string> parse_module_export_name(Parser& p);
void skip_import_attributes(Parser& p);
std::vector<std::string> declared_names(const Stmt& s);
// A module's export names once each, and each name its export lists give
// declared at its top level.
Res<void> check_module_exports(const Parser& p);

// ---- destructuring ----
Res<Stmts> parse_binding_pattern(Parser& p, const std::string& kind, const std::string& source, bool is_object);
// How many values the array binding pattern at the current "[" takes from its
// iterator (its elements and holes), or IterArr::kAllReads with a rest element.
uint32_t array_pattern_reads(const Parser& p);
// The same for an array literal read as an assignment pattern.
uint32_t array_literal_reads(const expr::Array& pattern);
// `value` stepped as an array pattern's iterator for `reads` values.
Expr iterator_values(Expr value, uint32_t reads);
Res<Stmts> parse_binding_element(Parser& p, const std::string& kind, Expr value);
Expr with_default(Expr value, std::optional<Expr> def);
// An optional "=" and the expression after it, read at `min_bp`.
Res<std::optional<Expr>> parse_initializer(Parser& p, uint8_t min_bp);
Res<void> lower_assign_pattern(Parser& p, const Expr& pattern, const Expr& source, Exprs& out);
// An assignment pattern read from tokens `from` on takes in the shorthand
// initializers read inside it.
void take_cover_initializers(Parser& p, size_t from);
// A rest element that stands last, with no initializer, no trailing comma,
// and in an object pattern a plain reference (ECMA-262 §13.15.5.1).
Res<void> check_rest_elements(const Expr& pattern);
// What a literal inside parentheses, or a rest element before a trailing
// comma, is read as: the same value, but no assignment target.
Expr no_assignment_target(Expr e);
Res<void> lower_assign_target(Parser& p, Expr target, Expr value, Exprs& out);
// An array assignment pattern whose targets are references (`[o.a, o[k]] = v`),
// stepped in the standard's order; its value is `value`.
Res<Expr> ordered_array_assign(Parser& p, const expr::Array& pattern, Expr value);
// Whether the pattern needs that order (a target other than a name).
bool has_reference_targets(const expr::Array& pattern);

// ---- for-in / for-of ----
// The callee a lowered for-of calls to open its iterator (GetIterator).
inline constexpr std::string_view kIterOpen = "__iter_open__";
// The callee a lowered for-of calls for each step: `__iter_step__(IT, V)`
// puts the next value in V and gives whether the iterator is done.
inline constexpr std::string_view kIterStep = "__iter_step__";
// The callee a lowered assignment pattern calls on a computed key, so that
// the key is converted before its target is evaluated (ToPropertyKey).
inline constexpr std::string_view kToKey = "__to_key__";
// `__stmt_value__(() => { statements }, "NAME")`: the statements run in a
// scope of their own, inline, and the value is NAME's binding after them.
inline constexpr std::string_view kStmtValue = "__stmt_value__";
// What a lowered array assignment pattern calls on its open iterator: the
// values left (`__iter_rest__`), IteratorClose after a normal completion
// (`__iter_close__`) and after a throw, which keeps the throw
// (`__iter_close_quiet__`).
inline constexpr std::string_view kIterRest = "__iter_rest__", kIterClose = "__iter_close__",
                                  kIterCloseQuiet = "__iter_close_quiet__";
// The stepping loop inside a lowered for-of, where its label belongs.
Stmt* stepped_loop_of(Stmt& lowered);
Stmt lower_for_in_of(size_t n, std::string kind, std::string name, Expr iterable, bool is_of, bool is_await,
                     Stmt body);
Stmt lower_for_in_of_pattern(size_t n, std::string element, Stmts pattern, Expr iterable, bool is_of,
                             bool is_await, Stmt body);

// ---- small node builders ----
inline Expr ident(std::string name) { return expr::Ident{std::move(name)}; }
inline Expr str(std::string s) { return expr::Str{std::move(s)}; }
inline Expr num(double v) { return expr::Number{v}; }
inline Expr member(Expr object, std::string property) { return expr::Member{std::move(object), std::move(property)}; }
// A member under an engine key the lowerings use (the constructor chain).
inline Expr engine_member(Expr object, std::string property) {
  return expr::Member{std::move(object), std::move(property), true};
}
inline Expr assign_engine_member(Expr object, std::string property, Expr value) {
  expr::AssignMember a{std::move(object), std::move(property), std::move(value)};
  a.engine_key = true;
  return a;
}
inline Expr call(Expr callee, Exprs args) { return expr::Call{std::move(callee), std::move(args)}; }
// A method or accessor body as a function that is no constructor.
inline Expr method_function(Params params, Stmts body, bool is_async) {
  expr::Function method{std::move(params.names), std::move(body), is_async, false};
  method.expected_args = params.expected_args;
  method.is_method = true;
  return method;
}
// A generator function of the parameters and statements.
inline Expr generator_function(Params params, Stmts body, bool is_async) {
  expr::Generator g{std::move(params.names), std::move(body), is_async};
  g.expected_args = params.expected_args;
  return g;
}
inline Expr binary(std::string op, Expr l, Expr r) { return expr::Binary{std::move(op), std::move(l), std::move(r)}; }
inline Stmt expr_stmt(Expr e) { return stmt::ExprStmt{std::move(e)}; }
inline Stmt var_decl(std::string kind, std::string name, std::optional<Expr> init) {
  return stmt::VarDecl{std::move(kind), std::move(name), std::move(init)};
}
Exprs exprs_of(Expr a);
Exprs exprs_of(Expr a, Expr b);
Exprs exprs_of(Expr a, Expr b, Expr c);

}  // namespace js
