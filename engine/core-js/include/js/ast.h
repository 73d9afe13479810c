#pragma once
// The syntax tree of a script: an ordered list of `Stmt`. The tree is small on
// purpose: classes, templates, destructuring, for-in/of, default parameters,
// `this`, `super`, `new.target` and `import.meta` arrive lowered into these
// variants, with hidden temporaries named with two leading underscores.
//
// Every node owns its children; trees deep-copy and compare field by field.
// Comparisons of nodes that hold children are defined out of line, where
// `Expr` and `Stmt` are complete.
// Releasing a tree never recurses along its depth.
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "js/token.h"

namespace js {

struct Expr;
struct Stmt;

template <class T, class V>
struct is_node_of : std::false_type {};
template <class T, class... Ts>
struct is_node_of<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

// One owned child node (possibly absent where a field is optional): copies are
// deep, equality compares the pointees.
template <class T>
class Box {
 public:
  Box() = default;
  template <class U>
    requires(std::is_same_v<std::decay_t<U>, T> || is_node_of<std::decay_t<U>, typename T::Node>::value)
  Box(U&& value) : p_(std::make_unique<T>(std::forward<U>(value))) {}  // NOLINT: implicit by design
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() const { return *p_; }
  T* operator->() const { return p_.get(); }
  T* get() const { return p_.get(); }
  friend bool operator==(const Box& a, const Box& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// ---- expression variants, in numbering order ----
namespace expr {
struct Number { double value = 0; bool operator==(const Number&) const = default; };
// Stored at 8-byte alignment: a 16-aligned member would pad every expression
// node of a tree to the next 16 bytes.
typedef i128 i128_field __attribute__((aligned(8)));
struct BigIntLit { i128_field value = 0; bool operator==(const BigIntLit&) const = default; };
struct Seq { std::vector<Expr> items; bool operator==(const Seq&) const; };
struct RegexLit { std::string pattern, flags; bool operator==(const RegexLit&) const = default; };
struct Str { std::string value; bool operator==(const Str&) const = default; };
struct Bool { bool value = false; bool operator==(const Bool&) const = default; };
struct Null { bool operator==(const Null&) const = default; };
struct Undefined { bool operator==(const Undefined&) const = default; };
struct Ident { std::string name; bool operator==(const Ident&) const = default; };
struct Unary { std::string op; Box<Expr> expr; bool operator==(const Unary&) const; };
struct Binary { std::string op; Box<Expr> left, right; bool operator==(const Binary&) const; };
struct Logical { std::string op; Box<Expr> left, right; bool operator==(const Logical&) const; };
struct Assign { std::string name; Box<Expr> value; bool operator==(const Assign&) const; };
struct Conditional { Box<Expr> test, cons, alt; bool operator==(const Conditional&) const; };
struct Call { Box<Expr> callee; std::vector<Expr> args; bool operator==(const Call&) const; };
struct IterArr { Box<Expr> value; bool operator==(const IterArr&) const; };
// `engine_key`: a key the front end's lowerings made (accessor keys, the
// constructor chain), stored as an engine key rather than as a script key.
struct Member { Box<Expr> object; std::string property; bool engine_key = false; bool operator==(const Member&) const; };
struct Index { Box<Expr> object, index; bool operator==(const Index&) const; };
struct AssignMember {
  Box<Expr> object; std::string property; Box<Expr> value; bool engine_key = false;
  bool operator==(const AssignMember&) const;
};
struct AssignIndex { Box<Expr> object, index, value; bool engine_key = false; bool operator==(const AssignIndex&) const; };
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
struct Function {
  std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false, is_arrow = false;
  bool operator==(const Function&) const;
};
struct Generator {
  std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false;
  bool operator==(const Generator&) const;
};
struct Yield { Box<Expr> arg; bool delegate = false; bool operator==(const Yield&) const; };  // arg optional
struct New { Box<Expr> callee; std::vector<Expr> args; bool operator==(const New&) const; };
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

struct Expr {
  using Node = std::variant<expr::Number, expr::BigIntLit, expr::Seq, expr::RegexLit, expr::Str, expr::Bool,
                            expr::Null, expr::Undefined, expr::Ident, expr::Unary, expr::Binary, expr::Logical,
                            expr::Assign, expr::Conditional, expr::Call, expr::IterArr, expr::Member, expr::Index,
                            expr::AssignMember, expr::AssignIndex, expr::Array, expr::Object, expr::Function,
                            expr::Generator, expr::Yield, expr::New, expr::Await, expr::Update, expr::Spread,
                            expr::OptionalMember, expr::OptionalIndex, expr::OptionalCall>;
  Node node;

  Expr();
  template <class T>
    requires(is_node_of<std::decay_t<T>, Node>::value)
  Expr(T&& n) : node(std::forward<T>(n)) {}  // NOLINT: implicit by design
  // Deep copies are defined once, out of line: inline they would instantiate
  // the copy of every node type in each file that handles an `Expr`.
  Expr(const Expr&);
  Expr(Expr&&) noexcept = default;
  Expr& operator=(const Expr&);
  Expr& operator=(Expr&&) noexcept = default;
  ~Expr();

  ExprKind kind() const { return static_cast<ExprKind>(node.index()); }
  template <class T> bool is() const { return std::holds_alternative<T>(node); }
  template <class T> T& as() { return std::get<T>(node); }
  template <class T> const T& as() const { return std::get<T>(node); }
  bool operator==(const Expr& o) const;
};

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
  bool operator==(const FunctionDecl&) const;
};
struct GeneratorDecl {
  std::string name; std::vector<std::string> params; std::vector<Stmt> body; bool is_async = false;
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
struct Throw { Expr value; bool operator==(const Throw&) const; };
struct With { Expr object; Box<Stmt> body; bool operator==(const With&) const; };
struct Try {
  std::vector<Stmt> block; std::optional<std::string> catch_param;
  std::optional<std::vector<Stmt>> catch_block, finally_block;
  bool operator==(const Try&) const;
};
struct Debugger { bool operator==(const Debugger&) const = default; };
struct Line { uint32_t line = 0; bool operator==(const Line&) const = default; };
struct Empty { bool operator==(const Empty&) const = default; };
}  // namespace stmt

enum class StmtKind : uint8_t {
  Labeled, VarDecl, VarSeq, ExprStmt, Block, If, While, DoWhile, For, FunctionDecl, GeneratorDecl, Import,
  Export, ExportAll, Switch, Return, Break, Continue, Throw, With, Try, Debugger, Line, Empty
};

struct Stmt {
  using Node = std::variant<stmt::Labeled, stmt::VarDecl, stmt::VarSeq, stmt::ExprStmt, stmt::Block, stmt::If,
                            stmt::While, stmt::DoWhile, stmt::For, stmt::FunctionDecl, stmt::GeneratorDecl,
                            stmt::Import, stmt::Export, stmt::ExportAll, stmt::Switch, stmt::Return, stmt::Break,
                            stmt::Continue, stmt::Throw, stmt::With, stmt::Try, stmt::Debugger, stmt::Line,
                            stmt::Empty>;
  Node node;

  Stmt() : node(stmt::Empty{}) {}
  template <class T>
    requires(is_node_of<std::decay_t<T>, Node>::value)
  Stmt(T&& n) : node(std::forward<T>(n)) {}  // NOLINT: implicit by design
  Stmt(const Stmt&);  // out of line, as for `Expr`
  Stmt(Stmt&&) noexcept = default;
  Stmt& operator=(const Stmt&);
  Stmt& operator=(Stmt&&) noexcept = default;
  ~Stmt();

  StmtKind kind() const { return static_cast<StmtKind>(node.index()); }
  template <class T> bool is() const { return std::holds_alternative<T>(node); }
  template <class T> T& as() { return std::get<T>(node); }
  template <class T> const T& as() const { return std::get<T>(node); }
  bool operator==(const Stmt& o) const;
};

// Readable indented form of a statement list, one node per line (for debugging).
std::string dump_ast(const std::vector<Stmt>& program);

}  // namespace js
