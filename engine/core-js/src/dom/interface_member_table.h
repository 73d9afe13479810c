#pragma once
// The generated members of the DOM's node interfaces, as their Web IDL
// declares them: one row per interface (sorted by name) naming its parent
// row and its ranges of member and constant rows, and per member the
// natives of its getter, setter or operation.
#include <cstddef>
#include <cstdint>

#include "js/value.h"

namespace js {

enum class DomMemberKind : uint8_t { ReadOnly, Writable, Operation };
// What one function of a member does.
enum class DomMemberRole : uint8_t { Getter, Setter, Method };

struct DomMemberRow {
  const char* name;
  DomMemberKind kind;
  uint8_t length;          // an operation's required arguments
  uint16_t interface_row;  // the interface that declares it (or includes its mixin)
};

struct DomConstantRow {
  const char* name;
  double value;
};

struct DomInterfaceRow {
  const char* name;
  int16_t parent;  // row index, -1 for none
  uint16_t first_member, member_count;
  uint16_t first_constant, constant_count;
  int8_t constructor_length;  // -1: an illegal constructor
};

// The member functions, one native each so that each carries its own name
// and length: the getter and setter of an attribute (no setter when it is
// read-only), the method of an operation.
struct DomMemberNatives {
  NativeFn getter, setter, method;
};

extern const DomMemberRow kDomMemberRows[];
extern const DomMemberNatives kDomMemberNatives[];
extern const DomConstantRow kDomConstantRows[];
extern const DomInterfaceRow kDomInterfaceRows[];
extern const size_t kDomInterfaceRowCount;

// Runs member `member`'s function on `self`.
Completion run_interface_member(size_t member, DomMemberRole role, const Value& self, const Value* args, size_t argc);
template <size_t kMember, DomMemberRole kRole>
Completion interface_member_native(const Value& self, const Value* args, size_t argc) {
  return run_interface_member(kMember, kRole, self, args, argc);
}

}  // namespace js
