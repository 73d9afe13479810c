/*
 * Builds instruction records opcode first, then at most one operand, an order op_text depends on
 * because set_text reads the opcode to decide whether n takes the name's hash.
 */
#pragma once
// Short builders of instruction records for the compiler's files.
#include <memory>
#include <string_view>

#include "js/bytecode.h"

namespace js {

inline Op op_of(OpCode code) { return Op(code); }
inline Op op_text(OpCode code, std::string_view text) {
  Op o(code);
  o.set_text(make_str(text));
  return o;
}
inline Op op_count(OpCode code, uint64_t n) {
  Op o = op_of(code);
  o.n = n;
  return o;
}
inline Op op_small(OpCode code, uint8_t small) {
  Op o = op_of(code);
  o.small = small;
  return o;
}
inline Op op_list(OpCode code, Rc<OpList> list) {
  Op o(code);
  o.set_list(std::move(list));
  return o;
}

}  // namespace js
