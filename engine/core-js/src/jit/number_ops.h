#pragma once
// The tiers' quick paths for truthiness and the number operators: inlined
// into their dispatch loops, falling back to the full rules.
#include <cstdint>

#include "js/bytecode.h"
#include "js/value.h"

namespace js {

[[gnu::always_inline]] inline bool jit_truthy(const Value& v) { return v.is_bool() ? v.as_bool() : v.to_boolean(); }

// The operators whose number results need no conversion of their operands,
// written over the left operand's word (a number: nothing to release).
[[gnu::always_inline]] inline bool numeric_binop_in_place(BinOp op, double a, double b, Value& out) {
  switch (op) {
    case BinOp::Add: out.overwrite_plain_with_number(a + b); return true;
    case BinOp::Sub: out.overwrite_plain_with_number(a - b); return true;
    case BinOp::Mul: out.overwrite_plain_with_number(a * b); return true;
    case BinOp::Div: out.overwrite_plain_with_number(a / b); return true;
    case BinOp::Lt: out.overwrite_plain_with_bool(a < b); return true;
    case BinOp::Gt: out.overwrite_plain_with_bool(a > b); return true;
    case BinOp::Le: out.overwrite_plain_with_bool(a <= b); return true;
    case BinOp::Ge: out.overwrite_plain_with_bool(a >= b); return true;
    case BinOp::LooseEq:
    case BinOp::StrictEq: out.overwrite_plain_with_bool(a == b); return true;
    case BinOp::LooseNe:
    case BinOp::StrictNe: out.overwrite_plain_with_bool(a != b); return true;
    case BinOp::BitAnd:
    case BinOp::BitOr:
    case BinOp::BitXor: {
      // Operands that are int32 already are their own ToInt32 (ECMA-262 §7.1.6).
      if (!(a >= -2147483648.0 && a <= 2147483647.0 && b >= -2147483648.0 && b <= 2147483647.0)) return false;
      auto ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
      if (static_cast<double>(ia) != a || static_cast<double>(ib) != b) return false;
      int32_t r = op == BinOp::BitAnd ? (ia & ib) : op == BinOp::BitOr ? (ia | ib) : (ia ^ ib);
      out.overwrite_plain_with_number(r);
      return true;
    }
    default: return false;
  }
}

}  // namespace js
