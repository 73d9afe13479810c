// The Math natives: an edge table (±0, NaN, infinities) per native checked
// against node, the lookup by name, and Math.random's seeding.
#include <gtest/gtest.h>

#include <thread>

#include "js/realm.h"
#include "realm/global_natives.h"
#include "script_outcome.h"

namespace {

// join() prints -0 as 0, so rows that care about the sign of a zero use Object.is. Some inputs
// defeat the obvious formula: 0.49999999999999994 + 0.5 rounds to 1, so rounding by floor(x + 0.5)
// would give 1 instead of 0, and squaring 1e200 overflows although the hypotenuse is finite.
// Math.imul takes its operands modulo 2 ** 32, so 2 ** 32 + 3 times 2 gives 6.
TEST(MathNatives, EdgeTableAgainstNode) {
  js_test::expect_outcomes({
      {R"js([Math.max(), Math.min(), Math.max(1, NaN, 3), Object.is(Math.max(0, -0), 0), Object.is(Math.max(-0, 0), 0), Object.is(Math.min(0, -0), -0), Object.is(Math.min(-0, 0), -0), Math.max('3', 2), Math.min(Infinity, -Infinity)].join())js", "-Infinity,Infinity,NaN,true,true,true,true,3,-Infinity"},
      {R"js([Math.round(2.5), Math.round(-2.5), Object.is(Math.round(-0.5), -0), Object.is(Math.round(-0.2), -0), Math.round(0.49999999999999994), Math.round(Infinity), Math.round(NaN), Math.round(-0.5000000000000001), Math.round(4503599627370495.5)].join())js", "3,-2,true,true,0,Infinity,NaN,-1,4503599627370496"},
      {R"js([Object.is(Math.sign(-0), -0), Math.sign(-3), Math.sign(NaN), Math.sqrt(-1), Object.is(Math.sqrt(-0), -0), Math.sqrt(Infinity), Math.cbrt(27), Math.cbrt(-8), Object.is(Math.cbrt(-0), -0)].join())js", "true,-1,NaN,NaN,true,Infinity,3,-2,true"},
      {R"js([Math.pow(1, NaN), Math.pow(NaN, 0), Math.pow(-1, Infinity), Math.pow(2, -1074) === 5e-324, Object.is(Math.pow(-0, 3), -0), Math.pow(-8, 1 / 3), Math.pow(0, -1), Math.pow(-0, -1)].join())js", "NaN,1,NaN,true,true,NaN,Infinity,-Infinity"},
      {R"js([Math.imul(0xffffffff, 5), Math.imul(2.9, 3), Math.imul(-1, 8), Math.imul(2 ** 32 + 3, 2), Math.clz32(1), Math.clz32(0), Math.clz32(NaN), Math.clz32(-1), Math.clz32(2 ** 32), Math.clz32(0.5)].join())js", "-5,6,-8,6,31,32,32,0,32,32"},
      {R"js([Math.fround(5.5), Math.fround(5.05), Math.fround(2 ** 128), Object.is(Math.fround(-0), -0), Math.fround(1.337), Math.fround(NaN)].join())js", "5.5,5.050000190734863,Infinity,true,1.3370000123977661,NaN"},
      {R"js([Math.hypot(3, 4), Math.hypot(Infinity, NaN), Math.hypot(NaN, -Infinity), Math.hypot(), Object.is(Math.hypot(-0), 0), Math.hypot(1e200, 1e200) === Math.SQRT2 * 1e200, Math.hypot(NaN, 1)].join())js", "5,Infinity,Infinity,0,true,true,NaN"},
      {R"js([Math.abs(-Infinity), Object.is(Math.abs(-0), 0), Object.is(Math.ceil(-0.5), -0), Object.is(Math.floor(-0), -0), Object.is(Math.trunc(-0.9), -0), Math.trunc(Infinity), Object.is(Math.expm1(-0), -0), Object.is(Math.log1p(-0), -0), Math.log1p(-1), Math.log(-1), Math.log(0), Math.log2(8), Math.log10(1000), Math.exp(-Infinity)].join())js", "Infinity,true,true,true,true,Infinity,true,true,-Infinity,NaN,-Infinity,3,3,0"},
      {R"js([Math.atan2(0, -0), Object.is(Math.atan2(-0, 0), -0), Math.atan2(1, Infinity), Math.atan2(Infinity, -Infinity), Math.asin(2), Math.acos(1), Math.atan(Infinity), Object.is(Math.sin(-0), -0), Math.cos(Infinity), Math.tanh(Infinity), Object.is(Math.sinh(-0), -0), Math.cosh(-Infinity)].join())js", "3.141592653589793,true,0,2.356194490192345,NaN,0,1.5707963267948966,true,NaN,1,true,Infinity"},
      {R"js([Math.asinh(1), Object.is(Math.asinh(-0), -0), Math.acosh(1), Math.acosh(0.5), Math.atanh(1), Math.atanh(-1), Math.atanh(0.5), Object.is(Math.atanh(-0), -0)].join())js", "0.881373587019543,true,0,NaN,Infinity,-Infinity,0.5493061443340548,true"},
      {R"js([Math.abs('-2'), Math.floor(null), Math.ceil(undefined), Math.max([1]), Math.min({valueOf() { return -4 }}), typeof Math.log(-1), Object.keys(Math).length, Math.PI, Math.E, Math.LN2, Math.SQRT1_2].join())js", "2,0,NaN,1,-4,number,0,3.141592653589793,2.718281828459045,0.6931471805599453,0.7071067811865476"},
  });
}

// Math.sumPrecise's exact sums, checked against Python's exact rationals
// (fractions.Fraction summed, then float()): cancellation, a tie rounded to
// even, an overflowing partial sum that comes back, and the signed zeros.
TEST(MathNatives, SumPreciseIsExactThenRoundedOnce) {
  // Adding from left to right would reach Infinity at the second 1e308. 2 ** 53 + 1 lies halfway
  // between two doubles and goes to the even one, ...992, while a further 2 ** -30 tips it to
  // ...994. In the last row the iterator has no end: the string '1' must raise the TypeError at
  // the first value, and `closed` shows that the iterator's return() was called before the error
  // came out.
  js_test::expect_outcomes({
      {R"js([Math.sumPrecise([1e308, 1e308, -1e308]), Math.sumPrecise([0.1, 0.2, 0.3]), Math.sumPrecise([1, 1e100, 1, -1e100]), Math.sumPrecise([2 ** 53, 1]), Math.sumPrecise([2 ** 53, 1, 2 ** -30]), Math.sumPrecise([5e-324, 5e-324, -1e-310]), Math.sumPrecise([1.7976931348623157e308, 1.7976931348623157e308]), Math.sumPrecise([-1.7976931348623157e308, -9.979201547673598e291])].join())js",
       "1e+308,0.6,2,9007199254740992,9007199254740994,-9.999999999999e-311,Infinity,-1.7976931348623157e+308"},
      {R"js([Object.is(Math.sumPrecise([]), -0), Object.is(Math.sumPrecise([-0, -0]), -0), Object.is(Math.sumPrecise([-0, 0]), 0), Object.is(Math.sumPrecise([3, -3]), 0), Math.sumPrecise([1, NaN, Infinity]), Math.sumPrecise([Infinity, -Infinity]), Math.sumPrecise([-Infinity, 1]), Math.sumPrecise(new Set([1, 2]).values())].join())js",
       "true,true,true,true,NaN,NaN,-Infinity,3"},
      {R"js(var closed = false; var it = {[Symbol.iterator]() { return {next: () => ({value: '1', done: false}), return() { closed = true; return {}; }}; }}; try { Math.sumPrecise(it); } catch (e) { closed + e.name })js",
       "trueTypeError"},
  });
}

// The lookup is by exact name and finds functions only. LN2 is a number on Math, Max differs in
// case and floor2 merely starts with a known name, so these give null, as does the empty name.
TEST(MathNatives, LookupByName) {
  for (const char* name : {"abs", "floor", "sqrt", "sin", "random", "expm1", "asinh"})
    EXPECT_NE(js::math_function_by_name(name), nullptr) << name;
  for (const char* name : {"LN2", "Max", "", "floor2"}) EXPECT_EQ(js::math_function_by_name(name), nullptr) << name;
}

// The first draws of a new thread, as text.
std::string first_draws() {
  std::string out;
  // A new thread is used for each call because the generator's state belongs to the thread; on one
  // thread the second call would just continue the sequence. The join comes before `out` is read,
  // so the two threads do not touch it at once.
  std::thread([&] { out = js_test::script_outcome("[Math.random(), Math.random(), Math.random()].join()"); }).join();
  return out;
}

// Checks both ways of seeding: threads started normally draw different sequences, and threads
// started under a replay scope draw the same one.
TEST(MathNatives, RandomDiffersPerThreadAndRepeatsUnderReplay) {
  const std::string a = first_draws(), b = first_draws();
  EXPECT_NE(a, b);
  std::string replay_a, replay_b;
  {
    // The scope is opened on this thread but has to govern the thread that first_draws() starts,
    // so its effect is not limited to the thread that opened it.
    js::MathRandomReplayScope fixed;
    replay_a = first_draws();
  }
  {
    // A second scope starts from the beginning again, so the two replays agree although the first
    // scope has already ended.
    js::MathRandomReplayScope fixed;
    replay_b = first_draws();
  }
  EXPECT_EQ(replay_a, replay_b);
  // Both scopes are closed by now, so a new thread must be back to a seed of its own.
  EXPECT_NE(first_draws(), replay_a);
  // The condition is written as a negated range so that a NaN also fails it; r < 0 || r >= 1 would
  // let NaN through.
  EXPECT_EQ(js_test::script_outcome("let ok = true; for (let i = 0; i < 1000; i++) { const r = Math.random(); "
                                    "if (!(r >= 0 && r < 1)) ok = false } ok"),
            "true");
}

}  // namespace
