#pragma once
// The number functions behind the Math natives that are more than one C
// library call. The native JIT's helpers call these same functions, so every
// tier gives the interpreter's bits.
#include <cstddef>
#include <cstdint>

#include "js/value.h"

namespace js {

double js_round(double d);
double js_cbrt(double x);
double js_sign(double d);
double js_fround(double d);
uint32_t math_to_uint32(double d);
// One step of Math.max's and Math.min's fold over non-NaN values (+0 is above -0).
double js_max_step(double r, double d);
double js_min_step(double r, double d);
// Math.hypot of n numbers: scaled by the largest, so no square overflows.
double js_hypot_of(const double* values, size_t n);
double js_imul(double x, double y);
double js_clz32(double x);
// Math.sumPrecise: the exact sum of an iterable's Numbers, rounded once.
Completion math_sum_precise(const Value& self, const Value* args, size_t argc);

}  // namespace js
