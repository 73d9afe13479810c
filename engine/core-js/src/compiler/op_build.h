#pragma once
// Short builders of instruction records for the compiler's files.
#include <string_view>

#include "js/bytecode.h"

namespace js {

inline Op op_of(OpCode code) { return Op{.op = code}; }
inline Op op_text(OpCode code, std::string_view text) { return Op{.op = code, .text = make_str(text)}; }
inline Op op_count(OpCode code, uint64_t n) { return Op{.op = code, .n = n}; }

}  // namespace js
