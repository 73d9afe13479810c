// Map and Set, the native collector of iterables, the primitive wrappers,
// the Array and String statics and the escape/form codings, each against
// what node gives for the same script (BMP-only where lengths show).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace {

using js::Value;
using js_test::expect_outcomes;
using js_test::script_outcome;

TEST(KeyedCollections, MapKeysCompareWithSameValueZero) {
  expect_outcomes({
      {"var m = new Map([[NaN, 1], [0, 2]]); m.get(NaN) + ' ' + m.get(-0) + ' ' + m.size", "1 2 2"},
      {"var m = new Map([[1, 'a'], [1, 'b']]); m.size + m.get(1)", "1b"},
      // −0 is stored as +0, and a later −0 key finds it.
      {"var m = new Map([[-0, 'a']]); m.set(0, 'x'); 1 / [...m.keys()][0] + m.get(-0) + m.size", "Infinityx1"},
      {"var m = new Map(); var a = {}, b = {}; m.set(a, 1).set(b, 2).set('s', 3).set('s', 4); m.size + ' ' + m.get(a) + m.get(b) + m.get('s') + m.get({})",
       "3 124undefined"},
      {"var m = new Map([[1n, 'big'], [true, 't'], [null, 'n'], [undefined, 'u']]); m.get(1n) + m.get(true) + m.get(null) + m.get()",
       "bigtnu"},
      {"var m = new Map([['a', 1], ['b', 2], ['c', 3]]); [m.delete('b'), m.delete('zz'), [...m.keys()].join()].join(' ')",
       "true false a,c"},
      {"var m = new Map([[1, 2]]); [m.clear(), m.size, m.has(1)].join(' ')", " 0 false"},
      // An item must be an object, read by its indexes; the argument must be iterable.
      {"var m = new Map([{0: 'a', 1: 'b'}]); m.get('a')", "b"},
      {"new Map(['ab'])", "Uncaught TypeError: Iterator value ab is not an entry object"},
      {"new Map(5)", "Uncaught TypeError: 5 is not iterable"},
      {"new Set({})", "Uncaught TypeError: [object Object] is not iterable"},
      {"[new Map(undefined).size, new Map(null).size, new Map().size].join()", "0,0,0"},
      // The adder the collection inherits is what the constructor calls.
      {"var add = Set.prototype.add, n = 0; Set.prototype.add = function (v) { n++; return add.call(this, v * 2); };"
       "var s = new Set([1, 2]); Set.prototype.add = add; n + ' ' + [...s].join()",
       "2 2,4"},
      {"var set = Map.prototype.set; Map.prototype.set = 1; var r; try { new Map([]); } catch (e) { r = e.name; }"
       "Map.prototype.set = set; r + ' ' + new Map().size",
       "TypeError 0"},
      // A failing item closes the script iterator it came from.
      {"var closed = 0; var it = {[Symbol.iterator]() { return {next() { return {done: false, value: 7}; },"
       " return() { closed++; return {}; }}; }};"
       "try { new Map(it); } catch (e) { closed + e.name }",
       "1TypeError"},
      {"function* g() { yield [1, 'a']; yield [2, 'b']; } var m = new Map(g()); m.size + m.get(2)", "2b"},
      {"Object.prototype.toString.call(new Map()) + (new Map() instanceof Map) + Object.keys(new Map([[1, 2]])).length",
       "[object Map]true0"},
      {"typeof Map.prototype.set + ' ' + (new Map().constructor === Map)", "function true"},
      {"var g = Map.groupBy([1, 2, 3, 4, -0], x => x % 2 ? 'odd' : x === 0 ? 0 : 'even');"
       "[...g.keys()].join() + ' ' + g.get('odd').join() + ' ' + g.get('even').join() + ' ' + g.get(0).length",
       "odd,even,0 1,3 2,4 1"},
      {"Map.groupBy({length: 1, 0: 'a'}, function (x) { return x; })", "Uncaught TypeError: [object Object] is not iterable"},
      {"Map.groupBy(5, function (x) { return x; })", "Uncaught TypeError: 5 is not iterable"},
  });
}

TEST(KeyedCollections, SetKeepsInsertionOrderAndOneOfEachValue) {
  expect_outcomes({
      {"[...new Set('hello')].join()", "h,e,l,o"},
      {"var s = new Set([NaN, NaN, 0, -0]); s.size + ' ' + s.has(NaN) + ' ' + s.has(-0)", "2 true true"},
      {"var s = new Set([1, 2]); s.add(3).add(1); [s.size, [...s].join(), s.delete(2), s.delete(2), [...s].join()].join(' ')",
       "3 1,2,3 true false 1,3"},
      {"[...new Set(['x', 'y']).entries()].join('|')", "x,x|y,y"},
      {"var s = new Set(['a']); var t = []; s.forEach(function (v, k, c) { t.push(v + k + (c === s)); }); t.join()",
       "aatrue"},
  });
}

// Stores past the size where the hash index starts keep the same answers
// through deletes (positions move down), clears and re-adds.
TEST(KeyedCollections, LargeStoresAnswerThroughTheIndex) {
  expect_outcomes({
      {"var m = new Map(); for (var i = 0; i < 2000; i++) m.set('k' + i, i);"
       "for (var i = 0; i < 2000; i += 3) m.delete('k' + i);"
       "var ok = true; for (var i = 0; i < 2000; i++) ok = ok && m.get('k' + i) === (i % 3 ? i : undefined);"
       "ok + ' ' + m.size + ' ' + [...m.values()].slice(0, 4).join()",
       "true 1333 1,2,4,5"},
      {"var s = new Set(); for (var i = 0; i < 500; i++) s.add(i % 2 ? i : 'n' + i); s.delete(1); s.clear();"
       "s.add(3); s.add(3); s.size + ' ' + s.has(3) + s.has(5)",
       "1 truefalse"},
      {"var m = new Map(); for (var i = 0; i < 100; i++) m.set(i, i); m.set(-0, 'z'); m.size + m.get(0)", "100z"},
  });
}

// Iterators and forEach walk the live collection (ECMA-262 §24.1.5.2,
// §24.1.3.5): what is added before the walk gets there is visited, what is
// removed first is not, and a walk keeps its place when earlier entries go.
TEST(KeyedCollections, IteratorsAndForEachWalkTheLiveCollection) {
  expect_outcomes({
      {"var m = new Map([[1, 'a']]); var it = m.keys(); m.set(2, 'b'); [...it].join() + ' ' + m.size", "1,2 2"},
      // An entry is a new [key, value] array: changing it leaves the map alone.
      {"var m = new Map([[1, 'a']]); [...m.entries()][0][1] = 'z'; m.get(1)", "a"},
      {"var m = new Map([[1, 'a']]); var p = [...m][0]; p[0] = 2; p[1] = 'z'; m.get(1) + m.has(2)", "afalse"},
      {"var m = new Map([[1, 'a'], [2, 'b']]); var it = m.entries(); it.next(); m.set(2, 'B'); it.next().value.join()",
       "2,B"},
      {"var m = new Map([[1, 1], [2, 2], [3, 3]]); var seen = [];"
       "m.forEach(function (v, k) { seen.push(k); if (k === 1) { m.delete(2); m.set(4, 4); } }); seen.join()",
       "1,3,4"},
      // Deleting the entry just visited and those before does not skip the next.
      {"var s = new Set([1, 2, 3, 4]); var seen = []; s.forEach(function (v) { seen.push(v); s.delete(v); if (v === 2) s.delete(1); });"
       "seen.join() + ' ' + s.size",
       "1,2,3,4 0"},
      {"var s = new Set([1, 2, 3]); var it = s.values(); it.next(); s.delete(1); s.add(4); [...it].join()", "2,3,4"},
      // After a clear the walk goes on with what is added next; once done it stays done.
      {"var s = new Set([1, 2, 3]); var it = s.values(); it.next(); s.clear(); s.add(9);"
       "var a = it.next().value; var d = it.next().done; s.add(10); a + ' ' + d + ' ' + it.next().done",
       "9 true true"},
      // Deleted then added again: visited once more, at the end.
      {"var m = new Map([[1, 1], [2, 2]]); var seen = [];"
       "for (var [k] of m) { seen.push(k); if (seen.length === 1) { m.delete(1); m.set(1, 1); } } seen.join()",
       "1,2,1"},
      {"var m = new Map([[1, 1], [2, 2]]); var n = 0;"
       "try { m.forEach(function (v) { n++; if (v === 1) throw new Error('stop'); }); } catch (e) { n + e.message }",
       "1stop"},
      {"new Map([[1, 1]]).forEach(5)", "Uncaught TypeError: 5 is not a function"},
      {"new Map().forEach()", "Uncaught TypeError: undefined is not a function"},
      {"var it = new Set([1]).values(); it[Symbol.iterator]() === it", "true"},
      // One prototype per kind, whose next refuses the other kind's iterators.
      {"var mp = Object.getPrototypeOf(new Map().keys()); (mp === Object.getPrototypeOf(new Map().entries())) + ' ' +"
       "mp[Symbol.toStringTag] + ' ' + Object.getPrototypeOf(new Set().values())[Symbol.toStringTag]",
       "true Map Iterator Set Iterator"},
      {"try { new Map().keys().next.call(new Set().values()); } catch (e) { e.name }", "TypeError"},
      {"Array.from(new Set(['a', 'b']).entries()).join('|') + ' ' + new Set(new Map([[1, 2]]).keys()).has(1)",
       "a,a|b,b true"},
  });
}

// A method reaches only its own kind of collection (ECMA-262 §24.1.3, §24.2.3):
// a plain object, the prototype itself, the other kind or a primitive is a TypeError.
TEST(KeyedCollections, MethodsRefuseForeignReceivers) {
  const char* const kCalls[] = {
      "Map.prototype.get.call({}, 1)",        "Map.prototype.set.call(new Set(), 1, 2)",
      "Map.prototype.has.call(Map.prototype)", "Object.getOwnPropertyDescriptor(Map.prototype, 'size').get.call(1)",
      "Map.prototype.keys.call(null)",        "Map.prototype.forEach.call(new WeakMap(), function () {})",
      "Set.prototype.add.call({}, 5)",        "Set.prototype.values.call(new Map())",
      "Set.prototype.union.call([], new Set())", "Set.prototype.clear.call('ab')",
      "Map.prototype.getOrInsert.call({}, 1, 2)",
  };
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(script_outcome(std::string("try { ") + call + "; 'no error' } catch (e) { e.constructor.name }"),
              "TypeError");
  }
  expect_outcomes({
      {"Map()", "Uncaught TypeError: Constructor Map requires 'new'"},
      {"Set([])", "Uncaught TypeError: Constructor Set requires 'new'"},
  });
}

// The ES2025 set algebra over Sets and set-like operands: results keep the
// receiver's order then the operand's, compare with SameValueZero, and the
// operand's size, has and keys are checked before any element is read.
TEST(KeyedCollections, SetAlgebraReadsSetLikeOperands) {
  expect_outcomes({
      {"var s = new Set([1, 2, 3]); [...s.union(new Set([4, 1]))].join()", "1,2,3,4"},
      {"[...new Set([1, 2, 3]).intersection(new Set([3, 2, 9]))].join()", "2,3"},
      // The receiver is no larger: its own order; else the operand's keys are walked, in their order.
      {"[...new Set([3, 2]).intersection(new Set([2, 3, 9]))].join()", "3,2"},
      {"[...new Set([3, 2, 1]).intersection(new Set([2, 3]))].join()", "2,3"},
      {"[...new Set([1, 2, 3]).difference(new Set([2]))].join()", "1,3"},
      {"[...new Set([1, 2]).symmetricDifference(new Set([2, 3]))].join()", "1,3"},
      {"var s = new Set([1, 2]); [s.isSubsetOf(new Set([1, 2, 3])), s.isSubsetOf(new Set([1])),"
       " s.isSupersetOf(new Set([2])), s.isSupersetOf(new Set([2, 5])), s.isDisjointFrom(new Set([7])),"
       " s.isDisjointFrom(new Set([2, 7, 8]))].join()",
       "true,false,true,false,true,false"},
      {"1 / [...new Set([-0]).union(new Set())][0] + ' ' + new Set([NaN]).isSubsetOf(new Set([NaN]))", "Infinity true"},
      // A Map is set-like: its keys are the members.
      {"[...new Set([1, 2]).intersection(new Map([[2, 'x']]))].join()", "2"},
      {"var like = {size: 2, has: function (v) { return v === 1; }, keys: function () { return [1, 5].values(); }};"
       "[...new Set([1, 2, 3]).difference(like)].join() + ' ' + [...new Set([9]).union(like)].join()",
       "2,3 9,1,5"},
      // An early end closes the operand's keys iterator.
      {"var closed = 0; var like = {size: 1, has: function () { return false; }, keys: function () {"
       " return {next: function () { return {done: false, value: 9}; }, return: function () { closed++; return {}; }}; }};"
       "new Set([1, 2]).isSupersetOf(like) + ' ' + closed",
       "false 1"},
      {"new Set().union({size: NaN, has: function () {}, keys: function () {}})",
       "Uncaught TypeError: The 'size' property must be a number"},
      {"new Set().union({size: -1, has: function () {}, keys: function () {}})",
       "Uncaught RangeError: The 'size' property must not be negative"},
      {"new Set().union({size: 0, has: 1, keys: function () {}})",
       "Uncaught TypeError: The 'has' property must be a function"},
      {"new Set().union([1])", "Uncaught TypeError: The 'size' property must be a number"},
      {"new Set().union(5)", "Uncaught TypeError: 5 is not an object"},
      {"var s = new Set([1]); var u = s.union(s); (u !== s) + ' ' + (u instanceof Set) + ' ' + u.size", "true true 1"},
  });
}

// getOrInsert and getOrInsertComputed: the callback runs only for a missing
// key, gets the key with −0 made +0, and what it returns is stored even when
// it changed the map meanwhile.
TEST(KeyedCollections, GetOrInsertStoresOnlyMissingKeys) {
  expect_outcomes({
      {"var m = new Map([[1, 'a']]); [m.getOrInsert(1, 'b'), m.getOrInsert(2, 'c'), m.get(2), m.size].join()",
       "a,c,c,2"},
      {"var m = new Map(), n = 0; var f = function (k) { n++; return k * 2; };"
       "[m.getOrInsertComputed(3, f), m.getOrInsertComputed(3, f), n].join()",
       "6,6,1"},
      {"var m = new Map(); m.getOrInsertComputed(-0, function (k) { return 1 / k; })", "Infinity"},
      {"var m = new Map(); m.getOrInsertComputed(1, function () { m.set(1, 'inner'); return 'outer'; });"
       "m.get(1) + m.size",
       "outer1"},
      {"new Map([[1, 1]]).getOrInsertComputed(1, 5)", "Uncaught TypeError: 5 is not a function"},
  });
}

// The native collector: each input and what it yields, without running script.
TEST(KeyedCollections, IterateToVecCollectsEachKindOfInput) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    auto texts = [](const std::vector<Value>& values) {
      std::string out;
      for (const Value& v : values) out += (out.empty() ? "" : ",") + v.to_string();
      return out;
    };
    auto object = [](std::vector<std::pair<std::string, Value>> pairs) {
      return Value::object_from_pairs(std::move(pairs));
    };
    struct Case {
      const char* name;
      Value input;
      const char* want;
    };
    Value list = js::make_list_iterator({Value::number(1), Value::number(2), Value::number(3)});
    js::Completion first = js::get_member(list, "next").native_fn()(list, nullptr, 0);
    ASSERT_FALSE(first.thrown);
    const Case cases[] = {
        {"non-BMP string", Value::from_str("a\xF0\x9F\x98\x80z"), "a,\xF0\x9F\x98\x80,z"},
        {"array", Value::new_array({Value::number(1), Value::from_str("b")}), "1,b"},
        {"list iterator resumed mid-way", list, "2,3"},
        {"fractional length", object({{"length", Value::number(2.7)}, {"0", Value::from_str("a")},
                                      {"1", Value::from_str("b")}, {"2", Value::from_str("c")}}),
         "a,b"},
        {"negative length", object({{"length", Value::number(-1)}, {"0", Value::from_str("a")}}), ""},
        {"NaN length", object({{"length", Value::number(NAN)}, {"0", Value::from_str("a")}}), ""},
        {"string length", object({{"length", Value::from_str("2")}, {"0", Value::from_str("a")}}), "a,undefined"},
        {"length past the element limit", object({{"length", Value::number(1e15)}}), ""},
        {"Map", js::make_map_from_items({Value::new_array({Value::number(1), Value::from_str("x")})}), "1,x"},
        {"number", Value::number(42), ""},
        {"undefined", Value(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(js::iterate_to_vec(c.input)), c.want) << c.name;
    // The list iterator collected above is left exhausted.
    js::Completion after = js::get_member(list, "next").native_fn()(list, nullptr, 0);
    EXPECT_EQ(js::get_member(after.value, "done").to_string(), "true");
  });
}

// A native "next" is driven directly: a throw ends the list with what came
// before it, and an endless one stops at the cap.
thread_local int t_calls = 0;
js::Completion throwing_next(const Value&, const Value*, size_t) {
  if (++t_calls == 3) return js::throw_error("TypeError: third");
  return js::Completion::normal(js::iter_result_of(Value::number(t_calls), false));
}
js::Completion endless_next(const Value&, const Value*, size_t) {
  return js::Completion::normal(js::iter_result_of(Value::number(1), false));
}

TEST(KeyedCollections, IterateToVecDrivesNativeNext) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    t_calls = 0;
    Value throwing = Value::object_from_pairs({{"next", Value::new_native(throwing_next)}});
    EXPECT_EQ(js::iterate_to_vec(throwing).size(), 2u);
    Value endless = Value::object_from_pairs({{"next", Value::new_native(endless_next)}});
    EXPECT_EQ(js::iterate_to_vec(endless).size(), js::kNativeNextLimit);
  });
}

// Array iterators are list iterators with the Iterator prototype's helpers;
// the lazy helpers pull only what a value needs.
TEST(IteratorObjects, ArrayIteratorsAndHelpers) {
  expect_outcomes({
      {"[[...[5, 6].keys()].join(), [...[5, 6].values()].join(), [...[5, 6].entries()].join('|'),"
       " [7, 8][Symbol.iterator]().next().value].join(' ')",
       "0,1 5,6 0,5|1,6 7"},
      {"function* g() { for (let i = 0; ; i++) yield i; }"
       "g().filter(x => x % 2).map(x => x * 10).drop(1).take(3).toArray().join()",
       "30,50,70"},
      // Nothing runs until "next" is called.
      {"var n = 0; var h = [1, 2, 3].values().map(x => { n++; return x; }); var before = n; h.next(); before + ',' + n",
       "0,1"},
      {"function* g() { for (let i = 0; ; i++) yield i; }"
       "[g().take(5).reduce((a, b) => a + b), g().some(x => x > 3), g().take(3).every(x => x < 3), g().find(x => x > 4)].join()",
       "10,true,true,5"},
      {"[1, 2].values().flatMap(x => [x, x]).toArray().join() + ' ' + Iterator.from(new Set([3, 4])).toArray().join()",
       "1,1,2,2 3,4"},
      {"var closed = 0; var src = {next() { return {value: 1, done: false}; }, return() { closed++; return {}; }};"
       "var t = Iterator.prototype.take.call(src, 1); t.next(); var mid = closed; t.next(); mid + ',' + closed + ',' + t.next().done",
       "0,1,true"},
      {"class C extends Iterator { next() { this.n = (this.n || 0) + 1; return {done: this.n > 3, value: this.n}; } }"
       "new C().map(x => x * 2).toArray().join()",
       "2,4,6"},
      {"new Iterator()", "Uncaught TypeError: Abstract class Iterator not directly constructable"},
      {"[].values().take(-1)", "Uncaught RangeError: take/drop count must be a non-negative number"},
      {"[].values().reduce((a, b) => a)", "Uncaught TypeError: Reduce of empty iterator with no initial value"},
      {"var out = []; new Map([[1, 2]]).keys().forEach(k => out.push(k)); for (const x of [1, 2].values().map(x => x + 1)) out.push(x); out.join()",
       "1,2,3"},
  });
  expect_outcomes({
      // A string iterator inherits the Iterator prototype's helpers through %StringIteratorPrototype%.
      {"var it = 'a\\u00e9\\ud83d\\ude00'[Symbol.iterator](); [it.next().value, it.next().value, it.next().value.length,"
       " it.next().done, typeof it.map, it[Symbol.iterator]() === it].join()",
       "a,\xC3\xA9,1,true,function,true"},
      {"var out = []; for (const c of new String('xy')) out.push(c); out.join() + [...'ab'].length", "x,y2"},
  });
  // chunks and windows, as the iterator-chunking proposal defines them: the
  // size is checked (closing the receiver) before "next" is read; a last
  // short chunk is given, a short window only with "allow-partial" and only
  // when no full one came.
  expect_outcomes({
      {"function* g(n) { for (let i = 0; i < n; i++) yield i; }"
       "[g(5).chunks(2).toArray().join('|'), g(4).windows(3).toArray().join('|'), g(2).windows(3).toArray().length,"
       " g(2).windows(3, 'allow-partial').toArray().join('|'), g(3).windows(2, 'allow-partial').toArray().join('|')].join(' ')",
       "0,1|2,3|4 0,1,2|1,2,3 0 0,1 0,1|1,2"},
      {"var log = []; var src = {__proto__: Iterator.prototype, get next() { log.push('next'); return () => ({done: true}); },"
       " return() { log.push('return'); return {}; }};"
       "for (const args of [[0], [1.5], ['2'], [2 ** 32], [1, 'bad']]) try { src.windows(...args); } catch (e) { log.push(e.name); }"
       "src.chunks(1); log.join()",
       "return,RangeError,return,TypeError,return,TypeError,return,RangeError,return,TypeError,next"},
      // After the source ended, return does not reach it.
      {"var closed = 0; var src = {__proto__: Iterator.prototype, n: 0, next() { return {done: this.n++ > 2, value: this.n}; },"
       " return() { closed++; return {}; }};"
       "var c = src.chunks(2); c.next(); c.next(); c.return(); var w = src.windows(1); w.return(); closed",
       "1"},
      {"var it = [5, 6].values(); it.includes(6, Number.MAX_SAFE_INTEGER + 1)",
       "Uncaught RangeError: skippedElements must be a non-negative integer"},
  });
  // Iterator.zip and Iterator.zipKeyed (the joint-iteration proposal): the
  // three modes, padding, and the open iterators closed last first.
  expect_outcomes({
      {"var a = [1, 2, 3], b = ['x', 'y'];"
       "[Iterator.zip([a, b]).toArray().join('|'), Iterator.zip([a, b], {mode: 'longest', padding: [0, '-']}).toArray().join('|'),"
       " Iterator.zip([a, b], {mode: 'longest'}).toArray().length, Iterator.zip([]).next().done,"
       " JSON.stringify(Iterator.zipKeyed({p: a, q: b, r: undefined}).toArray())].join(' ')",
       "1,x|2,y 1,x|2,y|3,- 3 true [{\"p\":1,\"q\":\"x\"},{\"p\":2,\"q\":\"y\"}]"},
      {"var log = []; function src(name, n) { var i = 0; return {__proto__: Iterator.prototype,"
       " next() { return {done: i++ >= n, value: name + i}; }, return() { log.push(name); return {}; }}; }"
       "var z = Iterator.zip([src('a', 5), src('b', 1), src('c', 5)]); z.next(); z.next();"
       "var s = Iterator.zip([src('d', 5), src('e', 5)]); s.next(); s.return();"
       "try { Iterator.zip([src('f', 1), src('g', 2)], {mode: 'strict'}).toArray(); } catch (e) { log.push(e.name); }"
       "log.join()",
       "c,a,e,d,g,TypeError"},
      {"Iterator.zip([[1]], {mode: 'widest'})",
       "Uncaught TypeError: Iterator.zip mode must be \"shortest\", \"longest\" or \"strict\""},
      {"var p = Object.getPrototypeOf(Iterator.zipKeyed({k: [1]}).next().value); p === null", "true"},
  });
  // Iterator.prototype's tag and constructor are accessors whose setters
  // write on the receiver, never on the prototype.
  expect_outcomes({
      {"var d = Object.getOwnPropertyDescriptor(Iterator.prototype, Symbol.toStringTag);"
       "var o = Object.create(Iterator.prototype); o[Symbol.toStringTag] = 'Mine'; o.constructor = 1;"
       "[typeof d.get, typeof d.set, d.enumerable, Iterator.prototype.constructor === Iterator,"
       " Object.prototype.toString.call(o), Object.getOwnPropertyNames(o).join(), Iterator.prototype[Symbol.toStringTag]].join()",
       "function,function,false,true,[object Mine],constructor,Iterator"},
      {"Iterator.prototype[Symbol.toStringTag] = 'x'", "Uncaught TypeError: Cannot assign to this property of Iterator.prototype"},
  });
  base::run_with_stack(base::kEngineThreadStack, [] {
    // The items iterator: no helper methods, a fresh done result every time.
    Value it = js::make_items_iterator({Value::from_str("a")});
    EXPECT_TRUE(js::get_member(it, "map").is_undefined());
    js::NativeFn next = js::get_member(it, "next").native_fn();
    EXPECT_EQ(js::get_member(next(it, nullptr, 0).value, "value").to_string(), "a");
    Value done1 = next(it, nullptr, 0).value, done2 = next(it, nullptr, 0).value;
    EXPECT_EQ(js::get_member(done1, "done").to_string(), "true");
    EXPECT_FALSE(js::strict_equals(done1, done2));
  });
}

TEST(PrimitiveWrappers, ConstructingMakesObjectsThatReadAsTheirPrimitive) {
  expect_outcomes({
      {"var s = new String('ab'); [typeof s, s.length, s[1], s.toUpperCase(), s + 'c', s == 'ab', s === 'ab'].join()",
       "object,2,b,AB,abc,true,false"},
      {"var n = new Number(2.5); [typeof n, n * 2, n.toFixed(2), n.valueOf() === 2.5, n instanceof Number].join()",
       "object,5,2.50,true,true"},
      {"var s = new String('ab'); [s.hasOwnProperty('length'), s.hasOwnProperty('1'), s.hasOwnProperty('2'),"
       " Object.getOwnPropertyDescriptor(s, '0').enumerable].join()",
       "true,true,false,true"},
      {"var b = new Boolean(false); [typeof b, b ? 't' : 'f', b.valueOf()].join()", "object,t,false"},
      {"[Object.prototype.toString.call(new Number(1)), Object.prototype.toString.call(new String(''))].join()",
       "[object Number],[object String]"},
      {"[Number(' 12 '), Number(), Number({}), String(), Boolean(''), Boolean([])].join()", "12,0,NaN,,false,true"},
      {"new String(Symbol('x'))", "Uncaught TypeError: Cannot convert a Symbol value to a string"},
      {"[Number.isInteger(5.0), Number.isInteger(5.5), Number.isInteger(Infinity), Number.isSafeInteger(2 ** 53),"
       " Number.isSafeInteger(-(2 ** 53 - 1)), Number.isNaN('NaN'), Number.isFinite('1')].join()",
       "true,false,false,false,true,false,false"},
  });
}

// What a script adds to String.prototype, Number.prototype,
// Boolean.prototype or Object.prototype reaches the primitives (polyfills
// and older libraries extend them); each primitive's prototype is its
// constructor's, and the methods there check their receiver. Expected texts
// are node's on the same scripts.
TEST(PrimitiveWrappers, PrimitivesReadWhatTheirPrototypesGain) {
  expect_outcomes({
      {"String.prototype.shout = function () { return this.toUpperCase() + '!' }; 'hi'.shout()", "HI!"},
      {"Number.prototype.double = function () { return this * 2 }; (21).double()", "42"},
      {"Boolean.prototype.flip = function () { return !this.valueOf() }; true.flip()", "false"},
      {"Object.prototype.q = 3; [(5).q, 's'.q, true.q, [].q, ({}).q, Symbol().q].join()", "3,3,3,3,3,3"},
      {"[Object.getPrototypeOf(1) === Number.prototype, Object.getPrototypeOf(true) === Boolean.prototype,"
       " Object.getPrototypeOf(Symbol()) === Symbol.prototype, Object.getPrototypeOf(1n) === BigInt.prototype,"
       " 'x'.nothing, (1).nothing].join()",
       "true,true,true,true,,"},
      {"[true.toString(), String(false), new Boolean(true).toString(), Boolean.prototype.toString(),"
       " Number.prototype.toString(), Number.prototype.hasOwnProperty('toFixed'), (5).toFixed === Number.prototype.toFixed].join()",
       "true,false,true,false,0,true,true"},
      {"try { Boolean.prototype.valueOf.call(1) } catch (e) { e.name }", "TypeError"},
      {"try { Number.prototype.toFixed.call('1') } catch (e) { e.name }", "TypeError"},
      {"const s = Symbol('d'); [s.toString(), Symbol().toString(), s.valueOf() === s, s.description,"
       " Symbol.prototype.toString.call(Object(s))].join()",
       "Symbol(d),Symbol(),true,d,Symbol(d)"},
      {"try { new Symbol() } catch (e) { e.name }", "TypeError"},
      {"[(5).toExponential(), (0.00015).toExponential(), (123.456).toPrecision(2), (1.005).toFixed(2)].join()",
       "5e+0,1.5e-4,1.2e+2,1.00"},
      {"try { (1).toPrecision(101) } catch (e) { e.name }", "RangeError"},
  });
}

TEST(ArrayAndStringStatics, ConstructionFromIsArrayAndRaw) {
  expect_outcomes({
      {"[Array(3).length, new Array(1, 2).join(), new Array('3').length, Array.of(7, 8).join()].join(' ')",
       "3 1,2 1 7,8"},
      {"new Array(4294967295)", "Uncaught RangeError: Invalid array length"},
      {"Array(2 ** 28)", "Uncaught RangeError: Invalid array length"},
      {"new Array(-1)", "Uncaught RangeError: Invalid array length"},
      {"Array.from({length: 1e15})", "Uncaught RangeError: Invalid array length"},
      {"[Array.isArray([]), Array.isArray({length: 0})].join()", "true,false"},
      {"Array.from(new Set([1, 2, 2])).join() + ' ' + Array.from(new Map([[1, 'a']]).values()).join()", "1,2 a"},
      {"function* g() { yield 1; yield 2; } Array.from(g(), function (x, i) { return x * 10 + i; }).join()", "10,21"},
      {"Array.from({length: 2.7, 0: 'a', 1: 'b'}).join()", "a,b"},
      {"[String.raw({raw: ['a', 'b', 'c']}, 1, 2), String.raw({raw: ['a', 'b', 'c']}, 1),"
       " String.raw({raw: ['a', 'b', 'c']}, 1, 2, 3), String.raw`x\\n${1}`].join(' ')",
       "a1b2c a1bc a1b2c x\\n1"},
  });
}

TEST(EscapeCoding, EscapeAndUnescape) {
  expect_outcomes({
      {"escape('a b\\u00e9\\u20ac@*_+-./')", "a%20b%E9%u20AC@*_+-./"},
      {"escape('\\ud83d\\ude00')", "%uD83D%uDE00"},
      {"unescape('%u20AC%E9%41')", "\xE2\x82\xAC\xC3\xA9" "A"},
      // A %u surrogate pair is one character; a lone surrogate and
      // ill-formed sequences stay as they are written.
      {"unescape('%uD83D%uDE00') === '\\ud83d\\ude00'", "true"},
      {"unescape('%uD83D!%zz%u12%4%')", "%uD83D!%zz%u12%4%"},
      {"escape()", "undefined"},
      {"unescape(escape('x\\u00ff\\u0100y'))", "x\xC3\xBF\xC4\x80y"},
  });
  EXPECT_EQ(js::form_urlencode("a b+c"), "a+b%2Bc");
  EXPECT_EQ(js::form_urlencode("~!*'()#%20\xC3\xA9"), "~!*'()%23%2520%C3%A9");
}

}  // namespace
