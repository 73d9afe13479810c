// What `new` makes: `new.target` in the body it runs, and the prototype
// the new object keeps from the moment it was made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_outcome.h"

namespace {

using js_test::expect_outcomes;

TEST(Construction, NewTargetIsTheConstructorNewWasAppliedTo) {
  expect_outcomes({
      // Under `new` the constructor itself; in a plain call undefined.
      {"function F() { return typeof new.target; } var r = []; new F(); r.push(F());"
       "function G() { this.t = new.target; } r.push(new G().t === G); r.join()",
       "undefined,true"},
      // An arrow sees its enclosing function's; a nested plain call does not.
      {"function F() { var f = () => new.target; function g() { return new.target; } this.a = f(); this.b = g(); }"
       "var o = new F(); [o.a === F, o.b].join()",
       "true,"},
      // A derived class passes its own on through `super(...)`, implicit or written.
      {"var seen = []; class A { constructor() { seen.push(new.target.name); } }"
       "class B extends A {} class C extends A { constructor() { super(); seen.push(new.target.name); } }"
       "new A(); new B(); new C(); seen.join()",
       "A,B,C,C"},
      // Reflect.construct's third argument, and a bound function's target.
      {"function F() { this.t = new.target; } function N() {} var o = Reflect.construct(F, [], N);"
       "[o.t === N, Object.getPrototypeOf(o) === N.prototype, Reflect.construct(F, []).t === F].join()",
       "true,true,true"},
      {"function F() { this.t = new.target; } var B = F.bind(null); new B().t === F", "true"},
      // A built-in target makes its own kind of object with newTarget's prototype.
      {"function N() {} var m = Reflect.construct(Map, [], N), a = Reflect.construct(Array, [1, 2], N);"
       "[Object.getPrototypeOf(m) === N.prototype, m instanceof N, Array.isArray(a), a.length,"
       " Object.getPrototypeOf(a) === N.prototype, Object.getPrototypeOf(Reflect.construct(Map, [], Map)) === Map.prototype].join()",
       "true,true,true,2,true,true"},
      {"class A { constructor() { this.t = new.target; } } class B extends A {}"
       "var o = Reflect.construct(B, [], Array); [o.t === Array, Object.getPrototypeOf(o) === Array.prototype].join()",
       "true,true"},
      // Outside any function it reads undefined through eval.
      {"typeof (() => eval('new.target'))()", "undefined"},
  });
}

TEST(Construction, ObjectsKeepThePrototypeTheyWereMadeWith) {
  expect_outcomes({
      // A later prototype replacement reaches only objects made after it.
      {"function P() {} P.prototype.v = 1; var a = new P(); P.prototype = {v: 2}; var b = new P();"
       "[a.v, b.v, a instanceof P, b instanceof P, Object.getPrototypeOf(a) === P.prototype,"
       " Object.getPrototypeOf(b) === P.prototype].join()",
       "1,2,false,true,false,true"},
      {"function P() {} var a = new P(), old = P.prototype; P.prototype = {};"
       "[old.isPrototypeOf(a), P.prototype.isPrototypeOf(a), a.__proto__ === old, 'v' in a].join()",
       "true,false,true,false"},
      // The prototype a constructor is given names it back, out of listings.
      {"function P() {} var a = new P(); [a.constructor === P, P.prototype.constructor === P,"
       " Object.keys(P.prototype).length, JSON.stringify(a), a.hasOwnProperty('constructor')].join()",
       "true,true,0,{},false"},
      {"function P() {} var a = new P(); P.prototype = {}; [a.constructor === P, new P().constructor === Object].join()",
       "true,true"},
      // A prototype that is no object gives a plain object.
      {"function P() {} P.prototype = 3; var a = new P(); [Object.getPrototypeOf(a) === Object.prototype,"
       " a instanceof P === false].join()",
       "true,true"},
      // Set afterwards, the prototype is the object's own link.
      {"function P() {} var a = new P(), q = {w: 5}; Object.setPrototypeOf(a, q);"
       "[a.w, a instanceof P, Object.getPrototypeOf(a) === q].join()",
       "5,false,true"},
      {"function P() {} var a = new P(); a.__proto__ = {w: 6}; [a.w, a instanceof P].join()", "6,false"},
      // An array given a prototype reads what it adds and still works as an array.
      {"var x = [1, 2], q = {hi() { return 'hi'; }}; Object.setPrototypeOf(x, q);"
       "[Object.getPrototypeOf(x) === q, q.isPrototypeOf(x), x.hi(), x.length, Array.isArray(x)].join()",
       "true,true,hi,2,true"},
      // Two closures of one function have prototypes of their own.
      {"function mk() { return function G() {}; } var A = mk(), B = mk();"
       "[new A() instanceof A, new A() instanceof B].join()",
       "true,false"},
  });
}

// A derived constructor binds `this` only through its super call, wherever
// that call stands, and what it may return follows from that.
TEST(Construction, DerivedConstructorsBindThisThroughTheirSuperCall) {
  const std::string base = "class A { constructor(x) { this.x = x; } } var r = [];";
  auto error_of = [](const std::string& body) {
    return "try { " + body + "; r.push('none') } catch (e) { r.push(e.name) } r.join()";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The call's value is `this`; inside an arrow or a branch it still binds it.
      {base + "class B extends A { constructor(x) { return super(x); } } var b = new B(3);"
              "[b.x, b instanceof B].join()",
       "3,true"},
      {base + "class B extends A { constructor() { const f = () => super(7); f(); this.y = this.x + 1; } }"
              "new B().y",
       "8"},
      {"class A { constructor(x) { this.x = x; } m() { return 'a'; } }"
       "class B extends A { m() { return 'b'; } constructor(f) { if (f) { super(1); } else super(2);"
       " this.v = this.x + this.m() + super.m(); } } [new B(true).v, new B(false).v].join()",
       "1ba,2ba"},
      // An arrow made before the call may read `this` after it.
      {base + "class B extends A { constructor() { const g = () => this.x; super(4); this.g = g(); } } new B().g",
       "4"},
      // `this` before the call, no call at all, a second call: ReferenceError.
      {base + "class B extends A { constructor() { this.y = 1; super(1); } }" + error_of("new B()"),
       "ReferenceError"},
      {base + "class B extends A { constructor() { super(this); } }" + error_of("new B()"), "ReferenceError"},
      {base + "class B extends A { constructor() {} }" + error_of("new B()"), "ReferenceError"},
      {base + "class B extends A { constructor() { if (false) super(1); } }" + error_of("new B()"),
       "ReferenceError"},
      {base + "var runs = 0; class C { constructor() { runs++; } }"
              "class B extends C { constructor() { super(); super(); } }" + error_of("new B()") + " + runs",
       "ReferenceError2"},
      // Returns: an object replaces `this`, undefined keeps it, anything else is a TypeError.
      {base + "class B extends A { constructor() { return {o: 1}; } } JSON.stringify(new B())", "{\"o\":1}"},
      {base + "class B extends A { constructor() { super(1); return; } } new B().x", "1"},
      {base + "class B extends A { constructor() { super(1); return 5; } }" + error_of("new B()"), "TypeError"},
      {base + "class B extends A { constructor() { return; } }" + error_of("new B()"), "ReferenceError"},
      // The default constructor hands every argument on.
      {base + "class B extends A {} new B(9).x", "9"},
  };
  for (const auto& [source, want] : cases) EXPECT_EQ(js_test::script_outcome(source), want) << source;
}

// A class's constructor and methods reach their parent and home object
// whatever their own names shadow (js-yaml's `class e extends Error {
// constructor(e, t) { super() } }`), and after the outer binding of a
// declared class is reassigned.
TEST(Construction, SuperReachesTheClassPastShadowingNames) {
  js_test::expect_outcomes({
      {"class A { constructor(x) { this.x = x; } m() { return 'a'; } static s() { return 'S'; } }"
       " var x = class e extends A { constructor(e, t) { super(e); } };"
       " var y = class B extends A { constructor(B) { super(B + 1); } m() { var B = null; return super.m() + '!'; }"
       " static s() { const B = 0; return super.s() + B; } };"
       " [new x(3).x, new y(1).x, new y(1).m(), y.s()].join()",
       "3,2,a!,S0"},
      {"class A { m() { return 'a'; } } class C extends A { m() { return super.m() + 'c'; } }"
       " var c = new C(); var D = C; C = null; [c.m(), new D().m(), D.name].join()",
       "ac,ac,C"},
      // Classes made in a loop each keep their own; none leaves a name on the global object.
      {"var made = []; for (var i = 0; i < 2; i++) { class K extends Array { constructor() { super(); this.i = i; } }"
       " made.push(new K()); } class K2 {}"
       " [made.map((k) => k.i + (k instanceof Array)).join(),"
       " Object.keys(globalThis).filter((k) => k.startsWith('__')).length].join(' ')",
       "1,2 0"},
  });
}

}  // namespace
