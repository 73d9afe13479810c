// f.bind and f.apply: the bound function's name and length, `new` of a
// bound function (also through Reflect.construct), the TypeError of a
// receiver that is not callable, and apply's argument list.
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace {

TEST(BoundFunctions, BindConstructAndApply) {
  js_test::expect_outcomes({
      {"function F(a, b) { this.s = a + b; } var B = F.bind({}, 1); var o = new B(2); o.s + ' ' + (o instanceof F)",
       "3 true"},
      {"function F(a, b, c) { this.v = [a, b, c].join(); } var B = F.bind(null, 1).bind(null, 2); new B(3).v", "1,2,3"},
      {"function F(a) { this.a = a; } Reflect.construct(F.bind(null, 7), []).a", "7"},
      {"function target(a, b, c) {} var B = target.bind(null, 1); B.name + ' ' + B.length + ' ' + target.bind(null, 1, 2, 3, 4).length",
       "bound target 2 0"},
      {"function f() {} f.bind().bind().name", "bound bound f"},
      // A long chain stops growing its name.
      {"function f() {} var b = f; for (var i = 0; i < 5000; i++) b = b.bind(); b.name.length + ' ' + b.name.endsWith('bound f')",
       "1021 true"},
      {"function f() {} var B = f.bind(); Object.keys(B).length + ' ' + JSON.stringify(B)", "0 undefined"},
      {"function f() {} var B = f.bind(); B.name = 'x'; B.name", "bound f"},
      {"var b = function (x, y) { return this.k + x + y; }.bind({k: 1}, 2); b(3)", "6"},
      {"Function.prototype.bind.call({})", "Uncaught TypeError: Bind must be called on a function"},
      {"Math.max.apply(null, {length: 2, 0: 4, 1: 9}) + ' ' + Math.max.apply(null, null) + ' ' + Math.max.apply(null)",
       "9 -Infinity -Infinity"},
      {"Math.max.apply(null, 1)", "Uncaught TypeError: CreateListFromArrayLike called on non-object"},
      {"(function () { return arguments.length; }).apply(null, {get length() { return 2; }})", "2"},
  });
}

}  // namespace
