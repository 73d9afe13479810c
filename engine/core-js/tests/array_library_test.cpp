// The array library on any receiver and the iterator helpers, against node's
// answers to the same scripts (node 20, and the standard's text where node
// lacks a method): array-like and proxy receivers see exactly the standard's
// reads and writes (the read-only methods write nothing back), flat and
// flatMap with their depths and the bound on nesting, sort with undefined
// last, Object.groupBy and Map.groupBy, and the helpers' laziness, closing
// and errors.
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace {

// Runs small scripts through js_test::expect_outcomes and compares each one's final value, as
// text, with the expected string beside it. Most scripts join several answers with a separator, so
// one mismatch points to a position in that string. Scripts that should fail catch the exception
// themselves and return its name, sometimes with the message. Proxies, counters and patched
// prototypes make visible the steps that a result alone would hide.
TEST(ArrayLibrary, ArrayLikeReceivers) {
  // The logs pin the order of property accesses. In the first script index 1 is a hole: indexOf,
  // lastIndexOf and slice ask "has" before reading, so slice never gets 1, while includes and join
  // read it directly and see undefined. That is why includes(undefined) is true and join gives
  // "a-". In the second, shift writes 0, deletes 1 and then sets the length, and unshift moves the
  // old element to 1 before writing 0. every on the number 5 is true because its length counts as
  // 0.
  js_test::expect_outcomes({
      {R"js((() => { const log = []; const target = {length: 2, 0: 'a', 5: 'x'}; const p = new Proxy(target, { get(t, k, r) { if (typeof k === 'string') log.push('get ' + k); return Reflect.get(t, k, r); }, has(t, k) { log.push('has ' + String(k)); return Reflect.has(t, k); }, set(t, k, v, r) { log.push('set ' + k); return Reflect.set(t, k, v, r); }, deleteProperty(t, k) { log.push('delete ' + k); return Reflect.deleteProperty(t, k); } }); const r = [Array.prototype.indexOf.call(p, 'a'), Array.prototype.includes.call(p, undefined), Array.prototype.join.call(p, '-'), Array.prototype.slice.call(p, 0).length, Array.prototype.lastIndexOf.call(p, 'a')]; return r.join(',') + ' / ' + log.join(' ') + ' / ' + JSON.stringify(target); })())js",
       R"js(0,true,a-,2,0 / get length has 0 get 0 get length get 0 get 1 get length get 0 get 1 get length has 0 get 0 has 1 get length has 1 has 0 get 0 / {"0":"a","5":"x","length":2})js"},
      {R"js((() => { const log = []; const target = {length: 2, 0: 'a', 1: 'b'}; const p = new Proxy(target, { set(t, k, v, r) { log.push('set ' + k); return Reflect.set(t, k, v, r); }, deleteProperty(t, k) { log.push('delete ' + k); return Reflect.deleteProperty(t, k); } }); const r = [Array.prototype.push.call(p, 'c'), Array.prototype.pop.call(p), Array.prototype.shift.call(p), Array.prototype.unshift.call(p, 'z'), Array.prototype.reverse.call(p) === p]; return r.join(',') + ' / ' + log.join(' ') + ' / ' + JSON.stringify(target); })())js",
       R"js(3,c,a,2,true / set 2 set length delete 2 set length set 0 delete 1 set length set 1 set 0 set length set 0 set 1 / {"0":"b","1":"z","length":2})js"},
      // typed arrays, arguments objects, strings and numbers as receivers
      {R"js([Array.prototype.indexOf.call(new Uint8Array([3, 1, 2]), 2), Array.prototype.map.call(new Uint8Array([3, 1, 2]), x => x * 2).join(), (function () { return Array.prototype.slice.call(arguments, 1).join(); })(1, 2, 3), Array.prototype.map.call('ab', c => c + c).join(), Array.prototype.every.call(5, x => false)].join('|'))js",
       R"js(2|6,2,4|2,3|aa,bb|true)js"},
  });
}

// flat goes down one level by default, so the nested sample has 3 elements; depth 0, -1 and 'x'
// (which converts to 0) all leave 2. The array that contains itself must end in a RangeError,
// while 100000 finite levels must flatten to the single 0, so neither case may exhaust the native
// stack.
TEST(ArrayLibrary, FlatAndTheCopyingMethods) {
  // Negative positions count from the end: with(-1, 9) replaces index 2 of three. copyWithin(2, 0)
  // copies onto an overlapping range, and a plain forward copy would give 1,2,1,2,1 where
  // 1,2,1,2,3 is expected. includes finds NaN, which strict equality would miss.
  js_test::expect_outcomes({
      {R"js([[1, [2, [3, [4]]]].flat().length, [1, [2, [3, [4]]]].flat(0).length, [1, [2, [3, [4]]]].flat(2).length, [1, [2, [3, [4]]]].flat(Infinity).join(), [1, [2, [3, [4]]]].flat(-1).length, [1, [2]].flat('x').length, [[1], 2].flatMap(x => [x, [x]]).length, Array.prototype.flat.call({length: 2, 0: [1, 2], 1: 3}).join()].join('|'))js",
       R"js(3|2|4|1,2,3,4|2|2|4|1,2,3)js"},
      {R"js((() => { const a = [1]; a.push(a); try { a.flat(Infinity); } catch (e) { return e.name + ': ' + e.message; } })())js",
       R"js(RangeError: Invalid array length)js"},
      {R"js((() => { let d = [0]; for (let i = 0; i < 100000; i++) d = [d]; return d.flat(Infinity).join(); })())js",
       R"js(0)js"},
      {R"js([[1, 2, 3].with(-1, 9).join(), [1, 2, 3].toReversed().join(), [1, 2, 3, 4].toSpliced(1, 2, 'x').join(), [1, 2, 3, 4, 5].copyWithin(0, 3).join(), [1, 2, 3, 4, 5].copyWithin(2, 0).join(), [1, 2, 3].at(-1), [1, 2, 1].lastIndexOf(1, 1), [1, 2, NaN].includes(NaN, 2), [1, 2, 3].indexOf(3, -1)].join('|'))js",
       R"js(1,2,9|3,2,1|1,x,4|4,5,3,4,5|1,2,1,2,3|3|0|true|2)js"},
      {R"js((() => { try { [1, 2, 3].with(5, 0); } catch (e) { return e.name + ': ' + e.message; } })())js",
       R"js(RangeError: Invalid index)js"},
  });
}

// Without a comparator, elements compare as strings, so 10 comes before 9. An undefined element
// sorts last and joins as empty text, which explains the trailing comma in the first answer.
TEST(ArrayLibrary, SortAndGroups) {
  // Sorting the array-like moves its hole to the end: c, hole, a becomes a, c, and index 2 is
  // deleted while length stays 3. Groups keep the order in which their keys first appear, so odd
  // precedes even. The object's prototype is null and joins as nothing, hence the two adjacent
  // bars.
  js_test::expect_outcomes({
      {R"js([[3, undefined, 1, 'b', 2].sort().join(), String([undefined, 'a', 'z'].sort()), JSON.stringify(Array.prototype.sort.call({length: 3, 0: 'c', 2: 'a'})), [10, 9, 1].sort().join(), [3, 1, 2].toSorted((a, b) => b - a).join()].join('|'))js",
       R"js(1,2,3,b,|a,z,|{"0":"a","1":"c","length":3}|1,10,9|3,2,1)js"},
      {R"js((() => { try { [1, 2].sort(1); } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { [1, 2].map(1); } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { const g = Object.groupBy([1, 2, 3, 4], x => x % 2 ? 'odd' : 'even'); const m = Map.groupBy([1, 2, 3], x => x % 2); return [Object.keys(g).join(), g.odd.join(), Object.getPrototypeOf(g), m.get(1).join(), m.get(0).join()].join('|'); })())js",
       R"js(odd,even|1,3||1,3|2)js"},
  });
}

// Results built through a species constructor (a receiver whose
// constructor names one), the names and lengths of the methods, and the
// conversions of lengths and counts that must throw.
TEST(ArrayLibrary, SpeciesNamesAndConversions) {
  // The constructor records its argument as made, which shows how each method creates its result:
  // map passes 3, slice passes the count 2, and filter, concat, flat and flatMap pass 0. Only
  // slice, concat and splice then write length, so only their results have that key. A species of
  // null falls back to a normal array, whereas 5 throws. The counter got shows that the valueOf
  // getter runs once before its exception gets out.
  js_test::expect_outcomes({
      {R"js((() => { const a = [1, 2, 3]; a.constructor = {}; a.constructor[Symbol.species] = function (n) { this.made = n; }; return JSON.stringify([a.map(x => x * 2), a.filter(x => x > 1), a.slice(1), a.concat([4]), a.flat(), a.flatMap(x => [x])]); })())js",
       R"js([{"0":2,"1":4,"2":6,"made":3},{"0":2,"1":3,"made":0},{"0":2,"1":3,"made":2,"length":2},{"0":1,"1":2,"2":3,"3":4,"made":0,"length":4},{"0":1,"1":2,"2":3,"made":0},{"0":1,"1":2,"2":3,"made":0}])js"},
      {R"js((() => { const b = [1, 2, 3, 4]; b.constructor = {[Symbol.species]: function (n) { this.made = n; }}; return JSON.stringify([b.splice(1, 2), b]); })())js",
       R"js([{"0":2,"1":3,"made":2,"length":2},[1,4]])js"},
      {R"js((() => { const d = [1]; d.constructor = {[Symbol.species]: 5}; try { d.slice(); } catch (e) { return e.name + ': ' + e.message; } })())js",
       R"js(TypeError: object.constructor[Symbol.species] is not a constructor)js"},
      {R"js((() => { const e = [1]; e.constructor = {[Symbol.species]: null}; e.x = 1; return [Array.isArray(e.flat()), Array.isArray(e.map(x => x)), Array[Symbol.species] === Array, Array.isArray('x'.match(/x/).slice())].join(); })())js",
       R"js(true,true,true,true)js"},
      {R"js([[].push.name, [].push.length, [].slice.length, [].splice.length, [].copyWithin.length, [].with.length, [].values.name, [][Symbol.iterator].name, [].toString.name, Array.prototype.fill.length].join())js",
       R"js(push,1,2,2,2,2,values,values,toString,1)js"},
      {R"js((() => { const out = []; for (const f of [() => [].at.call({length: Symbol()}, 0), () => [].indexOf.call({length: 1n}, 0), () => [1].at(Symbol())]) { try { f(); out.push('no throw'); } catch (e) { out.push(e.name); } } let got = 0; try { +{ get valueOf() { got++; throw new RangeError('v'); } }; } catch (e) { out.push(e.name + got); } out.push(String(+{ get valueOf() { return () => 7; } })); return out.join('|'); })())js",
       R"js(TypeError|TypeError|TypeError|RangeError1|7)js"},
      {R"js([String(Symbol.iterator), Symbol.asyncIterator.description, Symbol('x').toString(), Symbol.for('a:b').description, String(Symbol.for('a:b'))].join('|'))js",
       R"js(Symbol(Symbol.iterator)|Symbol.asyncIterator|Symbol(x)|a:b|Symbol(a:b))js"},
  });
}

// Inherited index properties seen by `in` and the generic methods, the
// statics with a constructor receiver, the String receiver's read-only
// length, the species getter and toString's steps (answers from node).
TEST(ArrayLibrary, InheritedIndicesReceiversAndStatics) {
  // The scripts delete their prototype properties before they finish, so the patched indices do
  // not linger in that realm. Array.from constructs its receiver without arguments for an
  // iterable, so a.n is undefined and joins as empty, but with the length 2 for an array-like.
  // push on an empty string throws even with nothing to add, because it still writes the read-only
  // length; reverse on 'a' has nothing to swap and succeeds. In the toLocaleString case n is 3,
  // one call for each obj.
  js_test::expect_outcomes({
      {"Object.prototype[5] = 3; Function.prototype[0] = 1; Boolean.prototype[0] = 2; "
       "var f = function () {}; "
       "var r = [5 in {}, 0 in f, 0 in new Boolean(false), 1 in {}, [].indexOf.call({ length: 6 }, 3)]; "
       "delete Object.prototype[5]; delete Function.prototype[0]; delete Boolean.prototype[0]; r.join()",
       "true,true,true,false,5"},
      {"Boolean.prototype[0] = 'x'; Boolean.prototype.length = 1; var seen = []; "
       "[].forEach.call(false, function (v) { seen.push(v); }); delete Boolean.prototype[0]; "
       "delete Boolean.prototype.length; seen.join()",
       "x"},
      {"function C(n) { this.n = n; } var a = Array.from.call(C, [1, 2, 3], function (x) { return x * 2; "
       "}); var b = Array.from.call(C, { length: 2, 0: 'x', 1: 'y' }); "
       "[a instanceof C, a.n, a.length, a[2], b instanceof C, b.n, b.length, b[1], Array.from.call(Object, []).constructor === Object].join()",
       "true,,3,6,true,2,2,y,true"},
      {"function T(n) { this.n = n; } var o = Array.of.call(T, 'p', 'q'); "
       "[o instanceof T, o.n, o.length, o[1], Array.isArray(Array.of.call(undefined, 1))].join()",
       "true,2,2,q,true"},
      {"var t = function (f) { try { return String(f()); } catch (e) { return e.name; } }; "
       "[t(function () { return [].push.call(''); }), t(function () { return [].pop.call(''); "
       "}), t(function () { return [].shift.call('ab'); }), t(function () { return [].reverse.call('a'); "
       "})].join()",
       "TypeError,TypeError,TypeError,a"},
      {"var d = Object.getOwnPropertyDescriptor(Array, Symbol.species); "
       "[typeof d.get, d.get.name, d.set, d.enumerable, d.configurable, d.get.call(5)].join()",
       "function,get [Symbol.species],,false,true,5"},
      {"[Array.prototype.toString.call(true), Array.prototype.toString.call({ join: function () { return 'J'; "
       "} }), Array.prototype.toString.call({}), Object.keys(Array.prototype[Symbol.unscopables]).length].join()",
       "[object Boolean],J,[object Object],16"},
      // toLocaleString asks each element but undefined and null; a cycle
      // gives "".
      {"var n = 0; var obj = { toLocaleString: function () { n++; return 'o'; } };"
       " var r = [[undefined, obj, null, obj, obj].toLocaleString(), n]; var a = [1]; a.push(a); r.push(a.toLocaleString());"
       " r.push(Array.prototype.toLocaleString.call({ length: 2, 0: obj, 1: 5 }));"
       " try { [{ toLocaleString: 1 }].toLocaleString(); } catch (e) { r.push(e.name); }"
       " r.push([].toLocaleString === Object.prototype.toLocaleString, [].toLocaleString.length); r.join(' | ')",
       ",o,,o,o | 3 | 1, | o,5 | TypeError | false | 0"},
  });
}

// Source iterators are written by hand with counters in next or return, since built-in array
// iterators have no return method and could not show whether a helper closed them.
TEST(IteratorHelpers, LazinessClosingAndErrors) {
  // Building map and filter calls nothing; the first next handles only 5, and toArray brings the
  // calls to 4, dropping 1 because its double, 2, is not above 2. take(2) closes the endless
  // source on the third next and not again on the fourth. The closing count of 3 comes from map
  // rejecting a non-function, the callback that throws, and some stopping at its first match. The
  // helper h fails when its own callback calls next on it.
  js_test::expect_outcomes({
      {R"js((() => { let calls = 0; const it = [5, 1, 2, 8].values().map(x => { calls++; return x * 2; }).filter(x => x > 2); const before = calls; const first = it.next().value; return [before, first, calls, it.toArray().join(), calls].join('|'); })())js",
       R"js(0|10|1|4,16|4)js"},
      {R"js((() => { let returns = 0; const src = { i: 0, next() { return { value: this.i++, done: false }; }, return() { returns++; return {}; }, __proto__: Iterator.prototype }; const t = src.take(2); const out = [t.next().value, t.next().value, t.next().done, t.next().done, returns]; return out.join('|'); })())js",
       R"js(0|1|true|true|1)js"},
      {R"js((() => { const out = []; for (const n of [-1, NaN, undefined]) { try { [].values().take(n); } catch (e) { out.push(e.name + ': ' + e.message); } } try { [].values().drop(-1); } catch (e) { out.push(e.name); } return out.join('|'); })())js",
       R"js(RangeError: take/drop count must be a non-negative number|RangeError: take/drop count must be a non-negative number|RangeError: take/drop count must be a non-negative number|RangeError)js"},
      {R"js((() => { let h; h = [1, 2].values().map(x => h.next()); try { h.next(); } catch (e) { return e.name + ': ' + e.message; } })())js",
       R"js(TypeError: Iterator helper is already running)js"},
      {R"js((() => { let closed = 0; const src = { next() { return { value: 1, done: false }; }, return() { closed++; return {}; }, __proto__: Iterator.prototype }; const out = []; try { src.map(1); } catch (e) { out.push(e.name); } try { src.map(() => { throw new Error('cb'); }).next(); } catch (e) { out.push(e.message); } out.push(src.some(x => x === 1)); out.push(closed); return out.join('|'); })())js",
       R"js(TypeError|cb|true|3)js"},
      {R"js([Iterator.from({ next() { return { done: true }; } }).next().done, [...Iterator.from('ab')].join(), [1, 2].values().drop(1).toArray().join(), Iterator.concat([1], [2, 3]).toArray().join(), [1, 2].values() instanceof Iterator, [1, 2, 3].values().reduce((a, b) => a + b)].join('|'))js",
       R"js(true|a,b|2|1,2,3|true|6)js"},
  });
}

}  // namespace
