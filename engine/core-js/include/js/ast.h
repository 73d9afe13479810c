#pragma once
// The syntax tree of a script: an ordered list of `Stmt`. The tree is small on
// purpose: classes, templates, destructuring, for-in/of, default parameters,
// `this`, `super`, `new.target` and `import.meta` arrive lowered into these
// variants, with hidden temporaries named with two leading underscores.
//
// An `Expr` or `Stmt` is a 16-byte handle: the kind and either the node itself
// (a node of at most eight trivially copyable bytes: numbers, booleans, line
// marks) or the owned node, allocated at its own size rather than the size of
// the largest kind, in blocks shared with the nodes made near it
// (detail::node_alloc). Every handle owns its node; trees deep-copy and compare
// field by field. Copies, comparisons and releases are defined out of line,
// where every node type is complete.
// Releasing a tree never recurses along its depth.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "js/source_span.h"
#include "js/token.h"

namespace js {

struct Regex;

struct Expr;
struct Stmt;

template <class T, class V>
struct is_node_of : std::false_type {};
template <class T, class... Ts>
struct is_node_of<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

// Position of T in a list of node types.
template <class T, class V>
struct node_index;
template <class T, class... Ts>
struct node_index<T, std::variant<Ts...>> {
  static constexpr uint8_t value = [] {
    uint8_t i = 0;
    (void)((std::is_same_v<T, Ts> ? false : (++i, true)) && ...);
    return i;
  }();
};

namespace detail {

// Storage of an allocated node (8-byte aligned), freed with `node_free`.
void* node_alloc(size_t bytes);
void node_free(void* node);

// The common part of `Expr` and `Stmt`: a kind and eight bytes holding the
// node in place or a pointer to it. `Nodes` is a std::variant used only as the
// list of node types, never stored.
template <class Nodes, class Kind>
class NodeHandle {
 public:
  static constexpr uint8_t kAbsent = 0xFF;
  template <class T>
  static constexpr bool kInPlace = std::is_trivially_copyable_v<T> && sizeof(T) <= 8 && alignof(T) <= 8;

  Kind kind() const { return static_cast<Kind>(kind_); }
  template <class T> bool is() const { return kind_ == node_index<T, Nodes>::value; }
  template <class T> T& as() { return *node<T>(); }
  template <class T> const T& as() const { return *const_cast<NodeHandle*>(this)->template node<T>(); }
  template <class T> T* get_if() { return is<T>() ? node<T>() : nullptr; }
  template <class T> const T* get_if() const { return is<T>() ? const_cast<NodeHandle*>(this)->template node<T>() : nullptr; }
  // False only for a moved-from handle or an empty `Box`.
  bool present() const { return kind_ != kAbsent; }
  // The address of an allocated node (nullptr for one held in place).
  void* allocated() const {
    if (!present() || in_place_) return nullptr;
    void* p;
    std::memcpy(&p, raw_, sizeof p);
    return p;
  }

  // For the tree's own copy and release code.
  uint8_t raw_kind() const { return kind_; }
  bool in_place() const { return in_place_; }
  void copy_in_place(const NodeHandle& o) {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    kind_ = o.kind_;
    in_place_ = true;
  }
  void set_allocated(uint8_t kind, void* p) {
    kind_ = kind;
    in_place_ = false;
    std::memcpy(raw_, &p, sizeof p);
  }

 protected:
  NodeHandle() = default;
  template <class T>
  void emplace(T&& n) {
    using N = std::decay_t<T>;
    kind_ = node_index<N, Nodes>::value;
    if constexpr (kInPlace<N>) {
      in_place_ = true;
      new (raw_) N(std::forward<T>(n));
    } else {
      static_assert(alignof(N) <= 8);
      void* at = node_alloc(sizeof(N));
      N* p;
      try {
        p = new (at) N(std::forward<T>(n));
      } catch (...) {
        node_free(at);
        throw;
      }
      in_place_ = false;
      std::memcpy(raw_, &p, sizeof p);
    }
  }
  // Takes `o`'s node, leaving `o` absent.
  void take(NodeHandle& o) noexcept {
    std::memcpy(raw_, o.raw_, sizeof raw_);
    kind_ = o.kind_;
    in_place_ = o.in_place_;
    o.kind_ = kAbsent;
  }
  void swap_with(NodeHandle& o) noexcept {
    NodeHandle t;
    t.take(o);
    o.take(*this);
    take(t);
  }
 private:
  template <class T>
  T* node() {
    if constexpr (kInPlace<T>) {
      return std::launder(reinterpret_cast<T*>(raw_));
    } else {
      void* p;
      std::memcpy(&p, raw_, sizeof p);
      return static_cast<T*>(p);
    }
  }

  alignas(8) unsigned char raw_[8] = {};
  uint8_t kind_ = kAbsent;
  bool in_place_ = true;
};

}  // namespace detail

// One owned child node (possibly absent where a field is optional): copies are
// deep, equality compares the nodes. The handle is held in the box itself.
template <class T>
class Box {
 public:
  Box() { new (raw_) T(T::absent()); }
  template <class U>
    requires(std::is_same_v<std::decay_t<U>, T> || is_node_of<std::decay_t<U>, typename T::Node>::value)
  Box(U&& value) {  // NOLINT: implicit by design
    new (raw_) T(std::forward<U>(value));
  }
  Box(const Box& o) { new (raw_) T(o.ref()); }
  Box(Box&& o) noexcept { new (raw_) T(std::move(o.ref())); }
  Box& operator=(const Box& o) {
    if (this != &o) ref() = o.ref();
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    ref() = std::move(o.ref());
    return *this;
  }
  ~Box() { ref().~T(); }

  explicit operator bool() const { return ref().present(); }
  T& operator*() const { return ref(); }
  T* operator->() const { return &ref(); }
  T* get() const { return ref().present() ? &ref() : nullptr; }
  friend bool operator==(const Box& a, const Box& b) {
    if (!a || !b) return !a && !b;
    return a.ref() == b.ref();
  }

 private:
  T& ref() const { return *std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(raw_))); }
  alignas(8) unsigned char raw_[16];
};

// ---- expression variants, in numbering order ----
namespace expr {
struct Number { double value = 0; bool operator==(const Number&) const = default; };
// Stored at 8-byte alignment: a 16-aligned member would pad every expression
// node of a tree to the next 16 bytes.
typedef i128 i128_field __attribute__((aligned(8)));
struct BigIntLit { i128_field value = 0; bool operator==(const BigIntLit&) const = default; };
struct Seq { std::vector<Expr> items; bool operator==(const Seq&) const; };
// The pattern as the parse compiled it (checking it is an early error), kept
// for the code that pushes it.
struct RegexLit {
  std::string pattern, flags;
  std::shared_ptr<const Regex> compiled;
  bool operator==(const RegexLit& o) const { return pattern == o.pattern && flags == o.flags; }
};
struct Str { std::string value; bool operator==(const Str&) const = default; };
struct Bool { bool value = false; bool operator==(const Bool&) const = default; };
struct Null { bool operator==(const Null&) const = default; };
struct Undefined { bool operator==(const Undefined&) const = default; };
struct Ident { std::string name; bool operator==(const Ident&) const = default; };
// The operator text of a template literal's substitution: ToString of the value.
inline constexpr std::string_view kTemplateSubstitution = "${}";
struct Unary { std::string op; Box<Expr> expr; bool operator==(const Unary&) const; };
struct Binary { std::string op; Box<Expr> left, right; bool operator==(const Binary&) const; };
struct Logical { std::string op; Box<Expr> left, right; bool operator==(const Logical&) const; };
struct Assign { std::string name; Box<Expr> value; bool operator==(const Assign&) const; };
// `is_default`: the `v === undefined ? d : v` a destructuring default or a
// defaulted target lowers to; its default takes the bound name (ECMA-262
// SetFunctionName of a defaulted binding).
struct Conditional { Box<Expr> test, cons, alt; bool is_default = false; bool operator==(const Conditional&) const; };
// `param_eval`: a direct eval written in a parameter's default value, whose
// var declarations may not take the parameters' names (ECMA-262 §19.2.1.3).
// `place`: where the call stands in its source, for the stack an error
// records.
struct Call {
  Box<Expr> callee; std::vector<Expr> args; bool param_eval = false;
  SourcePlace place;
  bool operator==(const Call&) const;
};
// `reads`: how many values the pattern takes (kAllReads: all, for a rest
// element); the iterator is closed after that many.
struct IterArr {
  static constexpr uint32_t kAllReads = ~uint32_t{0};
  Box<Expr> value; uint32_t reads = kAllReads;
  bool operator==(const IterArr&) const;
};
// `engine_key`: a key the front end's lowerings made (accessor keys, the
// constructor chain), stored as an engine key rather than as a script key.
// `place`: where the property's name stands, for the stack of an error its
// read throws.
struct Member {
  Box<Expr> object; std::string property; bool engine_key = false; SourcePlace place;
  bool operator==(const Member&) const;
};
struct Index { Box<Expr> object, index; bool operator==(const Index&) const; };
// `form`: a store made from o.p op= v (`Compound`: the value is `Binary`(op,
// target, v)) or from o.p ||= v, &&=, ??= (`Logical`: the store is the right
// of `Logical`(op, target, store)). The tree repeats the target in its read;
// the object and key are evaluated once, for the read and the write
// (ECMA-262 §13.15.2).
enum class StoreForm : uint8_t { Plain, Compound, Logical };
struct AssignMember {
  Box<Expr> object; std::string property; Box<Expr> value; bool engine_key = false;
  StoreForm form = StoreForm::Plain;
  bool operator==(const AssignMember&) const;
};
struct AssignIndex {
  Box<Expr> object, index, value; bool engine_key = false; StoreForm form = StoreForm::Plain;
  bool operator==(const AssignIndex&) const;
};
struct Array { std::vector<Expr> items; bool operator==(const Array&) const; };
}  // namespace expr

// Key of an object-literal entry.
struct PropKey {
  struct Static { std::string text; bool operator==(const Static&) const = default; };
  struct Computed { Box<Expr> key; bool operator==(const Computed&) const; };
  struct Spread { bool operator==(const Spread&) const = default; };
  std::variant<Static, Computed, Spread> key;
  bool engine_key = false;  // an accessor key made by the front end
  bool operator==(const PropKey&) const;
};

namespace expr {
struct Object {
  std::vector<std::pair<PropKey, Expr>> entries;
  bool operator==(const Object&) const;
};
// `own_name`: the name of a named function expression that its body does
// not read (one that does is lowered to a wrapper binding it); its function
// keeps that name wherever it is bound (ECMA-262 §15.2.5).
struct Function {
  std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false, is_arrow = false;
  std::shared_ptr<const std::string> own_name;
  SourceSpan source;
  // A method or accessor of an object literal or class: not a constructor,
  // so it has no "prototype" (ECMA-262 §15.4.4 DefineMethod).
  bool is_method = false;
  // The parameters before the first one with a default (every one: none has
  // one); the function's "length" counts no more (ECMA-262 §15.1.5).
  uint32_t expected_args = UINT32_MAX;
  bool operator==(const Function&) const;
};
struct Generator {
  std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false;
  std::shared_ptr<const std::string> own_name;
  SourceSpan source;
  uint32_t expected_args = UINT32_MAX;  // as Function's
  bool operator==(const Generator&) const;
};
struct Yield { Box<Expr> arg; bool delegate = false; bool operator==(const Yield&) const; };  // arg optional
// The operand of the yield the front end puts after a generator's parameter
// work (see join_generator_prologue).
inline constexpr std::string_view kParamsDoneName = "__params_done";
// The hidden binding an unnamed class expression's lowering defines its
// class under, followed by a decimal position: the lowering is a call of a
// function whose first statement declares it. A name the expression is
// bound to is given to the class when it is made (ECMA-262 §15.7.15
// NamedEvaluation), through "__class_name".
inline constexpr std::string_view kAnonymousClassPrefix = "__clsx";
struct New { Box<Expr> callee; std::vector<Expr> args; SourcePlace place; bool operator==(const New&) const; };
struct Await { Box<Expr> value; bool operator==(const Await&) const; };
struct Update {
  std::string op; bool prefix = false; Box<Expr> target;
  bool operator==(const Update&) const;
};
struct Spread { Box<Expr> value; bool operator==(const Spread&) const; };
struct OptionalMember {
  Box<Expr> object; std::string property;
  bool operator==(const OptionalMember&) const;
};
struct OptionalIndex { Box<Expr> object, index; bool operator==(const OptionalIndex&) const; };
struct OptionalCall {
  Box<Expr> callee; std::vector<Expr> args;
  bool operator==(const OptionalCall&) const;
};
}  // namespace expr

enum class ExprKind : uint8_t {
  Number, BigIntLit, Seq, RegexLit, Str, Bool, Null, Undefined, Ident, Unary, Binary, Logical, Assign,
  Conditional, Call, IterArr, Member, Index, AssignMember, AssignIndex, Array, Object, Function, Generator,
  Yield, New, Await, Update, Spread, OptionalMember, OptionalIndex, OptionalCall
};

struct Expr : detail::NodeHandle<std::variant<expr::Number, expr::BigIntLit, expr::Seq, expr::RegexLit, expr::Str,
                                                expr::Bool, expr::Null, expr::Undefined, expr::Ident, expr::Unary,
                                                expr::Binary, expr::Logical, expr::Assign, expr::Conditional,
                                                expr::Call, expr::IterArr, expr::Member, expr::Index,
                                                expr::AssignMember, expr::AssignIndex, expr::Array, expr::Object,
                                                expr::Function, expr::Generator, expr::Yield, expr::New,
                                                expr::Await, expr::Update, expr::Spread, expr::OptionalMember,
                                                expr::OptionalIndex, expr::OptionalCall>,
                                   ExprKind> {
  using Node = std::variant<expr::Number, expr::BigIntLit, expr::Seq, expr::RegexLit, expr::Str, expr::Bool,
                            expr::Null, expr::Undefined, expr::Ident, expr::Unary, expr::Binary, expr::Logical,
                            expr::Assign, expr::Conditional, expr::Call, expr::IterArr, expr::Member, expr::Index,
                            expr::AssignMember, expr::AssignIndex, expr::Array, expr::Object, expr::Function,
                            expr::Generator, expr::Yield, expr::New, expr::Await, expr::Update, expr::Spread,
                            expr::OptionalMember, expr::OptionalIndex, expr::OptionalCall>;

  Expr() { emplace(expr::Undefined{}); }
  template <class T>
    requires(is_node_of<std::decay_t<T>, Node>::value)
  Expr(T&& n) {  // NOLINT: implicit by design
    emplace(std::forward<T>(n));
  }
  // Deep copies are defined once, out of line: inline they would instantiate
  // the copy of every node type in each file that handles an `Expr`.
  Expr(const Expr&);
  Expr(Expr&& o) noexcept { take(o); }
  Expr& operator=(const Expr&);
  Expr& operator=(Expr&& o) noexcept {
    Expr old(std::move(o));
    swap_with(old);
    return *this;
  }
  ~Expr();

  // A handle without a node, as a moved-from one is.
  static Expr absent() { return Expr(Absent{}); }
  bool operator==(const Expr& o) const;

 private:
  struct Absent {};
  explicit Expr(Absent) {}
};
static_assert(sizeof(Expr) == 16);

struct ImportSpec {
  std::string local;
  std::optional<std::string> imported;  // absent for a namespace import
  bool operator==(const ImportSpec&) const = default;
};

// ---- statement variants, in numbering order ----
namespace stmt {
struct Labeled { std::string label; Box<Stmt> body; bool operator==(const Labeled&) const; };
struct VarDecl {
  std::string kind, name; std::optional<Expr> init;
  bool operator==(const VarDecl&) const;
};
struct VarSeq { std::vector<Stmt> items; bool operator==(const VarSeq&) const; };
struct ExprStmt { Expr expr; bool operator==(const ExprStmt&) const; };
struct Block { std::vector<Stmt> body; bool operator==(const Block&) const; };
struct If { Expr test; Box<Stmt> cons, alt; bool operator==(const If&) const; };  // alt optional
struct While { Expr test; Box<Stmt> body; bool operator==(const While&) const; };
struct DoWhile { Box<Stmt> body; Expr test; bool operator==(const DoWhile&) const; };
// Each part boxed (all but the body optional): inline expressions would make
// this the largest statement and so the size of every statement.
struct For {
  Box<Stmt> init; Box<Expr> test, update; Box<Stmt> body;
  bool operator==(const For&) const;
};
struct FunctionDecl {
  std::string name; std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false;
  SourceSpan source;
  uint32_t expected_args = UINT32_MAX;  // as expr::Function's
  bool operator==(const FunctionDecl&) const;
};
struct GeneratorDecl {
  std::string name; std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false;
  SourceSpan source;
  uint32_t expected_args = UINT32_MAX;  // as expr::Function's
  bool operator==(const GeneratorDecl&) const;
};
struct Import {
  std::vector<ImportSpec> specs; std::string source;
  bool operator==(const Import&) const = default;
};
struct Export {
  Box<Stmt> decl; std::vector<std::pair<std::string, std::string>> names;  // (exported, local)
  bool operator==(const Export&) const;
};
struct ExportAll { std::string source; bool operator==(const ExportAll&) const = default; };
struct SwitchClause {
  std::optional<Expr> test; std::vector<Stmt> body;  // absent test: default
  bool operator==(const SwitchClause&) const;
};
struct Switch { Expr disc; std::vector<SwitchClause> clauses; bool operator==(const Switch&) const; };
struct Return { std::optional<Expr> value; bool operator==(const Return&) const; };
struct Break { std::optional<std::string> label; bool operator==(const Break&) const = default; };
struct Continue { std::optional<std::string> label; bool operator==(const Continue&) const = default; };
struct Throw { Expr value; SourcePlace place; bool operator==(const Throw&) const; };
struct With { Expr object; Box<Stmt> body; bool operator==(const With&) const; };
struct Try {
  std::vector<Stmt> block; std::optional<std::string> catch_param;
  std::optional<std::vector<Stmt>> catch_block, finally_block;
  bool operator==(const Try&) const;
};
struct Debugger { bool operator==(const Debugger&) const = default; };
struct Line { uint32_t line = 0; uint32_t column = 0; bool operator==(const Line&) const = default; };
struct Empty { bool operator==(const Empty&) const = default; };
}  // namespace stmt

enum class StmtKind : uint8_t {
  Labeled, VarDecl, VarSeq, ExprStmt, Block, If, While, DoWhile, For, FunctionDecl, GeneratorDecl, Import,
  Export, ExportAll, Switch, Return, Break, Continue, Throw, With, Try, Debugger, Line, Empty
};

struct Stmt : detail::NodeHandle<std::variant<stmt::Labeled, stmt::VarDecl, stmt::VarSeq, stmt::ExprStmt, stmt::Block,
                                                stmt::If, stmt::While, stmt::DoWhile, stmt::For, stmt::FunctionDecl,
                                                stmt::GeneratorDecl, stmt::Import, stmt::Export, stmt::ExportAll,
                                                stmt::Switch, stmt::Return, stmt::Break, stmt::Continue, stmt::Throw,
                                                stmt::With, stmt::Try, stmt::Debugger, stmt::Line, stmt::Empty>,
                                   StmtKind> {
  using Node = std::variant<stmt::Labeled, stmt::VarDecl, stmt::VarSeq, stmt::ExprStmt, stmt::Block, stmt::If,
                            stmt::While, stmt::DoWhile, stmt::For, stmt::FunctionDecl, stmt::GeneratorDecl,
                            stmt::Import, stmt::Export, stmt::ExportAll, stmt::Switch, stmt::Return, stmt::Break,
                            stmt::Continue, stmt::Throw, stmt::With, stmt::Try, stmt::Debugger, stmt::Line,
                            stmt::Empty>;

  Stmt() { emplace(stmt::Empty{}); }
  template <class T>
    requires(is_node_of<std::decay_t<T>, Node>::value)
  Stmt(T&& n) {  // NOLINT: implicit by design
    emplace(std::forward<T>(n));
  }
  Stmt(const Stmt&);  // out of line, as for `Expr`
  Stmt(Stmt&& o) noexcept { take(o); }
  Stmt& operator=(const Stmt&);
  Stmt& operator=(Stmt&& o) noexcept {
    Stmt old(std::move(o));
    swap_with(old);
    return *this;
  }
  ~Stmt();

  static Stmt absent() { return Stmt(Absent{}); }
  bool operator==(const Stmt& o) const;

 private:
  struct Absent {};
  explicit Stmt(Absent) {}
};
static_assert(sizeof(Stmt) == 16);

// Readable indented form of a statement list, one node per line (for debugging).
std::string dump_ast(const std::vector<Stmt>& program);

}  // namespace js
