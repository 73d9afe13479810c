// Reflect.construct: construction as `new` performs it, newTarget's
// prototype, the argument list of an array-like object with its getters,
// and the errors of a target that cannot be constructed.
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace {

TEST(ReflectCalls, Construct) {
  js_test::expect_outcomes({
      {"function F(a, b) { this.s = a + b; } var o = Reflect.construct(F, [1, 2]); o.s + ' ' + (o instanceof F)", "3 true"},
      {"function H() { return {lit: 1}; } Reflect.construct(H, []).lit", "1"},
      {"function F(a, b) { this.s = a + b; } Reflect.construct(F, {length: 2, 0: 'a', 1: 'b'}).s", "ab"},
      {"function F() { this.n = arguments.length; } var l = [1]; var o = Reflect.construct(F, l); l.push(2); o.n", "1"},
      {"function F() {} function P() {} var o = Reflect.construct(F, [], P); (o instanceof P) + ' ' + (o instanceof F)",
       "true false"},
      {"Reflect.construct(Error, ['m']).message", "m"},
      {"Reflect.construct(Math.max, [])", "Uncaught TypeError: Reflect.construct target is not a constructor"},
      {"Reflect.construct(() => 1, [])", "Uncaught TypeError: Reflect.construct target is not a constructor"},
      {"Reflect.construct(function () {}, [], () => 1)",
       "Uncaught TypeError: Reflect.construct newTarget is not a constructor"},
      {"Reflect.construct(function () {}, 1)", "Uncaught TypeError: CreateListFromArrayLike called on non-object"},
      {"Reflect.construct(function () {}, {get length() { throw new RangeError('len'); }})", "Uncaught RangeError: len"},
  });
}

}  // namespace
