// Classes that extend a built-in constructor: `super(...)` gives the new
// object the built-in's internal state while it keeps the derived
// prototype, so it works as the built-in's instance and as the subclass's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logging_realm.h"

namespace builtin_subclass_test {

using js_test::Realm;

struct Case {
  const char* script;
  const char* want;
};

// Each case in a realm of its own, on the engine's stack.
void expect_each_in_a_fresh_realm(const std::vector<Case>& cases) {
  js_test::on_engine_stack([&] {
    for (const Case& c : cases) {
      Realm r;
      EXPECT_EQ(r.eval(c.script), c.want) << c.script;
    }
  });
}

TEST(BuiltinSubclass, InstancesHaveTheBuiltinsStateAndTheDerivedPrototype) {
  expect_each_in_a_fresh_realm({
      // Promise: the instance itself settles, through the executor's functions.
      {"class P extends Promise { constructor(e) { super(e); this.tag = 1; } }"
       "var p = new P(r => r(5));"
       "[p instanceof P, p instanceof Promise, Object.getPrototypeOf(p) === P.prototype, p.tag].join()",
       "true,true,true,1"},
      // The implicit constructor passes its arguments on.
      {"class P extends Promise {} var r; var p = new P(res => { r = res; }); typeof r + ',' + (p instanceof P)",
       "function,true"},
      // A bad executor throws from super, before the body goes on.
      {"class P extends Promise { constructor(e) { super(e); this.after = 1; } }"
       "try { new P(3); 'no throw' } catch (e) { e.name }",
       "TypeError"},
      // Errors: message and class kept; the name comes from the prototype.
      {"class E extends TypeError { constructor(m) { super(m); this.extra = 2; } }"
       "var e = new E('bad'); [e.message, e.extra, e instanceof TypeError, e instanceof E, String(e)].join()",
       "bad,2,true,true,TypeError: bad"},
      {"class N extends Error {} N.prototype.name = 'N'; String(new N('m'))", "N: m"},
      // Map and Set: their stores, filled from the iterable, and their methods.
      {"class M extends Map { twice(k) { return 2 * this.get(k); } }"
       "var m = new M([[1, 2]]); m.set(3, 4); [m.size, m.twice(1), m.has(3), m instanceof Map].join()",
       "2,4,true,true"},
      {"class S extends Set {} var s = new S([1, 1, 2]); [s.size, s.has(2), s instanceof S].join()", "2,true,true"},
      // A script parent still runs on the new object.
      {"class A { constructor(x) { this.x = x; } } class B extends A { constructor() { super(7); } }"
       "var b = new B(); b.x + ',' + (b instanceof A)",
       "7,true"},
  });
}

TEST(BuiltinSubclass, APromiseSubclassSettlesLaterAndChainsThroughItsOwnThen) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("class P extends Promise { then(f, g) { log('own then'); return super.then(f, g); } }"
           "var later; var p = new P(res => { later = res; });"
           "p.then(v => log('got ' + v)); setTimeout(() => later(4), 1);"
           "P.resolve(1).then(v => log('resolved ' + v));");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "own then,own then,resolved 1,got 4");
  });
}

TEST(BuiltinSubclass, InheritedStaticGettersSeeTheSubclass) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("class A { static get who() { return this.name; } } class B extends A {} B.who + A.who"), "BA");
  });
}

// Accessors named by a computed Symbol (a species getter, an iterator
// getter) are stored under the symbol, apart from a text that spells it.
TEST(BuiltinSubclass, ComputedSymbolAccessorNames) {
  expect_each_in_a_fresh_realm({
      {"class P extends Promise { static get [Symbol.species]() { return Promise; } }"
       "[P[Symbol.species] === Promise, P.resolve(1).then() instanceof P, P.resolve(1) instanceof P].join()",
       "true,false,true"},
      {"var o = { get [Symbol.iterator]() { return 5; }, get ['@@iterator']() { return 'text'; },"
       " set [Symbol.split](v) { this.s = v; }, get [{ toString() { return 'k'; } }]() { return 7; } };"
       "o[Symbol.split] = 4; [o[Symbol.iterator], o['@@iterator'], o.s, o.k].join()",
       "5,text,4,7"},
  });
}

// A subclass of Array makes real arrays: the length follows the elements,
// Array.isArray holds, and the methods that make a new array through the
// receiver's constructor make instances of the subclass.
TEST(BuiltinSubclass, ArraySubclassesMakeArraysWithTheSubclassPrototype) {
  expect_each_in_a_fresh_realm({
      {"class X extends Array {} var x = new X(); x.push(1, 2, 3); x[5] = 6;"
       "[Array.isArray(x), x.length, x instanceof X, x instanceof Array, Object.getPrototypeOf(x) === X.prototype,"
       " x.constructor === X].join()",
       "true,6,true,true,true,true"},
      // The arguments reach Array(...): one number is a length, more are elements.
      {"class X extends Array {} [new X(3).length, new X(4, 5).join(), new X('a').join()].join('|')", "3|4,5|a"},
      {"class X extends Array {} var x = new X(); x.push(1, 2, 3); x.length = 1; [x.length, x.join()].join()", "1,1"},
      {"class X extends Array {} var x = new X(1, 2, 3);"
       "[x.map(v => v * 2) instanceof X, x.filter(v => v > 1) instanceof X, x.slice(1) instanceof X,"
       " x.concat([4]) instanceof X, x.map(v => v * 2).join()].join()",
       "true,true,true,true,2,4,6"},
      // An explicit constructor, a getter, a method of the prototype, and two levels.
      {"class Bytes extends Array { constructor() { super(); this.push(0, 97, 115, 109); } get n() { return this.length; } }"
       "Bytes.prototype.first = function () { return this[0]; }; var b = new Bytes();"
       "[b.n, b.first(), JSON.stringify(b), new Uint8Array(b).length, [...b].length].join()",
       "4,0,[0,97,115,109],4,4"},
      {"class X extends Array {} class Y extends X {} var y = new Y(7, 8);"
       "[y.length, y instanceof X, y instanceof Y, Array.isArray(y), y.constructor === Y].join()",
       "2,true,true,true,true"},
      // A plain array is no subclass instance, and plain arrays keep their prototype.
      {"class X extends Array {} [[] instanceof X, Object.getPrototypeOf([]) === Array.prototype].join()", "false,true"},
  });
}

}  // namespace builtin_subclass_test
