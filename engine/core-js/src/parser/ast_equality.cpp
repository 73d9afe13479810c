// Construction and field-by-field comparison of syntax-tree nodes that hold
// child nodes. They are defined here rather than in the header because the
// standard containers they go through (std::vector, std::optional, std::pair)
// need `Expr` and `Stmt` to be complete where their members are instantiated.
#include "js/ast.h"
#include "parser/ast_nodes.h"

namespace js {
namespace {

// Gives Expr and Stmt handles deep copying and structural comparison. Both helpers turn the
// handle's runtime kind into a concrete node type through on_node_type, then use that type's copy
// constructor or operator==. Child handles inside the node lead back to the same operators, so the
// work recurses down the tree. Assignment is built on the copy constructor followed by a move.
template <class H>
void copy_node(H& to, const H& from) {
  // An absent source leaves the target as it was constructed. Nothing here releases an earlier
  // node, so the target must be a new handle, as it is in both copy constructors.
  if (!from.present()) return;
  if (from.in_place()) {
    to.copy_in_place(from);
    return;
  }
  uint8_t kind = from.raw_kind();
  on_node_type<H>(kind, [&](auto t) {
    using T = typename decltype(t)::type;
    void* at = detail::node_alloc(sizeof(T));
    try {
      // The node is built before set_allocated receives it. If copying a child throws, the target
      // never takes the pointer.
      to.set_allocated(kind, new (at) T(from.template as<T>()));
    } catch (...) {
      // Only the raw memory is freed: when a constructor throws, the language has already
      // destroyed the members it had finished.
      detail::node_free(at);
      throw;
    }
  });
}

template <class H>
bool same_node(const H& a, const H& b) {
  // Must come first, because b is read below as the type chosen from a's kind.
  if (a.raw_kind() != b.raw_kind()) return false;
  bool same = true;  // two absent handles
  on_node_type<H>(a.raw_kind(), [&](auto t) {
    using T = typename decltype(t)::type;
    same = a.template as<T>() == b.template as<T>();
  });
  return same;
}

}  // namespace

Expr::Expr(const Expr& o) { copy_node(*this, o); }
Expr& Expr::operator=(const Expr& o) {
  // The full copy is made before the old tree is touched. A failed copy leaves the target
  // unchanged, and assigning a tree from itself or from one of its own descendants works.
  Expr copy(o);
  return *this = std::move(copy);
}
Stmt::Stmt(const Stmt& o) { copy_node(*this, o); }
Stmt& Stmt::operator=(const Stmt& o) {
  Stmt copy(o);
  return *this = std::move(copy);
}

bool Expr::operator==(const Expr& o) const { return same_node(*this, o); }
bool Stmt::operator==(const Stmt& o) const { return same_node(*this, o); }

bool expr::Seq::operator==(const Seq&) const = default;
bool expr::Unary::operator==(const Unary&) const = default;
bool expr::Binary::operator==(const Binary&) const = default;
bool expr::Logical::operator==(const Logical&) const = default;
bool expr::Assign::operator==(const Assign&) const = default;
bool expr::Conditional::operator==(const Conditional&) const = default;
bool expr::Call::operator==(const Call&) const = default;
bool expr::IterArr::operator==(const IterArr&) const = default;
bool expr::Member::operator==(const Member&) const = default;
bool expr::Index::operator==(const Index&) const = default;
bool expr::AssignMember::operator==(const AssignMember&) const = default;
bool expr::AssignIndex::operator==(const AssignIndex&) const = default;
bool expr::Array::operator==(const Array&) const = default;
bool PropKey::Computed::operator==(const Computed&) const = default;
// Variants holding different alternatives are unequal, so a static key never matches a computed
// one, even if the computed expression is that same string.
bool PropKey::operator==(const PropKey&) const = default;
bool expr::Object::operator==(const Object&) const = default;
namespace {
bool same_own_name(const std::shared_ptr<const std::string>& a, const std::shared_ptr<const std::string>& b) {
  // Compares the text, not the pointers: two separate strings "f" match, two nulls match, and a
  // null against "f" does not.
  return a && b ? *a == *b : !a && !b;
}
}  // namespace
// Written out because a defaulted comparison would compare own_name by address. A new field must
// be added here by hand to take part.
bool expr::Function::operator==(const Function& o) const {
  return params == o.params && expected_args == o.expected_args && body == o.body && is_async == o.is_async &&
         is_arrow == o.is_arrow &&
         is_method == o.is_method && same_own_name(own_name, o.own_name);
}
bool expr::Generator::operator==(const Generator& o) const {
  return params == o.params && expected_args == o.expected_args && body == o.body && is_async == o.is_async &&
         same_own_name(own_name, o.own_name);
}
bool expr::Yield::operator==(const Yield&) const = default;
bool expr::New::operator==(const New&) const = default;
bool expr::Await::operator==(const Await&) const = default;
// Includes the prefix flag, so ++x and x++ are unequal.
bool expr::Update::operator==(const Update&) const = default;
bool expr::Spread::operator==(const Spread&) const = default;
bool expr::OptionalMember::operator==(const OptionalMember&) const = default;
bool expr::OptionalIndex::operator==(const OptionalIndex&) const = default;
bool expr::OptionalCall::operator==(const OptionalCall&) const = default;
bool stmt::Labeled::operator==(const Labeled&) const = default;
// The declaration kind takes part, so the same name and initialiser under another kind are
// unequal.
bool stmt::VarDecl::operator==(const VarDecl&) const = default;
bool stmt::VarSeq::operator==(const VarSeq&) const = default;
bool stmt::ExprStmt::operator==(const ExprStmt&) const = default;
bool stmt::Block::operator==(const Block&) const = default;
bool stmt::If::operator==(const If&) const = default;
bool stmt::While::operator==(const While&) const = default;
bool stmt::DoWhile::operator==(const DoWhile&) const = default;
bool stmt::For::operator==(const For&) const = default;
bool stmt::FunctionDecl::operator==(const FunctionDecl&) const = default;
bool stmt::GeneratorDecl::operator==(const GeneratorDecl&) const = default;
bool stmt::Export::operator==(const Export&) const = default;
bool stmt::SwitchClause::operator==(const SwitchClause&) const = default;
bool stmt::Switch::operator==(const Switch&) const = default;
bool stmt::Return::operator==(const Return&) const = default;
bool stmt::Throw::operator==(const Throw&) const = default;
bool stmt::With::operator==(const With&) const = default;
// The catch parameter counts too, so renaming it alone makes two trees unequal.
bool stmt::Try::operator==(const Try&) const = default;

}  // namespace js
