#pragma once
// Operators shared by the interpreter and the built-ins.
#include "js/bytecode.h"
#include "js/value.h"

namespace js {

// Both operands are consumed; never throws and never runs script.
Value binary_op(BinOp op, Value left, Value right);
// The all-number case of the binary operators.
Value number_op(BinOp op, double a, double b);
// `a ** b` and Math.pow (ECMA-262 Number::exponentiate): a NaN exponent, or
// an infinite one on a base of magnitude 1, gives NaN where C's pow gives 1.
double number_exponentiate(double base, double exponent);
bool loose_equals(const Value& a, const Value& b);

}  // namespace js
