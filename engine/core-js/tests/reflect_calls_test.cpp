// Reflect.construct: construction as `new` performs it, newTarget's
// prototype, the argument list of an array-like object with its getters,
// and the errors of a target that cannot be constructed; Reflect.get/set
// with a receiver; the built-ins' own name and length.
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
      // A bound target takes newTarget along, and its bound arguments come first, innermost binding first.
      {"function F(a, b, c) { this.s = [a, b, c].join(''); } function P() {} var B = F.bind(null, 1).bind(null, 2);"
       "var o = Reflect.construct(B, [3], P); var q = Reflect.construct(new Proxy(B, {}), [4], B);"
       "[o.s, o instanceof P, q.s, q instanceof F].join()",
       "123,true,124,true"},
  });
}

// A receiver other than the target is `this` for accessors and takes the
// data property a set creates; the namespace's members are not enumerable.
TEST(ReflectCalls, ReceiversAndTheNamespaceObject) {
  js_test::expect_outcomes({
      {"var o = {}; Object.defineProperty(o, 'x', {get() { return this.y; }}); var r = {y: 42};"
       "Reflect.get(o, 'x', r) + ' ' + Reflect.get(Object.create(o), 'x', r)",
       "42 42"},
      {"var t = {p: 43}, r = {p: 44}; Reflect.set(t, 'p', 42, r) + ' ' + t.p + ' ' + r.p", "true 43 42"},
      {"var t = {}, r = {}; Reflect.set(t, 'p', 1, r) + ' ' + t.hasOwnProperty('p') + ' ' +"
       " JSON.stringify(Object.getOwnPropertyDescriptor(r, 'p'))",
       "true false {\"value\":1,\"writable\":true,\"enumerable\":true,\"configurable\":true}"},
      {"var seen; var t = {set p(v) { seen = this; }}, r = {}; Reflect.set(t, 'p', 1, r) + ' ' + (seen === r)", "true true"},
      {"var t = {get p() { return 1; }}; Reflect.set(t, 'p', 2, {})", "false"},
      {"var r = {}; Object.defineProperty(r, 'p', {value: 0}); Reflect.set({}, 'p', 1, r) + ' ' + r.p", "false 0"},
      {"Reflect.set({}, 'p', 1, 5)", "false"},
      {"Object.keys(Reflect).length + ' ' + Object.getOwnPropertyNames(Reflect).length", "0 13"},
      // The argument list is read as script reads it; a key converts before the lookup;
      // a proxy's setPrototypeOf trap answers, and its throw is heard.
      {"var l = {}; Object.defineProperty(l, 'length', {get() { return 2; }}); l[0] = 'a';"
       "Reflect.apply(function () { return arguments.length + ':' + arguments[0] + arguments[1]; }, null, l)",
       "2:aundefined"},
      {"Reflect.has({}, {toString() { throw new RangeError('key'); }})", "Uncaught RangeError: key"},
      {"Reflect.has({a: undefined}, {toString() { return 'a'; }})", "true"},
      {"Reflect.setPrototypeOf(new Proxy({}, {setPrototypeOf() { throw new RangeError('trap'); }}), {})",
       "Uncaught RangeError: trap"},
      {"Reflect.setPrototypeOf(new Proxy({}, {setPrototypeOf: () => false}), {})", "false"},
      {"Object.prototype.toString.call(Reflect) + ' ' + Object.prototype.toString.call(JSON)", "[object Reflect] [object JSON]"},
      {"var d = Object.getOwnPropertyDescriptor(Reflect, Symbol.toStringTag); d.writable + ' ' + d.enumerable", "false false"},
  });
}

// Built-ins carry "name" and "length" as own, non-writable, non-enumerable,
// configurable properties; once deleted they read Function.prototype's.
TEST(BuiltinSignatures, NameAndLengthAreOwnAndDeletable) {
  js_test::expect_outcomes({
      {"[JSON.parse, JSON.stringify, JSON.rawJSON, JSON.isRawJSON, Reflect.apply, Reflect.construct,"
       " Reflect.getOwnPropertyDescriptor, Object.keys, Object.values, Object.entries, Function.prototype.call,"
       " Function.prototype.apply, Function.prototype.bind].map(f => f.name + '/' + f.length).join(' ')",
       "parse/2 stringify/3 rawJSON/1 isRawJSON/1 apply/3 construct/2 getOwnPropertyDescriptor/2 keys/1 values/1"
       " entries/1 call/1 apply/2 bind/1"},
      {"JSON.stringify(Object.getOwnPropertyDescriptor(Reflect.set, 'length'))",
       "{\"value\":3,\"writable\":false,\"enumerable\":false,\"configurable\":true}"},
      {"Object.getOwnPropertyNames(JSON.parse).join() + ' ' + Object.keys(JSON.parse).length", "length,name 0"},
      {"var f = Reflect.has; f.name = 'x'; f.length = 9; f.name + f.length", "has2"},
      {"var f = Reflect.ownKeys; [delete f.name, f.hasOwnProperty('name'), JSON.stringify(f.name),"
       " Object.getOwnPropertyNames(f).join(), Reflect.ownKeys.length].join(' ')",
       "true false \"\" length 1"},
      {"var c = Object.entries; delete c.length; c.length + ' ' + c.hasOwnProperty('length') + ' ' + c.name", "0 false entries"},
      // Function.prototype's additions reach built-ins and bound functions.
      {"Function.prototype.extra = 12; [JSON.parse.extra, Reflect.get.extra, (function () {}).bind(null).extra].join()",
       "12,12,12"},
  });
}

}  // namespace
