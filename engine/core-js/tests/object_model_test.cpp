// Property attributes and the Object natives over them: every descriptor
// combination defined and read back (and seen by keys and for-in), frozen
// objects that stay frozen, the statics' conversions and errors, class tags
// by Object.prototype.toString, and proxies with their traps and revocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace object_model_test {

using js_test::expect_outcomes;
using js_test::script_outcome;

// A descriptor and where the property shows, as one line of text.
constexpr const char* kShow = R"(
function show(o, k) {
  var d = Object.getOwnPropertyDescriptor(o, k);
  if (d === undefined) return "none";
  var parts = [];
  for (var n in d) parts.push(n + "=" + (typeof d[n] === "function" ? "fn" : String(d[n])));
  var forin = [];
  for (var f in o) forin.push(f);
  return parts.join(",") + " keys:" + Object.keys(o).join("") + " forin:" + forin.join("") +
      " names:" + Object.getOwnPropertyNames(o).join("");
}
)";

// Puts the show helper in front of the script. The outcome is the value of the script's last
// expression, so callers end with a call such as show(o, 'x') and get its line of text back.
std::string shown(const std::string& script) { return script_outcome(std::string(kShow) + script); }

// Spells a bool the way script source and String(true) both write it, so one helper serves the
// generated descriptors and the expected text.
std::string flag(bool b) { return b ? "true" : "false"; }

// Defines one property per combination on a fresh object and reads it back four ways: through its
// descriptor, Object.keys, for-in and getOwnPropertyNames. An attribute that is stored correctly
// but ignored by a listing therefore still fails.
TEST(ObjectModel, DataDescriptorsRoundTripInEveryCombination) {
  // Three independent flags make eight combinations. With bits = 5, writable and configurable are
  // true and enumerable is false, so the expected line is
  // "value=7,writable=true,enumerable=false,configurable=true keys: forin: names:x".
  for (int bits = 0; bits < 8; ++bits) {
    bool w = bits & 1, e = bits & 2, c = bits & 4;
    // Writes all four fields out, so no default of defineProperty takes part; the defaults for
    // absent fields have their own rows in a later test.
    std::string desc = "{value: 7, writable: " + flag(w) + ", enumerable: " + flag(e) + ", configurable: " + flag(c) + "}";
    // The field order value, writable, enumerable, configurable is part of the expectation,
    // because show walks the descriptor with for-in. A property that is not enumerable leaves keys
    // and forin empty but still appears under names.
    std::string want = "value=7,writable=" + flag(w) + ",enumerable=" + flag(e) + ",configurable=" + flag(c) +
                       " keys:" + (e ? "x" : "") + " forin:" + (e ? "x" : "") + " names:x";
    // The descriptor text is added to the failure message, since the loop index alone would not
    // show which combination broke.
    EXPECT_EQ(shown("var o = {}; Object.defineProperty(o, 'x', " + desc + "); show(o, 'x')"), want) << desc;
  }
}

// An accessor has no writable flag, so the third dimension here is which of its two functions is
// present. The getter and setter are printed as "fn", because their source text would only add
// noise to the comparison.
TEST(ObjectModel, AccessorDescriptorsRoundTripInEveryCombination) {
  // Three choices of functions times four flag pairs make twelve cases. With bits = 7, the
  // remainder 1 selects a setter alone and the quotient 2 makes the property configurable but not
  // enumerable.
  for (int bits = 0; bits < 12; ++bits) {
    int halves = bits % 3;  // 0: get, 1: set, 2: both
    // bits / 3 runs from 0 to 3. Its low bit is enumerable and its next bit configurable,
    // independent of the remainder taken above.
    bool e = (bits / 3) & 1, c = (bits / 3) & 2;
    // The chosen functions are written into the descriptor and the other one is left out entirely,
    // which tests how an absent half is filled in.
    std::string fields = halves == 0 ? "get: function () { return 1; }"
                         : halves == 1 ? "set: function (v) {}"
                                       : "get: function () { return 1; }, set: function (v) {}";
    std::string desc = "{" + fields + ", enumerable: " + flag(e) + ", configurable: " + flag(c) + "}";
    // A half that was left out reads back as a present field holding undefined, not as a missing
    // field. A setter alone therefore starts with "get=undefined,set=fn".
    std::string want = std::string("get=") + (halves == 1 ? "undefined" : "fn") + ",set=" +
                       (halves == 0 ? "undefined" : "fn") + ",enumerable=" + flag(e) + ",configurable=" + flag(c) +
                       " keys:" + (e ? "x" : "") + " forin:" + (e ? "x" : "") + " names:x";
    // Object.keys and for-in list the name without running the accessor, so the enumerable flag
    // alone decides what they show here.
    EXPECT_EQ(shown("var o = {}; Object.defineProperty(o, 'x', " + desc + "); show(o, 'x')"), want) << desc;
  }
}

// Many rows end in a try statement, whose value is that of the block that finished last. If the
// define did not throw, the outcome would be the defined object's text and not "TypeError", so a
// missing error fails the row without an extra flag. Rows that continue after an empty catch
// instead check that the refused operation left nothing behind.
TEST(ObjectModel, DefineDefaultsRedefinitionAndConversions) {
  // In the row with half an accessor, c has its own x with a setter and no getter. Reading c.x
  // gives undefined and does not reach the getter on p, and join prints undefined as nothing,
  // hence the leading comma in ",2,y". In the row that changes kinds, x goes from data to accessor
  // and back to data, and y becomes an accessor, yet the key order stays "xyz" throughout; a
  // define that removed and appended the property would give a different order.
  expect_outcomes({
      // Absent fields of a new property are false; of an existing one, kept.
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); var d = Object.getOwnPropertyDescriptor(o, 'x');"
       "[d.writable, d.enumerable, d.configurable].join()",
       "false,false,false"},
      {"var o = {x: 1}; Object.defineProperty(o, 'x', {value: 2}); var d = Object.getOwnPropertyDescriptor(o, 'x');"
       "[d.value, d.writable, d.enumerable, d.configurable].join()",
       "2,true,true,true"},
      // A data property turned accessor keeps its enumerable and configurable flags.
      {"var o = {x: 1}; Object.defineProperty(o, 'x', {get: function () { return 9; }}); var d ="
       " Object.getOwnPropertyDescriptor(o, 'x'); [o.x, 'value' in d, d.enumerable, d.configurable].join()",
       "9,false,true,true"},
      {"var o = {}; Object.defineProperty(o, 'x', {get: function () { return 1; }, configurable: true});"
       "Object.defineProperty(o, 'x', {value: 5}); [o.x, Object.getOwnPropertyDescriptor(o, 'x').writable].join()",
       "5,false"},
      // A non-configurable property refuses changes, but not a no-op or a writable value.
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1});"
       "try { Object.defineProperty(o, 'x', {value: 2}); } catch (e) { e.name + ': ' + e.message }",
       "TypeError: Cannot redefine property: x"},
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); Object.defineProperty(o, 'x', {value: 1}); o.x", "1"},
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1, writable: true}); Object.defineProperty(o, 'x', {value: 3});"
       "o.x",
       "3"},
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1});"
       "try { Object.defineProperty(o, 'x', {enumerable: true}); } catch (e) { e.name }",
       "TypeError"},
      // Descriptor errors.
      {"try { Object.defineProperty({}, 'x', 5); } catch (e) { e.name }", "TypeError"},
      {"try { Object.defineProperty({}, 'x', {get: 5}); } catch (e) { e.message }", "Getter must be a function: 5"},
      {"try { Object.defineProperty({}, 'x', {get: function () {}, value: 1}); } catch (e) { e.name }", "TypeError"},
      {"try { Object.defineProperty(1, 'x', {}); } catch (e) { e.name }", "TypeError"},
      // Descriptor fields are read as script reads them: inherited and through getters.
      {"var d = Object.create({value: 4}); var o = Object.defineProperty({}, 'x', d); o.x", "4"},
      {"var d = {}; Object.defineProperty(d, 'value', {get: function () { return 6; }});"
       "Object.defineProperty({}, 'x', d).x",
       "6"},
      // Keys convert through toString; symbols stay symbols.
      {"var k = {toString: function () { return 'kk'; }}; var o = {}; Object.defineProperty(o, k, {value: 1,"
       " enumerable: true}); Object.keys(o).join() + Object.getOwnPropertyDescriptor(o, k).value",
       "kk1"},
      {"var s = Symbol('s'); var o = {}; Object.defineProperty(o, s, {value: 2}); [o[s], Object.keys(o).length,"
       " Object.getOwnPropertySymbols(o).length, Object.getOwnPropertySymbols(o)[0] === s].join()",
       "2,0,1,true"},
      // defineProperties reads every descriptor before it defines any.
      {"var o = {}; try { Object.defineProperties(o, {a: {value: 1}, b: 5}); } catch (e) {}"
       "Object.getOwnPropertyNames(o).length",
       "0"},
      {"var o = Object.defineProperties({}, {a: {value: 1, enumerable: true}, b: {value: 2}});"
       "Object.keys(o).join() + Object.getOwnPropertyNames(o).join()",
       "aa,b"},
      // delete honours configurable and removes an accessor whole.
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); [delete o.x, o.x].join()", "false,1"},
      {"var o = {}; Object.defineProperty(o, 'x', {get: function () { return 1; }, configurable: true});"
       "[delete o.x, o.hasOwnProperty('x'), o.x].join()",
       "true,false,"},
      // Half an accessor still hides the chain and refuses what it lacks.
      {"var p = {get x() { return 1; }}; var c = Object.create(p); Object.defineProperty(c, 'x', {set: function (v) {}});"
       "var o = {get y() { return 2; }}; o.y = 5; [c.x, o.y, Object.keys(o).join()].join()",
       ",2,y"},
      // Read-only properties keep their value, also when inherited.
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); o.x = 2; o.x", "1"},
      {"var p = {}; Object.defineProperty(p, 'x', {value: 1}); var c = Object.create(p); c.x = 2;"
       "[c.x, c.hasOwnProperty('x')].join()",
       "1,false"},
      {"var p = Object.freeze({x: 1}); var c = Object.create(p); c.x = 2; c.y = 3; [c.x, c.y, Object.isFrozen(c)].join()",
       "1,3,false"},
      // A property that changes kind keeps its place among the keys.
      {"var o = {x: 1, y: 2, z: 3}; Object.defineProperty(o, 'x', {get: function () { return 9; }});"
       "Object.defineProperty(o, 'y', {set: function (v) {}}); var first = Object.keys(o).join('') + o.x;"
       "Object.defineProperty(o, 'x', {value: 5, writable: true}); o.x = 6;"
       "[first, Object.keys(o).join(''), o.x, typeof Object.getOwnPropertyDescriptor(o, 'y').set].join()",
       "xyz9,xyz,6,function"},
      // A function lists "length", "name" and "prototype" first, also once redefined.
      {"var fn = () => {}; fn.a = 1; Object.defineProperty(fn, 'length', {enumerable: true}); function F() {} F.x = 1;"
       "F.prototype;"
       "[Object.keys(fn).join(), Object.getOwnPropertyNames(F).join()].join(' ')",
       "length,a length,name,prototype,x"},
      // Sealing reaches symbol keys too.
      {"var s = Symbol(); var o = {}; o[s] = 1; Object.seal(o); o[s] = 2;"
       "[delete o[s], o[s], Object.isSealed(o), Object.isFrozen(Object.freeze({[s]: 1}))].join()",
       "false,2,true,true"},
  });
}

// Several rows declare a top-level const o. A shared global scope would refuse the second
// declaration, so the rows rely on not seeing each other's declarations. The same separation
// matters in later tests, where rows change built-in prototypes and do not put them back.
TEST(ObjectModel, FrozenObjectsStayFrozen) {
  // Plain assignment to a frozen property is ignored in sloppy code, but Object.assign throws for
  // the same write, because it sets with errors on. That is why one row reads "1," and another
  // expects the message about property 'a'. An empty object that is no longer extensible counts as
  // sealed and frozen, since it has no property that could fail the test. Setting the prototype an
  // object already has succeeds even when it is not extensible, because nothing changes.
  expect_outcomes({
      {"const o = Object.freeze({a: 1}); try { Object.defineProperty(o, 'a', {value: 2}) } catch (e) { e.name }",
       "TypeError"},
      {"const o = Object.freeze({a: 1}); try { Object.defineProperty(o, 'a', {value: 2}) } catch (e) {}"
       "[o.a, Object.isFrozen(o)].join()",
       "1,true"},
      // A define that changes nothing succeeds.
      {"const o = Object.freeze({a: 1}); Object.defineProperty(o, 'a', {value: 1, writable: false}) === o", "true"},
      {"const o = Object.freeze({a: 1}); try { Object.defineProperty(o, 'b', {value: 2}) } catch (e) { e.message }",
       "#<Object> is not extensible"},
      {"const o = Object.seal({a: 1}); try { Object.defineProperty(o, 'b', {value: 2}) } catch (e) { e.message }",
       "#<Object> is not extensible"},
      {"const o = Object.freeze({a: 1}); try { Object.assign(o, {a: 2}) } catch (e) { e.name + ': ' + e.message }",
       "TypeError: Cannot assign to read only property 'a' of object"},
      {"const o = Object.preventExtensions({a: 1}); try { Object.assign(o, {b: 2}) } catch (e) { e.message }",
       "#<Object> is not extensible"},
      {"const o = Object.preventExtensions({a: 1}); Object.assign(o, {a: 5}).a", "5"},
      {"const o = Object.freeze({}); try { Object.setPrototypeOf(o, {}) } catch (e) { e.name + ': ' + e.message }",
       "TypeError: #<Object> is not extensible"},
      {"const p = {}; const o = Object.preventExtensions(Object.create(p)); Object.setPrototypeOf(o, p) === o", "true"},
      // Assignment and delete by script.
      {"const o = Object.freeze({a: 1}); o.a = 2; o.b = 3; delete o.a; [o.a, o.b].join()", "1,"},
      // Strict code hears the refused assignments (ECMA-262 §6.2.5.6 PutValue).
      {"'use strict'; const o = Object.freeze({a: 1}); var n = []; try { o.a = 2 } catch (e) { n.push(e.name) }"
       " try { o.b = 3 } catch (e) { n.push(e.name) } [o.a, o.b, n.join(' ')].join()",
       "1,,TypeError TypeError"},
      {"var f = function () {}; f.a = 1; Object.preventExtensions(f); f.x = 1; f.a = 2;"
       "[f.x, f.a, Object.isExtensible(f)].join()",
       ",2,false"},
      {"var f = function () {}; f.a = 1; Object.freeze(f); f.a = 2; [f.a, Object.isFrozen(f)].join()", "1,true"},
      // The integrity tests.
      {"var o = Object.seal({a: 1}); o.a = 2; [o.a, Object.isSealed(o), Object.isFrozen(o), Object.isExtensible(o)].join()",
       "2,true,false,false"},
      {"var o = Object.preventExtensions({}); [Object.isSealed(o), Object.isFrozen(o)].join()", "true,true"},
      {"var o = {}; Object.defineProperty(o, 'a', {value: 1}); Object.preventExtensions(o); Object.isFrozen(o)", "true"},
      {"[Object.isFrozen(5), Object.isSealed('s'), Object.isExtensible(5), Object.isExtensible({})].join()",
       "true,true,false,true"},
      {"var o = Object.freeze({a: 1}); var d = Object.getOwnPropertyDescriptor(o, 'a'); [d.writable, d.configurable].join()",
       "false,false"},
  });
}

// Elements stay in the element list; their attributes and those of
// "length" are markers beside them, honoured by every write path.
TEST(ObjectModel, ArrayElementAndLengthAttributes) {
  // An empty array with extensions prevented is still not frozen: its length remains writable,
  // unlike an empty plain object. In the shrinking row, [0, 1, 2] has a fixed element 1, so
  // setting length to 0 removes element 2, stops, and throws with length 2; the partial effect is
  // expected. With length read-only, c[0] = 1 is ignored and defining '0' throws, because a new
  // element would have to raise length. The loop in the first row repeats the refused write so
  // that a path used for repeated stores is covered too.
  expect_outcomes({
      {"var a = [1, 2, 3]; Object.defineProperty(a, '1', {value: 9, writable: false}); a[1] = 5;"
       "for (var i = 0; i < 3; i++) a[1] = i; var d = Object.getOwnPropertyDescriptor(a, '1');"
       "[a[1], d.writable, d.enumerable, d.configurable].join()",
       "9,false,true,true"},
      {"var a = []; Object.defineProperty(a, '0', {value: 1}); var d = Object.getOwnPropertyDescriptor(a, '0');"
       "[a.length, d.writable, d.enumerable, d.configurable].join()",
       "1,false,false,false"},
      {"var f = Object.freeze([1, 2]); f[0] = 7; f[5] = 1; f.length = 0; f.x = 1;"
       "[f.join(''), f.length, f.x, Object.isFrozen(f), Object.isExtensible(f)].join()",
       "12,2,,true,false"},
      {"[Object.isFrozen([]), Object.isFrozen(Object.preventExtensions([])), Object.isSealed(Object.seal([1]))].join()",
       "false,false,true"},
      // Shrinking stops above an element that is not configurable.
      {"var b = [0, 1, 2]; Object.defineProperty(b, '1', {configurable: false});"
       "try { Object.defineProperty(b, 'length', {value: 0}) } catch (e) { e.name + ' ' + b.length }",
       "TypeError 2"},
      {"var c = []; Object.defineProperty(c, 'length', {writable: false}); c[0] = 1; var e = '';"
       "try { Object.defineProperty(c, '0', {value: 1}) } catch (x) { e = x.name }"
       "[c.length, Object.getOwnPropertyDescriptor(c, 'length').writable, e].join()",
       "0,false,TypeError"},
      {"var n = [1]; Object.defineProperty(n, 'tag', {value: 't'}); n.tag = 'u';"
       "[n.tag, Object.getOwnPropertyDescriptor(n, 'tag').writable, Object.getOwnPropertyNames(n).join('')].join()",
       "t,false,0lengthtag"},
  });
}

// Rows that join several answers print null and undefined as empty text, so "true,,true," stands
// for true, null, true, null. When such a row fails, the position of the commas tells which answer
// changed.
TEST(ObjectModel, StaticsConvertCopyAndList) {
  // Object.assign reads the source getter and calls the target's setter, so the log says "set 3"
  // and no plain x is created. The null source is skipped, and the string 'ab' contributes its
  // characters as keys 0 and 1, giving "set 3ab". In the fromEntries row the repeated key 'a'
  // keeps its first place and takes its last value, so the text is the keys "a,b" followed by 3
  // and 2. The '__proto__' entry becomes an ordinary own property and leaves the prototype alone.
  expect_outcomes({
      {"try { Object.getPrototypeOf(null) } catch (e) { e.name + ': ' + e.message }",
       "TypeError: Cannot convert undefined or null to object"},
      {"try { Object.getPrototypeOf() } catch (e) { e.name }", "TypeError"},
      {"Object.getPrototypeOf(5) === Number.prototype", "true"},
      {"Object.getPrototypeOf('s') === String.prototype", "true"},
      {"[Object.getPrototypeOf({}) === Object.prototype, Object.getPrototypeOf(Object.prototype),"
       " Object.getPrototypeOf([]) === Array.prototype, Object.getPrototypeOf(Object.create(null))].join()",
       "true,,true,"},
      {"var p = {}; Object.getPrototypeOf(Object.create(p)) === p", "true"},
      {"var o = {}; Object.setPrototypeOf(o, null); Object.getPrototypeOf(o)", "null"},
      {"try { Object.setPrototypeOf({}, 5) } catch (e) { e.name }", "TypeError"},
      {"var a = {}; var b = Object.create(a); try { Object.setPrototypeOf(a, b) } catch (e) { e.message }",
       "Cyclic __proto__ value"},
      {"try { Object.create(5) } catch (e) { e.name }", "TypeError"},
      {"var o = Object.create({}, {a: {value: 1, enumerable: true}, b: {get: function () { return 2; }}});"
       "[o.a, o.b, Object.keys(o).join()].join()",
       "1,2,a"},
      // Object() boxes primitives and passes objects through.
      {"var a = []; [Object(a) === a, typeof Object(5), Object.prototype.toString.call(Object('s')),"
       " typeof Object(null)].join()",
       "true,object,[object String],object"},
      // assign copies own enumerable properties through getters and setters.
      {"var log = []; var t = {set x(v) { log.push('set ' + v); }};"
       "Object.assign(t, {get x() { return 3; }}, null, 'ab'); log.join() + t[0] + t[1]",
       "set 3ab"},
      {"var s = {}; Object.defineProperty(s, 'h', {value: 1}); Object.keys(Object.assign({}, s)).length", "0"},
      {"try { Object.assign(null, {}) } catch (e) { e.name }", "TypeError"},
      {"var o = Object.fromEntries([['a', 1], ['b', 2], ['a', 3]]); Object.keys(o).join() + o.a + o.b", "a,b32"},
      {"try { Object.fromEntries([1]) } catch (e) { e.name }", "TypeError"},
      {"var o = {b: 1, 2: 'x', a: 2, 1: 'y'}; Object.getOwnPropertyNames(o).join()", "1,2,b,a"},
      {"var o = {}; Object.defineProperty(o, 'g', {get: function () { return 4; }, enumerable: true});"
       "Object.values(o).join() + Object.entries(o).join()",
       "4g,4"},
      {"Object.getOwnPropertyNames('ab').join() + Object.getOwnPropertyNames([5]).join()", "0,1,length0,length"},
      {"var a = [1, 2]; [Object.hasOwn(a, 1), Object.hasOwn(a, '1'), Object.hasOwn(a, 2), Object.hasOwn(a, 'length'),"
       " Object.hasOwn('abc', 'length'), Object.hasOwn({x: undefined}, 'x'), Object.hasOwn({}, 'toString')].join()",
       "true,true,false,true,true,true,false"},
      {"try { Object.hasOwn(null, 'x') } catch (e) { e.name }", "TypeError"},
      {"[Object.keys(Object).length, Object.getOwnPropertyDescriptor(Object, 'freeze').enumerable].join()", "0,false"},
      {"[Object.is(NaN, NaN), Object.is(0, -0), Object.is(-0, -0), Object.is('a', 'a'), Object.is({}, {})].join()",
       "true,false,true,true,false"},
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); o.y = 2;"
       "[o.propertyIsEnumerable('x'), o.propertyIsEnumerable('y'), o.propertyIsEnumerable('__proto__')].join()",
       "false,true,false"},
      {"var d = Object.getOwnPropertyDescriptors({a: 1, get b() { return 2; }}); [d.a.value, typeof d.b.get].join()",
       "1,function"},
      {"var p = {}; [p.isPrototypeOf(Object.create(p)), Object.prototype.isPrototypeOf({}),"
       " Object.prototype.isPrototypeOf(Object.create(null)), p.isPrototypeOf({})].join()",
       "true,true,false,false"},
      // Keys that name engine slots stay the script's own properties.
      {"var o = {}; Object.defineProperty(o, '__frozen__', {value: true, enumerable: true}); o.z = 1;"
       "[o.z, Object.isFrozen(o), Object.keys(o).join()].join()",
       "1,false,__frozen__,z"},
      {"var o = Object.fromEntries([['__proto__', 1]]); [Object.keys(o).join(), Object.getPrototypeOf(o) ==="
       " Object.prototype].join()",
       "__proto__,true"},
  });
}

// The helper t calls Object.prototype.toString directly, because a value's own toString, such as
// an array's or a function's, would hide the tag.
TEST(ObjectModel, ClassTagsOfLanguageValues) {
  // A tag property that is not a string is ignored, so {[Symbol.toStringTag]: 5} gives "[object
  // Object]". The proxy with a get trap logs one key, which shows that the tag is looked up
  // through the trap and that nothing else is read. After the tag is deleted from the array
  // iterators' prototype, the lookup continues up the chain and finds "Iterator" there, while a
  // promise has no further tag and falls back to "Object". The deletes come after the first
  // readings are stored in out, so the order of statements matters.
  expect_outcomes({
      {"var t = function (v) { return Object.prototype.toString.call(v); };"
       "[t(undefined), t(null), t(1), t(true), t('s'), t(Symbol()), t(10n), t([]), t(function () {}), t(/x/),"
       " t(parseInt), t({})].join(' ')",
       "[object Undefined] [object Null] [object Number] [object Boolean] [object String] [object Symbol]"
       " [object BigInt] [object Array] [object Function] [object RegExp] [object Function] [object Object]"},
      {"var t = function (v) { return Object.prototype.toString.call(v); };"
       "[t({[Symbol.toStringTag]: 'Foo'}), t({[Symbol.toStringTag]: 5}), t(Promise.resolve(1)),"
       " t(new Uint8Array(2)), t(Object(5)), t(new Error('x')), t(new Proxy([], {})), t(Object.create(null))].join(' ')",
       "[object Foo] [object Object] [object Promise] [object Uint8Array] [object Number] [object Error]"
       " [object Array] [object Object]"},
      // The builtin tag comes from IsArray and [[Call]]; a @@toStringTag is read as script reads it.
      {"var t = function (v) { return Object.prototype.toString.call(v); };"
       "var log = []; var p = new Proxy({}, {get: function (o, k) { log.push(String(k)); return 'Trapped'; }});"
       "var inherited = Object.create({[Symbol.toStringTag]: 'Up'});"
       "[t(Map), t(new Proxy(function () {}, {})), t(Object.assign.bind(null)), t(new Map()), t(p), t(inherited),"
       " log.join()].join(' ')",
       "[object Function] [object Function] [object Function] [object Map] [object Trapped] [object Up]"
       " Symbol(Symbol.toStringTag)"},
      {"var r = Proxy.revocable([], {}); r.revoke(); try { Object.prototype.toString.call(r.proxy) }"
       " catch (e) { e.name }",
       "TypeError"},
      // Generator and async functions inherit the tag of their own intrinsic prototype, seen through proxies.
      {"var t = function (v) { return Object.prototype.toString.call(v); }; var a = async function () {};"
       "[t(function* () {}), t(a), t(async () => 1), t(async function* () {}), t(new Proxy(new Proxy(a, {}), {})),"
       " t(new Proxy(function* () {}, {})), (function* () {})[Symbol.toStringTag]].join(' ')",
       "[object GeneratorFunction] [object AsyncFunction] [object AsyncFunction] [object AsyncGeneratorFunction]"
       " [object AsyncFunction] [object GeneratorFunction] GeneratorFunction"},
      // Promises, array and string iterators take their tag from their prototype's @@toStringTag only,
      // so deleting it is heard; the iterator prototypes' own next refuses other receivers.
      {"var t = function (v) { return Object.prototype.toString.call(v); }; var p = Promise.resolve();"
       "var ai = [][Symbol.iterator](), si = 'ab'[Symbol.iterator](), AI = Object.getPrototypeOf(ai);"
       "var out = [t(p), t(ai), t([1].entries()), t(si), t((function () { return arguments; })()[Symbol.iterator]())];"
       "delete Promise.prototype[Symbol.toStringTag]; delete AI[Symbol.toStringTag];"
       "out.push(t(p), t(ai), Object.getPrototypeOf(AI) === Iterator.prototype, AI.next.length, [...si].join());"
       "try { AI.next.call({}) } catch (e) { out.push(e.name) } out.join(' ')",
       "[object Promise] [object Array Iterator] [object Array Iterator] [object String Iterator]"
       " [object Array Iterator] [object Object] [object Iterator] true 0 a,b TypeError"},
  });
}

// Every built-in function carries its own "length" and "name", read-only,
// not enumerable, configurable; the constructors list "length" before "name".
TEST(ObjectModel, BuiltInFunctionsCarryNameAndLength) {
  // The big row filters its table down to the functions that break a rule and prints their names,
  // so the empty string means success and a failure names the culprits. The function made by
  // Proxy.revocable has an empty name, hence the substitute 'revoke' in the output. The index
  // comparison requires "name" directly after "length". In the last row toString and
  // toLocaleString are the same function, which calls itself through the receiver until the
  // engine's depth limit raises a RangeError, so the recursion must end in a script error and not
  // in a native stack overflow.
  expect_outcomes({
      {"var rows = [[Object, 'Object', 1], [Proxy, 'Proxy', 2], [Array, 'Array', 1], [Map, 'Map', 0],"
       " [Date, 'Date', 7], [RegExp, 'RegExp', 2], [Error, 'Error', 1], [TypeError, 'TypeError', 1],"
       " [Uint8Array, 'Uint8Array', 3], [Object.assign, 'assign', 2], [Object.defineProperty, 'defineProperty', 3],"
       " [Object.getOwnPropertyDescriptor, 'getOwnPropertyDescriptor', 2], [Object.freeze, 'freeze', 1],"
       " [Proxy.revocable, 'revocable', 2], [Object.prototype.toString, 'toString', 0],"
       " [Object.prototype.hasOwnProperty, 'hasOwnProperty', 1], [({}).propertyIsEnumerable, 'propertyIsEnumerable', 1],"
       " [({}).isPrototypeOf, 'isPrototypeOf', 1], [({}).toLocaleString, 'toLocaleString', 0],"
       " [Proxy.revocable({}, {}).revoke, '', 0]];"
       "rows.filter(function (r) {"
       "  var n = Object.getOwnPropertyDescriptor(r[0], 'name'), l = Object.getOwnPropertyDescriptor(r[0], 'length');"
       "  var names = Object.getOwnPropertyNames(r[0]);"
       "  return !(n && l && n.value === r[1] && l.value === r[2] && !n.writable && !n.enumerable && n.configurable &&"
       "           !l.writable && !l.enumerable && l.configurable && names.indexOf('name') === names.indexOf('length') + 1);"
       "}).map(function (r) { return r[1] || 'revoke'; }).join()",
       ""},
      {"[Object.keys(Proxy).length, delete Object.assign.name, Object.assign.hasOwnProperty('name')].join()",
       "0,true,false"},
      // toLocaleString calls the receiver's own toString, found as script finds it.
      {"var o = {get toString() { var self = this; return function () { return self === o ? 'mine' : 'other'; }; }};"
       "[Object.prototype.toLocaleString.call(o), Object.prototype.toLocaleString.call(5)].join()",
       "mine,5"},
      {"try { Object.prototype.toLocaleString.call(undefined) } catch (e) { e.name }", "TypeError"},
      // valueOf is ToObject(this), the same function for every kind of value.
      {"var v = Object.prototype.valueOf; var e = ''; try { v.call(undefined) } catch (x) { e = x.name }"
       "[v.name, v.length, typeof v.call(true), v.call(5) instanceof Number, [].valueOf === v, e].join()",
       "valueOf,0,object,true,true,TypeError"},
      {"var o = {}; o.toString = o.toLocaleString; try { o.toLocaleString() } catch (e) { e.name }", "RangeError"},
  });
}

// A String wrapper's characters and length are its own, read-only and not
// configurable (ECMA-262 §10.4.3): defines that would change them throw,
// deletes answer false, and its keys list them first.
TEST(ObjectModel, StringWrappersOwnTheirCharacters) {
  // Defining '0' with the character it already holds succeeds, while 'x' throws: the rule is about
  // change, not about the call. Index 5 lies past the end of 'ab' and is an ordinary new property,
  // yet s.length stays 2. The key order in the third row is the string's own indexes 0 and 1, then
  // the added integer keys in ascending order although 7 was set before 3, then length, then z.
  // For the empty string there are no indexes and length comes first.
  expect_outcomes({
      {"var s = new String('ab'); var e = [];"
       "try { Object.defineProperty(s, '0', {value: 'x'}) } catch (x) { e.push(x.name) }"
       "try { Object.defineProperty(s, 'length', {value: 5}) } catch (x) { e.push(x.name) }"
       "Object.defineProperty(s, '0', {value: 'a', enumerable: true});"
       "[e.join('/'), s[0], s.length, Reflect.defineProperty(s, '1', {value: 'q'}), Reflect.defineProperty(s, '5', {value: 5}),"
       " s[5]].join()",
       "TypeError/TypeError,a,2,false,true,5"},
      {"var s = new String('ab'); [delete s[0], delete s.length, Reflect.deleteProperty(s, '1'), s[0] + s[1] + s.length,"
       " (function () { 'use strict'; try { delete s[1]; return 'kept quiet'; } catch (e) { return e.name; } })()].join()",
       "false,false,false,ab2,TypeError"},
      {"var s = new String('ab'); s.z = 1; s[7] = 2; s[3] = 3; Reflect.ownKeys(s).join()", "0,1,3,7,length,z"},
      {"var s = new String(''); s.a = 1; s.b = 2; Reflect.ownKeys(s).join()", "length,a,b"},
      {"var d = Object.getOwnPropertyDescriptor(new String('q'), '0'); [d.value, d.writable, d.enumerable,"
       " d.configurable].join()",
       "q,false,true,false"},
      // Through proxies without traps the wrapper answers the same.
      {"var p = new Proxy(new Proxy(new String('str'), {}), {}); var e = '';"
       "try { Object.defineProperty(p, '0', {value: 'x'}) } catch (x) { e = x.name }"
       "[e, Reflect.defineProperty(p, '4', {value: 4}), Reflect.deleteProperty(p, 'length')].join()",
       "TypeError,true,false"},
  });
}

// The properties the language fixes: Math's constants, the global NaN,
// Infinity and undefined, the constructors' "prototype", a function's
// "prototype" (made by its first read, or by a define or delete of it) and a
// RegExp's lastIndex.
TEST(ObjectModel, FixedPropertiesOfTheBuiltIns) {
  // The helper d prints writable, enumerable and configurable as three digits, so "PI:000" is
  // fixed completely, "lastIndex:100" can only be written, and "Proxy:101" is an ordinary global.
  // In the second row the arrow and the async function give undefined, printed as empty text, and
  // the method gives false, hence ",,false". Defining a value on a fresh function's prototype
  // keeps enumerable false, which shows that the property counted as existing before the define
  // and was not created with new defaults.
  expect_outcomes({
      {"var fp = function () {}, gp = function* () {}; fp.prototype; gp.prototype;"
       "var d = function (o, k) { var x = Object.getOwnPropertyDescriptor(o, k);"
       "  return k + ':' + [x.writable, x.enumerable, x.configurable].map(Number).join(''); };"
       "[d(Math, 'PI'), d(Math, 'SQRT2'), d(globalThis, 'NaN'), d(globalThis, 'Infinity'), d(globalThis, 'undefined'),"
       " d(Object, 'prototype'), d(Array, 'prototype'), d(TypeError, 'prototype'), d(Map, 'prototype'),"
       " d(fp, 'prototype'), d(gp, 'prototype'), d(/x/g, 'lastIndex'), d(globalThis, 'Proxy')]"
       ".join(' ')",
       "PI:000 SQRT2:000 NaN:000 Infinity:000 undefined:000 prototype:000 prototype:000 prototype:000 prototype:000"
       " prototype:100 prototype:100 lastIndex:100 Proxy:101"},
      {"var made = function () {}; Object.defineProperty(made, 'prototype', {value: 1});"
       "[Object.getOwnPropertyDescriptor(() => 1, 'prototype'), Object.getOwnPropertyDescriptor(async function () {},"
       " 'prototype'), ({m() {}}).m.hasOwnProperty('prototype')].join() + '|' +"
       " [made.prototype, Object.getOwnPropertyDescriptor(made, 'prototype').enumerable].join()",
       ",,false|1,false"},
      {"Math.PI = 3; var f = function () {}; var e = [];"
       "try { Object.defineProperty(f, 'prototype', {set: function () {}}) } catch (x) { e.push(x.name) }"
       "(function () { 'use strict'; try { delete f.prototype } catch (x) { e.push(x.name) } })();"
       "var r = /a/g; [Math.PI, e.join('/'), delete r.lastIndex, Object.getOwnPropertyNames(r).join(),"
       " Object.keys(f).length].join()",
       "3.141592653589793,TypeError/TypeError,false,lastIndex,0"},
      {"var a = [1, 2]; Object.defineProperty(a, '1', {value: 3, configurable: false}); var e = '';"
       "try { Object.defineProperty(a, '1', {set: function () {}}) } catch (x) { e = x.name } [e, a[1]].join()",
       "TypeError,3"},
  });
}

// The __proto__ setter changes the link only as [[SetPrototypeOf]] allows.
TEST(ObjectModel, ProtoSetterRefusesAsSetPrototypeOf) {
  // Assigning the prototype an object already has passes even when the object is not extensible;
  // the next assignment, of a different object, throws. A catch block also compares the old link,
  // so "TypeErrortrue" means that the write was refused and the chain is unchanged. The loop row
  // places one object between root and leaf, so the check has to walk the chain and not just
  // compare the direct parent. Assigning 5 is ignored silently, since it is neither an object nor
  // null.
  expect_outcomes({
      {"var p = {}; var o = Object.preventExtensions(Object.create(p)); o.__proto__ = p;"
       "try { o.__proto__ = {}; 'changed' } catch (e) { e.name + (Object.getPrototypeOf(o) === p) }",
       "TypeErrortrue"},
      {"var root = {}; var leaf = Object.create(Object.create(root));"
       "try { root.__proto__ = leaf; 'loop' } catch (e) { e.name + (Object.getPrototypeOf(root) === Object.prototype) }",
       "TypeErrortrue"},
      {"Object.prototype.__proto__ = null; var e = [];"
       "try { Object.prototype.__proto__ = {} } catch (x) { e.push(x.name) }"
       "try { Object.setPrototypeOf(Object.prototype, {}) } catch (x) { e.push(x.name) }"
       "e.join() + Object.getPrototypeOf(Object.prototype)",
       "TypeError,TypeErrornull"},
      {"var q = {x: 1}; var o = {}; o.__proto__ = 5; var before = Object.getPrototypeOf(o) === Object.prototype;"
       "o.__proto__ = q; [before, o.x, Object.keys(o).length].join()",
       "true,1,0"},
      // A proxy without a set trap takes the setter's [[SetPrototypeOf]]
      // through its own trap, whose throw reaches the writer.
      {"var log = []; var q = {y: 2}; var p = new Proxy({}, {setPrototypeOf: function (t, v) {"
       " log.push(v === q); return Reflect.setPrototypeOf(t, v); }}); p.__proto__ = q;"
       "var t = new Proxy({}, {setPrototypeOf: function () { throw new RangeError('no'); }});"
       "try { t.__proto__ = {}; log.push('set') } catch (e) { log.push(e.name) } [log.join(), p.y].join()",
       "true,RangeError,2"},
  });
}

// Library error classes built on the error constructors' prototype objects.
TEST(ObjectModel, ErrorClassesOnTheErrorPrototype) {
  // The constructor does not call Error, so x is a plain object whose link to Error.prototype
  // comes from AE.prototype. Its name is therefore the inherited "Error", its message is its own,
  // and instanceof Error holds while instanceof TypeError does not.
  expect_outcomes({
      {"function AE(m) { this.message = m; } AE.prototype = Object.create(Error.prototype);"
       "var x = new AE('q'); [x.name, x.message, x instanceof Error, x instanceof TypeError, ({}) instanceof Error,"
       " TypeError.prototype.name, new RangeError('r') instanceof Error].join()",
       "Error,q,true,false,false,TypeError,true"},
  });
}

// The class tags of the DOM's wrappers, read by a page script.
TEST(ObjectModel, ClassTagsOfDomWrappers) {
  // Collects console output. It lives outside the callback because the sink writes to it by
  // reference and the checks read it after the callback has returned.
  std::vector<std::string> lines;
  // The page is parsed and run inside this callback with the engine's stack setting. The
  // assertions stay outside, so a failing ASSERT leaves the test body itself and not merely the
  // lambda.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The markup puts the text and the comment directly inside the div, so firstChild and
    // lastChild reach one of each without whitespace nodes between them.
    dom::SharedDocument doc = dom::make_shared_document(
        html::parse_document("<!DOCTYPE html><div id=d class=c data-x=1>t<!--c--></div><x-foo id=f></x-foo>"
                             "<canvas id=k></canvas>"));
    std::vector<js::PageScript> scripts;
    // The tags are joined into one console line, so a single comparison covers the six values and
    // a change in one shows next to the others.
    scripts.push_back({std::nullopt, R"(
var t = function (v) { return Object.prototype.toString.call(v); };
var d = document.getElementById('d');
console.log([t(document), t(window), t(d), t(document.getElementById('f')), t(d.firstChild),
             t(d.lastChild)].join(' '));
)"});
    // The sink must be in place before the scripts run, because console.log calls it during the
    // run. It copies the text, since a string_view does not own its characters.
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, js::PageRunOptions{});
    // The sink captures a local vector, so it is taken out before that vector can go out of scope
    // and before the next test runs.
    js::set_console_sink(nullptr);
    // Ends the Vm inside the callback while the document is still in scope, and after the sink is
    // gone.
    vm.reset();
  });
  // Requires one line before lines[0] is read. A script that threw before its console.log would
  // leave the vector empty, and indexing it would be undefined behaviour.
  ASSERT_EQ(lines.size(), 1u);
  // The element x-foo has no registered class, so it reports the general "HTMLElement", while the
  // div reports its specific class.
  EXPECT_EQ(lines[0],
            "[object HTMLDocument] [object Window] [object HTMLDivElement] [object HTMLElement] [object Text]"
            " [object Comment]");
}

// Every wrapper kind and node kind, the spare record of an id beyond the
// node list and a fragment included.
TEST(ObjectModel, ClassNamesOfEveryWrapperKind) {
  // The short markup supplies one of each kind needed below: a doctype, a paragraph with text, and
  // a template, whose content provides the fragment node.
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<!DOCTYPE html><p>t</p><template>x</template>"));
  // Zero means "not found yet". That works because id 0 is the document, as the first row below
  // confirms, so none of the four searched nodes can have it.
  size_t p = 0, text = 0, fragment = 0, doctype = 0;
  {
    // The borrow is confined to this block, so it has ended before the wrappers are built and
    // their class names are read from the same document.
    auto reading = doc->borrow();
    // Ids are taken as consecutive from 0, and the scan stops at the first one the document does
    // not contain.
    for (size_t i = 0; reading->contains(i); ++i) {
      const dom::Node& n = reading->node(i);
      // is_element is tested first, so element() is read only for nodes that are elements.
      if (n.is_element() && n.element()->tag == "p") p = i;
      // Keeps the first text node, the one inside the paragraph. Without the !text test, the
      // template's text could replace it.
      if (n.kind() == dom::NodeKind::Text && !text) text = i;
      if (n.kind() == dom::NodeKind::Fragment) fragment = i;
      if (n.kind() == dom::NodeKind::Doctype) doctype = i;
    }
  }
  // Stops here if a kind was missing. Otherwise its id would still be 0, and the row would wrap
  // the document and fail with a misleading class name.
  ASSERT_TRUE(p && text && fragment && doctype);
  // Pairs a wrapper value with the class name it must report. The rows call the C++ function
  // directly, which reaches wrapper kinds and ids that a page script could not easily produce.
  struct Row {
    js::Value v;
    const char* want;
  } rows[] = {
      {js::Value::new_dom_node(doc, 0), "HTMLDocument"},
      {js::Value::new_dom_node(doc, p), "HTMLParagraphElement"},
      {js::Value::new_dom_node(doc, text), "Text"},
      {js::Value::new_dom_node(doc, fragment), "DocumentFragment"},
      {js::Value::new_dom_node(doc, doctype), "DocumentType"},
      {js::Value::new_dom_node(doc, 1u << 30), "DocumentFragment"},  // the spare record
      {js::Value::new_dom_style(doc, p), "CSSStyleDeclaration"},
      {js::Value::new_dom_class_list(doc, p), "DOMTokenList"},
      {js::Value::new_dom_dataset(doc, p), "DOMStringMap"},
      {js::Value::new_canvas_ctx(doc, p), "CanvasRenderingContext2D"},
  };
  // The expected name is also printed on failure, since the wrapper value itself has no readable
  // text here.
  for (const Row& r : rows) EXPECT_EQ(js::class_name_of(r.v), r.want) << r.want;
}

// The expressions in an array literal are evaluated from left to right, so a log.join() placed
// last sees what the earlier expressions recorded. Moving it forward would change the expected
// text.
TEST(ObjectModel, ProxiesTrapReadsWritesAndInAndRevoke) {
  // In the set row the trap stores v + 1, so t.x is 2 and not 1, which proves that the trap ran
  // instead of a direct write. In the chained read p.a.b.c the trap returns the proxy each time,
  // so three accesses count to exactly 3; a cached or repeated lookup would change n. Revoking
  // twice is allowed, and a value read before it remains usable, here the 1 at the start of the
  // text. The row with 'x' and 3 adds six failures in total: four bad targets, a call without
  // arguments and a null handler.
  expect_outcomes({
      {"var log = []; var p = new Proxy({a: 1}, {get: function (t, k, r) { log.push(k); return t[k] * 10; }});"
       "[p.a, p['a'], log.join()].join()",
       "10,10,a,a"},
      {"var t = {}; var p = new Proxy(t, {set: function (o, k, v) { o[k] = v + 1; return true; }}); p.x = 1; t.x", "2"},
      {"var p = new Proxy({}, {has: function (t, k) { return k === 'yes'; }}); ['yes' in p, 'no' in p].join()",
       "true,false"},
      // Without a trap the operation goes to the target.
      {"var t = {a: 1}; var p = new Proxy(t, {}); p.b = 2; [p.a, t.b, 'a' in p].join()", "1,2,true"},
      // The listings show the target's keys, never the proxy's own hidden entries.
      {"var p = new Proxy({a: 1}, {}); Object.keys(p).join() + ' ' + Object.getOwnPropertyNames(p).join()", "a a"},
      // A trap that answers the proxy itself is run once per access.
      {"var n = 0; var p = new Proxy({}, {get: function () { n++; return p; }}); p.a.b.c; n", "3"},
      {"var r = Proxy.revocable({a: 1}, {}); var before = r.proxy.a; r.revoke(); r.revoke();"
       "var errs = []; try { r.proxy.a } catch (e) { errs.push(e.message) } try { r.proxy.a = 1 } catch (e) {"
       " errs.push(e.name) } try { 'a' in r.proxy } catch (e) { errs.push(e.name) } before + ' ' + errs.join(' | ')",
       "1 Cannot perform 'get' on a proxy that has been revoked | TypeError | TypeError"},
      {"Object.keys(Proxy.revocable({}, {})).join()", "proxy,revoke"},
      {"try { new Proxy({}, 1) } catch (e) { e.name + ': ' + e.message }",
       "TypeError: Cannot create proxy with a non-object as target or handler"},
      {"var n = []; [null, undefined, 'x', 3].forEach(function (v) { try { new Proxy(v, {}) } catch (e) { n.push(e.name) }"
       " }); try { new Proxy() } catch (e) { n.push(e.name) } try { new Proxy({}, null) } catch (e) { n.push(e.name) }"
       " n.join()",
       "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError"},
      {"typeof new Proxy([], {})", "object"},
      {"try { Proxy({}, {}) } catch (e) { typeof Proxy + ' ' + e.message }", "function Constructor Proxy requires 'new'"},
  });
}

// The object operations a proxy hands to its handler, each with the
// target's answer when the handler has no trap.
TEST(ObjectModel, ProxiesTrapTheObjectOperations) {
  // The first row installs one logging trap per operation, and each trap forwards its arguments to
  // the Reflect function of the same name. The log must then list the names once and in call
  // order, so an operation that asks twice or skips its trap is caught. The prototype is changed
  // before preventExtensions, as it would be refused afterwards. In the ownKeys row,
  // Reflect.ownKeys returns "x,y" as the trap gave them, while Object.keys also asks for each
  // descriptor and drops y, for which the trap answers undefined. A key that is neither string nor
  // symbol, here 1, is a TypeError.
  expect_outcomes({
      {"var log = []; var h = {}; ['getOwnPropertyDescriptor', 'defineProperty', 'ownKeys', 'deleteProperty',"
       " 'getPrototypeOf', 'setPrototypeOf', 'isExtensible', 'preventExtensions'].forEach(function (n) {"
       " h[n] = function (t) { log.push(n); return Reflect[n].apply(null, arguments); }; });"
       "var p = new Proxy({a: 1}, h); Object.getOwnPropertyDescriptor(p, 'a'); Object.defineProperty(p, 'b', {value: 2});"
       "Object.getOwnPropertyNames(p); delete p.a; Object.getPrototypeOf(p); Object.setPrototypeOf(p, {});"
       "Object.isExtensible(p); Object.preventExtensions(p); log.join(' ')",
       "getOwnPropertyDescriptor defineProperty ownKeys deleteProperty getPrototypeOf setPrototypeOf isExtensible"
       " preventExtensions"},
      {"var t = {a: 1}; var p = new Proxy(new Proxy(t, {}), {}); Object.defineProperty(p, 'b', {value: 2,"
       " enumerable: true}); delete p.a; [Object.keys(t).join(), Object.getOwnPropertyDescriptor(p, 'b').value,"
       " Object.isExtensible(p), Object.getPrototypeOf(p) === Object.prototype].join()",
       "b,2,true,true"},
      {"var p = new Proxy({}, {ownKeys: function () { return ['x', 'y']; }, getOwnPropertyDescriptor: function (t, k) {"
       " return k === 'x' ? {value: 1, enumerable: true, configurable: true} : undefined; }});"
       "Reflect.ownKeys(p).join() + ' ' + Object.keys(p).join()",
       "x,y x"},
      {"var p = new Proxy({}, {defineProperty: function () { return false; }});"
       "var r = Reflect.defineProperty(p, 'x', {value: 1}); try { Object.defineProperty(p, 'x', {value: 1}) } catch (e) {"
       " r += ' ' + e.name } r",
       "false TypeError"},
      // Freezing a proxy goes through its traps to the target.
      {"var t = {a: 1}; var p = new Proxy(t, {}); Object.freeze(p); [Object.isFrozen(t), Object.isFrozen(p)].join()",
       "true,true"},
      {"var p = new Proxy({}, {preventExtensions: function () { return false; }});"
       "try { Object.freeze(p) } catch (e) { e.name }",
       "TypeError"},
      {"var p = new Proxy({}, {ownKeys: function () { return [1]; }}); try { Reflect.ownKeys(p) } catch (e) { e.name }",
       "TypeError"},
      {"var p = new Proxy({}, {getPrototypeOf: function () { return 5; }}); try { Object.getPrototypeOf(p) } catch (e) {"
       " e.name }",
       "TypeError"},
      {"var p = new Proxy({}, {deleteProperty: function () { throw new RangeError('no'); }}); try { delete p.x } catch (e)"
       " { e.name }",
       "RangeError"},
      {"var r = Proxy.revocable({}, {}); r.revoke(); var n = []; [function () { Object.keys(r.proxy) },"
       " function () { Object.getOwnPropertyDescriptor(r.proxy, 'x') }, function () { delete r.proxy.x },"
       " function () { Object.isExtensible(r.proxy) }].forEach(function (f) { try { f() } catch (e) { n.push(e.name) } });"
       " n.join()",
       "TypeError,TypeError,TypeError,TypeError"},
  });
}

// A proxy over a function is callable, and constructible when its target
// is, through its apply and construct traps; a chain of proxies without
// traps reaches the target without native recursion.
TEST(ObjectModel, ProxiesCallAndConstructThroughTheirTraps) {
  // In the first row f returns 1 + 2 + 3 = 6 and the trap multiplies it to 60; Reflect.apply with
  // k = 0 gives 2 and then 20. In the row with N, Reflect.construct runs C's body, so b.x is 8,
  // but takes the prototype from N, so b.kind is 'n'. The construct trap receives the proxy itself
  // as new target when called through new, which the third value of got checks. The chain of
  // 100000 proxies is there to overflow the native stack if a call or construct followed its
  // targets by recursion.
  expect_outcomes({
      {"function f(a, b) { return this.k + a + b; } var seen;"
       "var p = new Proxy(f, {apply: function (t, self, args) { seen = [t === f, self.k, Array.isArray(args),"
       " args.length]; return t.apply(self, args) * 10; }});"
       "[typeof p, p.call({k: 1}, 2, 3), seen.join(' '), Reflect.apply(p, {k: 0}, [1, 1])].join()",
       "function,60,true 1 true 2,20"},
      {"var o = {k: 5, m: new Proxy(new Proxy(function (x) { return this.k + x; }, {}), {})}; o.m(1)", "6"},
      {"function C(x) { this.x = x; } var got;"
       "var P = new Proxy(C, {construct: function (t, args, nt) { got = [t === C, args.join(), nt === P];"
       " return {made: args[0]}; }}); [new P(4, 5).made, got.join(' ')].join()",
       "4,true 4,5 true"},
      {"function C(x) { this.x = x; } C.prototype.kind = 'c'; var P = new Proxy(new Proxy(C, {}), {});"
       "var a = new P(7); function N() {} N.prototype.kind = 'n'; var b = Reflect.construct(P, [8], N);"
       "[a.x, a.kind, a instanceof C, b.x, b.kind].join()",
       "7,c,true,8,n"},
      {"var P = new Proxy(function () {}, {construct: function () { return 1; }}); try { new P() } catch (e) {"
       " e.name + ': ' + e.message }",
       "TypeError: proxy [[Construct]] must return an object"},
      // Callability and constructibility follow the target's.
      {"var a = new Proxy(function () { return 2; }.bind(null), {}), b = new Proxy(() => 3, {}), c = new Proxy({}, {});"
       "var out = [typeof a, typeof b, typeof c, a(), b()]; try { new b() } catch (e) { out.push(e.name) }"
       " try { c() } catch (e) { out.push(e.name) } try { new c() } catch (e) { out.push(e.name) } out.join()",
       "function,function,object,2,3,TypeError,TypeError,TypeError"},
      {"var p = new Proxy(function () {}, {apply: 1}); try { p() } catch (e) { e.name }", "TypeError"},
      // A newTarget revoked while its prototype is read has no realm to give one.
      {"var h = Proxy.revocable(function () {}, {get: function () { h.revoke(); }}); try { new h.proxy(); 'made' }"
       " catch (e) { e.name }",
       "TypeError"},
      // A revoked proxy keeps its kind; calling or constructing it throws.
      {"var r = Proxy.revocable(function () {}, {}); r.revoke(); var out = [typeof r.proxy];"
       " try { r.proxy() } catch (e) { out.push(e.message) } try { new r.proxy() } catch (e) { out.push(e.message) }"
       " out.join(' | ')",
       "function | Cannot perform 'apply' on a proxy that has been revoked | Cannot perform 'construct' on a proxy"
       " that has been revoked"},
      {"var p = function (x) { return x + 1; }; for (var i = 0; i < 100000; i++) p = new Proxy(p, {}); [p(1), new p(1)"
       " instanceof Object].join()",
       "2,true"},
  });
}

// Each trap answer the target's non-configurable properties or its
// non-extensibility forbid throws TypeError; the answers they allow pass.
TEST(ObjectModel, ProxyTrapAnswersKeepTheTargetsInvariants) {
  // The shared fixture. On t, x is a read-only value, g has only a getter, s only a setter, w is
  // writable but not configurable, and c is an ordinary property. The object called sealed has
  // merely had its extensions prevented, so its own c is still writable and configurable; the rows
  // over it test the effect of non-extensibility alone. The function name turns an operation into
  // the thrown error's name, or "ok" when it returned.
  const std::string fixed =
      "var t = {}; Object.defineProperty(t, 'x', {value: 1}); Object.defineProperty(t, 'g', {get: function () {}});"
      "Object.defineProperty(t, 's', {set: function () {}});"
      "Object.defineProperty(t, 'w', {value: 1, writable: true}); t.c = 2;"
      "var sealed = Object.preventExtensions({c: 2}); function name(f) { try { f(); return 'ok' } catch (e) {"
      " return e.name } }";
  // A case is the handler's body, the target it wraps, the operation performed on the proxy p, and
  // the result of name for it.
  struct Row {
    const char* handler;  // over t, or over `sealed` when the row says so
    bool over_sealed;
    const char* operation;
    const char* want;
  };
  // Rows come in contrasting groups, so that a check that refuses too much fails as well as one
  // that refuses too little. Answering 2 for the read-only x is a TypeError, but answering its
  // real value 1 is fine. The accessor s has no getter, so a trap may report nothing but undefined
  // for it. Denying c is allowed over t and refused over the non-extensible target. For w, a trap
  // that reports it as read-only is refused because the target's property is still writable.
  const Row rows[] = {
      {"getOwnPropertyDescriptor: function () {}", false, "Object.getOwnPropertyDescriptor(p, 'x')", "TypeError"},
      {"getOwnPropertyDescriptor: function () {}", false, "Object.getOwnPropertyDescriptor(p, 'c')", "ok"},
      {"getOwnPropertyDescriptor: function () {}", true, "Object.getOwnPropertyDescriptor(p, 'c')", "TypeError"},
      {"getOwnPropertyDescriptor: function () { return {value: 2, configurable: false}; }", false,
       "Object.getOwnPropertyDescriptor(p, 'c')", "TypeError"},
      {"getOwnPropertyDescriptor: function () { return {value: 1, writable: false, configurable: false}; }", false,
       "Object.getOwnPropertyDescriptor(p, 'w')", "TypeError"},
      {"getOwnPropertyDescriptor: function () { return {value: 5, configurable: true}; }", true,
       "Object.getOwnPropertyDescriptor(p, 'new')", "TypeError"},
      {"defineProperty: function () { return true; }", true, "Object.defineProperty(p, 'new', {value: 1})",
       "TypeError"},
      {"defineProperty: function () { return true; }", false,
       "Object.defineProperty(p, 'new', {value: 1, configurable: false})", "TypeError"},
      {"defineProperty: function () { return true; }", false, "Object.defineProperty(p, 'x', {value: 2})",
       "TypeError"},
      {"defineProperty: function () { return true; }", false, "Object.defineProperty(p, 'c', {value: 3})", "ok"},
      {"has: function () { return false; }", false, "'x' in p", "TypeError"},
      {"has: function () { return false; }", true, "'c' in p", "TypeError"},
      {"has: function () { return false; }", false, "'c' in p", "ok"},
      {"get: function () { return 2; }", false, "p.x", "TypeError"},
      {"get: function () { return 1; }", false, "p.x", "ok"},
      {"get: function () { return 1; }", false, "p.s", "TypeError"},
      {"set: function () { return true; }", false, "Reflect.set(p, 'x', 2)", "TypeError"},
      {"set: function () { return true; }", false, "Reflect.set(p, 'g', 2)", "TypeError"},
      {"set: function () { return true; }", false, "Reflect.set(p, 'x', 1); Reflect.set(p, 'c', 9)", "ok"},
      {"deleteProperty: function () { return true; }", false, "delete p.x", "TypeError"},
      {"deleteProperty: function () { return true; }", true, "delete p.c", "TypeError"},
      {"deleteProperty: function () { return true; }", false, "delete p.c", "ok"},
      {"ownKeys: function () { return ['c']; }", false, "Reflect.ownKeys(p)", "TypeError"},
      {"ownKeys: function () { return ['c', 'extra']; }", true, "Reflect.ownKeys(p)", "TypeError"},
      {"ownKeys: function () { return []; }", true, "Reflect.ownKeys(p)", "TypeError"},
      {"ownKeys: function () { return ['x', 'g', 's', 'w', 'extra']; }", false, "Reflect.ownKeys(p)", "ok"},
      {"getPrototypeOf: function () { return Array.prototype; }", true, "Object.getPrototypeOf(p)", "TypeError"},
      {"getPrototypeOf: function () { return Array.prototype; }", false, "Object.getPrototypeOf(p)", "ok"},
      {"setPrototypeOf: function () { return true; }", true, "Reflect.setPrototypeOf(p, Array.prototype)",
       "TypeError"},
      {"setPrototypeOf: function () { return true; }", true, "Reflect.setPrototypeOf(p, Object.prototype)", "ok"},
      {"isExtensible: function () { return false; }", false, "Object.isExtensible(p)", "TypeError"},
      {"isExtensible: function () { return false; }", true, "Object.isExtensible(p)", "ok"},
      {"preventExtensions: function () { return true; }", false, "Object.preventExtensions(p)", "TypeError"},
      {"preventExtensions: function () { return true; }", true, "Object.preventExtensions(p)", "ok"},
  };
  for (const Row& r : rows) {
    // Builds, for example, "var p = new Proxy(sealed, {has: function () { return false; }});
    // name(function () { 'c' in p })" after the fixture. The operation runs inside a function, so
    // its throw is caught by name.
    std::string source = fixed + "; var p = new Proxy(" + (r.over_sealed ? "sealed" : "t") + ", {" + r.handler +
                         "}); name(function () { " + r.operation + " })";
    // The handler and operation identify the failing row, since many rows expect the same text.
    EXPECT_EQ(script_outcome(source), r.want) << r.handler << " / " << r.operation;
  }
  // The first row pins the whole message, which the table leaves open because it compares just the
  // error's name. In the second, deleting p.x makes the invariant check ask the target for its
  // descriptor, and that target is a proxy over 999 more whose traps each need the same check. The
  // nesting is meant to end in a RangeError a script can catch.
  expect_outcomes({
      {"var t = {}; Object.defineProperty(t, 'x', {value: 1}); var p = new Proxy(t, {get: function () { return 2; }});"
       " try { p.x } catch (e) { e.message }",
       "'get' on proxy: property 'x' is a read-only and non-configurable data property on the proxy target but the"
       " proxy did not return its actual value"},
      // A target that is itself a trapping proxy answers the check through its
      // own traps, to a bounded depth.
      {"var t = {}; for (var i = 0; i < 1000; i++) t = new Proxy(t, {getOwnPropertyDescriptor: function () {}});"
       "var p = new Proxy(t, {deleteProperty: function () { return true; }}); try { delete p.x } catch (e) { e.name }",
       "RangeError"},
  });
}

// A proxy on a prototype chain answers reads, writes and `in` for what lies
// beyond it, with the inheriting object as the receiver; hasOwnProperty and
// instanceof ask a proxy's traps too.
TEST(ObjectModel, ProxiesOnChainsAndInOwnAndInstanceTests) {
  // Trace of the first row: o.own = 0 finds no own property and reaches p's set trap, which stores
  // it on o through the receiver. From then on 'own' in o and o.own = 1 stay on o and log nothing.
  // Reading o.a, and o.hasOwnProperty itself, goes through the get trap with r equal to o. The 0
  // is overwritten by 1, and q also lands on o, so 'q' in p is false. In the instanceof row, seen
  // is 1 because one test asks the trap once. The row with 20000 levels needs a depth limit that
  // ends in RangeError.
  expect_outcomes({
      {"var log = []; var p = new Proxy({a: 1}, {get: function (t, k, r) { log.push('get ' + String(k) + ' '"
       " + (r === o)); return t[k]; }, has: function (t, k) { log.push('has ' + k); return k in t; },"
       " set: function (t, k, v, r) { log.push('set ' + k + ' ' + (r === o)); return Reflect.set(t, k, v, r); }});"
       "var o = Object.create(p); o.own = 0; [o.a, 'a' in o, 'own' in o, 'z' in o].join() + ' ' + (o.q = 5, o.own = 1,"
       " [o.hasOwnProperty('q'), 'q' in p, o.own].join()) + ' ' + log.join()",
       "1,true,true,false true,false,1 set own true,get a true,has a,has z,set q true,get hasOwnProperty true,has q"},
      {"var p = new Proxy({a: 1}, {getOwnPropertyDescriptor: function (t, k) { return k === 'b' ?"
       " {value: 2, configurable: true, enumerable: false} : Reflect.getOwnPropertyDescriptor(t, k); }});"
       "[p.hasOwnProperty('a'), Object.prototype.hasOwnProperty.call(p, 'b'), p.hasOwnProperty('c'),"
       " Object.prototype.propertyIsEnumerable.call(p, 'b'), p.propertyIsEnumerable('a')].join()",
       "true,true,false,false,true"},
      {"function C() {} var c = new C(); var seen = 0; var q = new Proxy({}, {getPrototypeOf: function () { seen++;"
       " return C.prototype; }}); [new Proxy(c, {}) instanceof C, new Proxy({}, {}) instanceof C,"
       " c instanceof new Proxy(C, {}), ({}) instanceof new Proxy(C, {}), q instanceof C, seen].join()",
       "true,false,true,false,true,1"},
      // Proxies whose targets inherit from further proxies nest to a bound.
      {"var o = {}; for (var i = 0; i < 20000; i++) o = Object.create(new Proxy(o, {}));"
       "var n = []; [function () { return o.missing }, function () { return 'missing' in o }].forEach(function (f) {"
       " try { n.push(f()) } catch (e) { n.push(e.name) } }); n.join()",
       "RangeError,RangeError"},
      // The getPrototypeOf invariant holds for instanceof too.
      {"function C() {} var p = new Proxy(Object.preventExtensions({}), {getPrototypeOf: function () {"
       " return C.prototype; }}); try { p instanceof C } catch (e) { e.name }",
       "TypeError"},
  });
}

// IsArray sees through proxies: Array.isArray, concat's spreading and
// JSON text; a revoked proxy on the way throws TypeError.
TEST(ObjectModel, IsArraySeesThroughProxies) {
  // The two JSON texts differ on purpose. The get trap claims length 3 and the value 9 at index 2,
  // but there is no has trap, so concat asks the target whether index 2 exists, finds it absent
  // and leaves a hole, printed as null. JSON.stringify does not ask for existence and reads index
  // 2 through get, so it shows 9. The plain object's proxy is not an array and is added as one
  // element. A revoked proxy can no longer say whether it is an array, so each of the three
  // operations throws.
  expect_outcomes({
      {"var p = new Proxy(new Proxy([1, 2], {}), {get: function (t, k) { return k === 'length' ? 3 : k === '2' ? 9"
       " : t[k]; }}); [Array.isArray(p), Array.isArray(new Proxy({}, {})), JSON.stringify([0].concat(p,"
       " new Proxy({a: 1}, {}))), JSON.stringify({p: p})].join(' ')",
       "true false [0,1,2,null,{\"a\":1}] {\"p\":[1,2,9]}"},
      {"var r = Proxy.revocable([], {}); r.revoke(); var n = []; [function () { Array.isArray(r.proxy) },"
       " function () { [].concat(r.proxy) }, function () { JSON.stringify([r.proxy]) }].forEach(function (f) {"
       " try { f() } catch (e) { n.push(e.name) } }); n.join()",
       "TypeError,TypeError,TypeError"},
      // Iterating a proxy of an array reads "length" and each index through its get trap.
      {"var log = []; var p = new Proxy([1, 2, 3], {get: function (t, k) { log.push(String(k)); return t[k]; }});"
       "var out = []; for (var x of p) out.push(x);"
       "[out.join(''), [...p.keys()].join(''), [...p.entries()].join('|'), log.slice(0, 5).join()].join(' ')",
       "123 012 0,1|1,2|2,3 Symbol(Symbol.iterator),length,0,1,2"},
      {"var r = Proxy.revocable([1], {}); var values = r.proxy.values; r.revoke();"
       "try { values.call(r.proxy) } catch (e) { e.name }",
       "TypeError"},
  });
}

// What a script adds to a built-in prototype reaches the wrapper objects of
// primitives and RegExps too, and accessors defined for an array's named
// properties run with the array as their this.
TEST(ObjectModel, ScriptAdditionsReachWrappersAndArrayAccessors) {
  // In the array row the setter records 5 without touching the array, and push then makes the
  // length 3, which the getter reports through this: "3,5,1,TypeError". The property ro has no
  // setter, so the sloppy write is ignored and the strict one throws. In the `in` row,
  // Object.create(null) is the one object whose chain does not reach Object.prototype. The row
  // with toLocaleString is strict on purpose: a sloppy getter would see a Boolean wrapper as this,
  // and typeof would give "object" instead of "boolean".
  expect_outcomes({
      {"String.prototype.extra = 's'; Number.prototype.extra = 'n'; Boolean.prototype.extra = 'b';"
       "RegExp.prototype.extra = 'r';"
       "[new String('x').extra, new Number(1).extra, new Boolean(false).extra, /x/.extra, Object('q').extra,"
       " new String('ab').length, new Number(2).toFixed(1)].join()",
       "s,n,b,r,s,2,2.0"},
      // A descriptor given as a wrapper reads its fields through the prototype.
      {"Number.prototype.enumerable = true; var o = {}; Object.defineProperty(o, 'k', new Number(1)); Object.keys(o).join()",
       "k"},
      {"var a = [1, 2]; var seen = []; Object.defineProperty(a, 'size', {get: function () { return this.length; },"
       " set: function (v) { seen.push(v); }}); a.size = 5; a.push(3);"
       "var b = []; Object.defineProperty(b, 'ro', {get: function () { return 1; }}); b.ro = 2;"
       "var e = (function () { 'use strict'; try { b.ro = 3; } catch (x) { return x.name; } })();"
       "[a.size, seen.join(), b.ro, e].join()",
       "3,5,1,TypeError"},
      // What script adds to Object.prototype is `in` every object, array and
      // function whose chain ends there (node's answers).
      {"Object.prototype.q = 1; ['q' in {}, 'q' in [], 'q' in function () {}, 'q' in Object.create(null),"
       " 'q' in Object.create({}), 'r' in {}, 'q' in new Proxy({}, {})].join()",
       "true,true,true,false,true,false,true"},
      {"var props = []; Object.defineProperty(props, 'p', {get: function () { return {value: 7, enumerable: true}; },"
       " enumerable: true}); Object.defineProperties({}, props).p",
       "7"},
      // A getter put over one of the engine's methods on a primitive's
      // prototype answers for the primitive, which strict code sees unboxed.
      {"'use strict'; Object.defineProperty(Boolean.prototype, 'toString', {get() { var t = typeof this;"
       " return function () { return t; }; }}); Object.defineProperty(String.prototype, 'trim', {get() {"
       " return () => 'own trim'; }}); [true.toLocaleString(), ' x '.trim(), (5).toFixed(1)].join()",
       "boolean,own trim,5.0"},
  });
}

// Replacing one of Object.prototype's methods reaches every object that
// inherits it, in reads and in conversions; errors, dates and wrappers keep
// their own, and `constructor` stays each kind's.
TEST(ObjectModel, ReplacedObjectPrototypeMethodsReachInheritors) {
  // The second row replaces three methods and then converts. o + 1 asks valueOf first, so it is 5
  // + 1 = 6 and does not use the replaced toString. Map and the class instance inherit from
  // Object.prototype and give 'T'. An array, an error and a Number wrapper find a nearer method on
  // their own prototypes, so they still print "1,2", "Error: m" and "3", and the wrapper plus 1 is
  // 4. The first row establishes beforehand that the kinds listed there share one function object.
  expect_outcomes({
      {"var T = Object.prototype.toString; class K {};"
       "[{}, new K, new Map, Promise.resolve(), Object.create({}), JSON].map(o => o.toString === T).join()",
       "true,true,true,true,true,true"},
      {"var o = {a: 1}; class K {}; Object.prototype.toString = function () { return 'T'; };"
       "Object.prototype.valueOf = function () { return 5; };"
       "Object.prototype.hasOwnProperty = function () { return 'H'; };"
       "[String(o), `${new K}`, o + 1, o.hasOwnProperty('a'), String(new Map), String([1, 2]),"
       " String(new Error('m')), String(new Number(3)), new Number(3) + 1].join()",
       "T,T,6,H,T,1,2,Error: m,3,4"},
      {"Object.prototype.toString = function () { return 'T'; };"
       "[new Boolean(true).constructor === Boolean, ({}).constructor === Object, new Date(0).getTime()].join()",
       "true,true,0"},
  });
}

// Array.prototype, String.prototype, Number.prototype, Boolean.prototype,
// Function.prototype, RegExp.prototype and Symbol.prototype carry their
// methods as own properties, written, not enumerable and configurable; a
// method a script replaces, deletes, defines anew or puts a getter over is
// what every value of the kind then reads, and `in` sees; Object.prototype
// holds all of its methods too, RegExp.prototype its flag, source and flags
// accessors, and Error.prototype its toString, over any receiver (results
// recorded from node).
TEST(ObjectModel, KindPrototypesHoldTheirMethodsAsOwnProperties) {
  // Most rows save the original method, patch the prototype, use the method, then put the original
  // back and use it again, so the text shows the patch and its removal: "patched:2|1,2". A
  // dispatch that remembers the built-in method, or keeps the patched one, fails one half.
  // Deleting exec is followed by its return before /a/.test runs, because test calls exec. In the
  // RegExp accessor row, global on the prototype itself is undefined, which join prints as
  // nothing, and the flags getter accepts any object: {global: 1, sticky: true} gives "gy", while
  // the global getter refuses {}.
  expect_outcomes({
      {R"((function(){ var d = Object.getOwnPropertyDescriptor(Array.prototype, "map"); return [typeof d.value, d.writable, d.enumerable, d.configurable, d.value === [].map, Array.prototype.hasOwnProperty("push"), Object.keys(Array.prototype).length, Array.prototype.propertyIsEnumerable("map")].join(); })())",
       "function,true,false,true,true,true,0,false"},
      {R"((function(){ var d = Object.getOwnPropertyDescriptor(String.prototype, "trim"); return [typeof d.value, d.writable, d.enumerable, d.configurable, d.value === "".trim, String.prototype.hasOwnProperty("slice"), Object.keys(String.prototype).length].join(); })())",
       "function,true,false,true,true,true,0"},
      {R"((function(){ var d = Object.getOwnPropertyDescriptor(Array.prototype, "length"); return [d.value, d.writable, d.enumerable, d.configurable, Array.prototype.length].join(); })())",
       "0,true,false,false,0"},
      {R"((function(){ var names = Object.getOwnPropertyNames(Array.prototype); return ["at", "flat", "toSorted", "with", "splice", "indexOf"].map(function(n){ return names.indexOf(n) >= 0; }).join(); })())",
       "true,true,true,true,true,true"},
      {R"((function(){ var keep = Array.prototype.map; Array.prototype.map = function(){ return "patched:" + this.length; }; var r = [1, 2].map(String); Array.prototype.map = keep; return r + "|" + [1, 2].map(String); })())",
       "patched:2|1,2"},
      {R"((function(){ var keep = String.prototype.trim; String.prototype.trim = function(){ return "<" + this + ">"; }; var r = " a ".trim(); String.prototype.trim = keep; return r + "|" + " a ".trim(); })())",
       "< a >|a"},
      {R"((function(){ var keep = Array.prototype.at; delete Array.prototype.at; var r = [typeof [].at, "at" in [], Array.prototype.hasOwnProperty("at")]; Array.prototype.at = keep; return r.concat([[5, 6].at(-1)]).join(); })())",
       "undefined,false,false,6"},
      {R"((function(){ var keep = String.prototype.padStart; delete String.prototype.padStart; var r = typeof "".padStart; Object.defineProperty(String.prototype, "padStart", {value: function(n){ return "shim" + n; }, writable: true, configurable: true}); var s = "x".padStart(3); String.prototype.padStart = keep; return [r, s, "x".padStart(3, "-")].join(); })())",
       "undefined,shim3,--x"},
      {R"((function(){ var keep = Number.prototype.toFixed; Number.prototype.toFixed = function(){ return "fixed" + this; }; var r = (1.5).toFixed(1); delete Number.prototype.toFixed; var gone = typeof (1).toFixed; Number.prototype.toFixed = keep; return [r, gone, (1.5).toFixed(2)].join(); })())",
       "fixed1.5,undefined,1.50"},
      {R"((function(){ var keep = Boolean.prototype.toString; Boolean.prototype.toString = function(){ return "B"; }; var r = true.toString(); Boolean.prototype.toString = keep; return r + "|" + true.toString(); })())",
       "B|true"},
      {R"((function(){ var seen = []; Object.defineProperty(Array.prototype, "last", {get: function(){ return this[this.length - 1]; }, configurable: true}); var r = [1, 2, 3].last; delete Array.prototype.last; return r + "|" + [1].last; })())",
       "3|undefined"},
      {R"((function(){ var keep = Array.prototype.push; Array.prototype.push = undefined; var r; try { [].push(1); r = "called"; } catch (e) { r = e.constructor.name; } Array.prototype.push = keep; return r; })())",
       "TypeError"},
      {R"((function(){ var keep = String.prototype.toUpperCase; Object.defineProperty(String.prototype, "toUpperCase", {get: function(){ return function(){ return "G"; }; }, configurable: true}); var r = "a".toUpperCase(); Object.defineProperty(String.prototype, "toUpperCase", {value: keep, writable: true, configurable: true}); return r + "|" + "a".toUpperCase(); })())",
       "G|A"},
      {R"((function(){ var d = Object.getOwnPropertyDescriptor(Function.prototype, "call"); return [typeof d.value, d.writable, d.enumerable, d.configurable, d.value === (function(){}).call, Object.keys(Function.prototype).length].join(); })())",
       "function,true,false,true,true,0"},
      {R"((function(){ var keep = Function.prototype.call; Function.prototype.call = function(){ return "C"; }; var r = [(function(){ return 1; }).call(), Math.max.call(null, 1, 2)]; Function.prototype.call = keep; return r.concat([(function(a){ return this.x + a; }).call({x: 1}, 2)]).join(); })())",
       "C,C,3"},
      {R"((function(){ var keep = Function.prototype.bind; delete Function.prototype.bind; var r = [typeof (function(){}).bind, typeof Math.max.bind, "bind" in function(){}]; Function.prototype.bind = keep; return r.concat([typeof (function(){}).bind(null)]).join(); })())",
       "undefined,undefined,false,function"},
      {R"((function(){ return ["valueOf", "isPrototypeOf", "propertyIsEnumerable", "toLocaleString"].map(function(n){ var d = Object.getOwnPropertyDescriptor(Object.prototype, n); return [n, typeof d.value, d.writable, d.enumerable, d.configurable, d.value === ({})[n]].join(":"); }).join(" "); })())",
       "valueOf:function:true:false:true:true isPrototypeOf:function:true:false:true:true propertyIsEnumerable:function:true:false:true:true toLocaleString:function:true:false:true:true"},
      {R"((function(){ var d = Object.getOwnPropertyDescriptor(String.prototype, "toLocaleUpperCase"); return [typeof d.value, d.enumerable, d.value.name, d.value.length, "straße".toLocaleUpperCase(), "ÄB".toLocaleLowerCase(), "".toLocaleLowerCase === "".toLowerCase].join(); })())",
       "function,false,toLocaleUpperCase,0,STRASSE,äb,false"},
      {R"((function(){ var keep = RegExp.prototype.test; RegExp.prototype.test = function(){ return "RT"; }; var r = /a/.test("a"); RegExp.prototype.test = keep; var e = RegExp.prototype.exec; delete RegExp.prototype.exec; var gone = [typeof /a/.exec, "exec" in /a/]; RegExp.prototype.exec = e; return [r, /a/.test("a"), gone, /a/g.toString(), /a/.exec("ba").index].join(); })())",
       "RT,true,undefined,false,/a/g,1"},
      {R"((function(){ var s = Symbol("q"), keep = Symbol.prototype.toString; Symbol.prototype.toString = function(){ return "ST"; }; var r = s.toString(); Symbol.prototype.toString = keep; return [r, s.toString(), s.valueOf() === s, s.description].join(); })())",
       "ST,Symbol(q),true,q"},
      {R"((function(){ function t(f) { try { return String(f()); } catch (e) { return e.constructor.name; } } var d = Object.getOwnPropertyDescriptor(RegExp.prototype, "global"); return [typeof d.get, d.set, d.enumerable, d.configurable, d.get.name, RegExp.prototype.source, RegExp.prototype.global, RegExp.prototype.flags, /a/gimsuy.flags, /x/g.global, /x/.source, t(function(){ return d.get.call({}); }), t(function(){ return Object.getOwnPropertyDescriptor(RegExp.prototype, "flags").get.call({global: 1, sticky: true}); })].join(" "); })())",
       "function  false true get global (?:)   gimsuy true x TypeError gy"},
      {R"((function(){ function t(f) { try { return String(f()); } catch (e) { return e.constructor.name; } } var T = Error.prototype.toString, d = Object.getOwnPropertyDescriptor(Error.prototype, "toString"); return [typeof d.value, d.enumerable, d.writable, d.configurable, Object.keys(Error.prototype).length, Object.keys(TypeError.prototype).length, T.call({name: "N", message: "m"}), T.call({}), T.call({name: "", message: "m"}), T.call({message: undefined, name: "X"}), t(() => T.call(1)), t(() => T.call({name: Symbol()})), String(Object.create(Error.prototype)), String(new TypeError("q")), new RangeError("r").toString(), TypeError.prototype.hasOwnProperty("toString"), String(new Error("e"))].join(" | "); })())",
       "function | false | true | true | 0 | 0 | N: m | Error | m | X | TypeError | TypeError | Error | TypeError: q | RangeError: r | false | Error: e"},
  });
}

// Function.prototype.toString: a built-in function, constructor or bound
// function shows "function NAME() { [native code] }", the same text every
// conversion gives, and anything not callable is refused.
TEST(ObjectModel, BuiltInFunctionsShowTheirNativeSourceText) {
  // The conversions go through String(), a template, string addition and an explicit call, so the
  // same text has to come out of different paths. A bound function and a proxy over a built-in
  // show no name: String(new Proxy(Math.min, {})) is "function () { [native code] }" although the
  // target is called min. The identity checks confirm that Math.max and the constructor Object
  // inherit one toString and do not carry copies of it.
  expect_outcomes({
      {"[String(Object), String(Math.max), `${Map}`, '' + [].push, String(Object.prototype.hasOwnProperty)].join('|')",
       "function Object() { [native code] }|function max() { [native code] }|function Map() { [native code] }|"
       "function push() { [native code] }|function hasOwnProperty() { [native code] }"},
      {"[Function.prototype.toString.call(Object), String(function f() {}.bind()), String(new Proxy(Math.min, {}))].join('|')",
       "function Object() { [native code] }|function () { [native code] }|function () { [native code] }"},
      {"[Math.max.toString === Function.prototype.toString, Object.toString === Function.prototype.toString,"
       " Function.prototype.propertyIsEnumerable('toString'), Function.prototype.toString.name].join()",
       "true,true,false,toString"},
      {"try { Function.prototype.toString.call({}) } catch (e) { e instanceof TypeError }", "true"},
  });
}

// A function written in script shows the text it was written as, comments
// and spacing included: declarations, expressions, arrows, methods and
// accessors from their first token, classes from "class", the Function
// constructor's made-up text, and functions inside template substitutions.
TEST(ObjectModel, ScriptFunctionsShowTheTextTheyWereWrittenAs) {
  // The irregular spacing in these sources is the point of the test; tidying it on one side breaks
  // the row. A static method is shown from its name on, so static s(){} gives "s(){}", whereas
  // get, async and * belong to the text. A computed key keeps its expression, "[1 + 1]() {}",
  // although the property is found under o[2]. For new Function the parameters are joined by a
  // comma and followed by a line break, which explains the odd "a,b\n) {" in the expected text.
  // The last two rows place functions inside template substitutions, where the source positions
  // are nested.
  expect_outcomes({
      {"function  f ( a, /* b */ b ) { return a + b } String(f)", "function  f ( a, /* b */ b ) { return a + b }"},
      {"'' + function* g () { yield 1 }", "function* g () { yield 1 }"},
      {"var h = function named() { return named }; String(h)", "function named() { return named }"},
      {"[x => x * 2, async (a) => 1, () => 0x10, () => `t`, (a) => 'q'].join('|')",
       "x => x * 2|async (a) => 1|() => 0x10|() => `t`|(a) => 'q'"},
      {"String(async function af() { await 1 })", "async function af() { await 1 }"},
      {"var o = {m (a) {}, get x () { return 1 }, async *gen() {}, [1 + 1]() {}, 'q'() {}};"
       "[o.m, Object.getOwnPropertyDescriptor(o, 'x').get, o.gen, o[2], o.q].join('|')",
       "m (a) {}|get x () { return 1 }|async *gen() {}|[1 + 1]() {}|'q'() {}"},
      {"class A { m() { return 1 } static s(){} }; [A, new A().m, A.s].join('|')",
       "class A { m() { return 1 } static s(){} }|m() { return 1 }|s(){}"},
      {"String(class extends Array {})", "class extends Array {}"},
      {"String(new Function('a', 'b', 'return a + b'))", "function anonymous(a,b\n) {\nreturn a + b\n}"},
      {"`${() => { return 5 }}`", "() => { return 5 }"},
      {"`v${String(() => 'in')}`", "v() => 'in'"},
  });
}

// An object whose prototype chain ends in null inherits none of
// Object.prototype's methods, directly or through the objects made from it.
TEST(ObjectModel, NullPrototypeObjectsInheritNothing) {
  // map(String) is needed in the first row because join would print undefined as empty text and
  // could not tell it from null or an empty string. Object.create({}) is the control case: its
  // chain does reach Object.prototype, so valueOf is a function there.
  expect_outcomes({
      {"var o = Object.create(null); [o.valueOf, o.toString, o.hasOwnProperty, o.constructor].map(String).join()",
       "undefined,undefined,undefined,undefined"},
      {"var o = Object.create(Object.create(null)); [typeof o.valueOf, typeof Object.setPrototypeOf({}, null).toString,"
       " typeof Object.create({}).valueOf].join()",
       "undefined,undefined,function"},
  });
}

// An own property that holds undefined is still the object's own: it hides
// the prototype's member and the methods every function inherits, and `in`
// finds it (node's answers).
TEST(ObjectModel, OwnUndefinedPropertiesHideWhatIsInherited) {
  // The lookup has to distinguish a key that is present with the value undefined from one that is
  // absent. Stopping on the first defined value would find the inherited method again and print
  // "function". The last row shows the opposite step: once the own call is deleted, the inherited
  // function is visible again, and 'call' in H stays true because of it. Static methods and other
  // functions, such as K.m and Math.max, are unaffected by a property set on one function.
  expect_outcomes({
      {"var o = {}; o.toString = undefined; var p = {hasOwnProperty: undefined};"
       " [typeof o.toString, typeof p.hasOwnProperty, 'toString' in o].join()",
       "undefined,undefined,true"},
      {"function F() {} F.call = undefined; F.apply = undefined; F.bind = undefined; F.toString = undefined;"
       " [typeof F.call, typeof F.apply, typeof F.bind, typeof F.toString, 'call' in F, F.hasOwnProperty('call')].join()",
       "undefined,undefined,undefined,undefined,true,true"},
      {"var b = function () {}.bind(null); b.call = undefined; class K { static m() {} } K.apply = undefined;"
       " [typeof b.call, 'call' in b, typeof K.apply, 'apply' in K, typeof K.m.call].join()",
       "undefined,true,undefined,true,function"},
      {"function G() {} G.call = 5; [G.call, typeof Math.max.call].join()", "5,function"},
      {"function H() {} H.call = undefined; delete H.call; [typeof H.call, 'call' in H].join()", "function,true"},
  });
}

// Object literals, with node's answers: repeated keys keep the first place
// and the last value, "__proto__" sets the prototype, accessors and super
// methods work, values are evaluated in order, integer keys list first, a
// literal made again and again gives separate objects that take further
// properties, and keys in the engine's namespace stay the script's own.
TEST(ObjectModel, ObjectLiteralsMakeTheirPropertiesInOrder) {
  // In the getter row, o.g = 9 runs the setter, which stores 9 in h, while reading g still gives
  // 7. A spread key keeps the place where it first appeared, so {...{a: 1}, b: 2, a: 3} lists a
  // before b with the value 3. The mk rows call one literal repeatedly and then change the result:
  // the first adds extra after creation, the second sets a.key to 5 and expects b.key to remain 2.
  // They guard against objects from the same literal sharing storage. The frozen row does the same
  // for attributes: o stays 1 while its twin changes to 2.
  expect_outcomes({
      {"var o = {x: 1, x: 2, y: 3}; Object.keys(o).join() + ':' + o.x",
       "x,y:2"},
      {"var o = {b: 1, 1: 'a', a: 2}; Object.keys(o).join() + ':' + o[1]",
       "1,b,a:a"},
      {"var p = {q: 5}; var o = {__proto__: p, z: 1}; [Object.getPrototypeOf(o) === p, o.q,"
       " Object.keys(o).join()].join()",
       "true,5,z"},
      {"var o = {get g() { return 7; }, h: 1, set g(v) { this.h = v; }}; o.g = 9; [o.g, o.h,"
       " Object.keys(o).join()].join()",
       "7,9,g,h"},
      {"var p = {m() { return 'P'; }}; var o = {__proto__: p, m() { return 'O' + super.m(); }}; o.m()",
       "OP"},
      {"var log = []; function f(v) { log.push(v); return v; } var o = {a: f(1), b: f(2), c: f(3)};"
       " log.join() + ':' + JSON.stringify(o)",
       "1,2,3:{\"a\":1,\"b\":2,\"c\":3}"},
      {"function mk(k) { return {key: k, left: null, right: null}; } var s = ''; for (var i = 0; i < 3;"
       " i++) { var n = mk(i); n.extra = i * 2; n.left = i; s += JSON.stringify(n); } s",
       "{\"key\":0,\"left\":0,\"right\":null,\"extra\":0}{\"key\":1,\"left\":1,\"right\":null,\"extra\":2}"
       "{\"key\":2,\"left\":2,\"right\":null,\"extra\":4}"},
      {"function mk(k) { return {key: k, value: k}; } var a = mk(1), b = mk(2); a.key = 5; [a.key, b.key,"
       " a.value, Object.keys(a).length].join()",
       "5,2,1,2"},
      {"var o = {'__x': 1, y: 2}; [o.__x, Object.keys(o).join(), JSON.stringify(o)].join('|')",
       "1|__x,y|{\"__x\":1,\"y\":2}"},
      {"var o = {a: 1, ['a']: 2, b: 3}; Object.keys(o).join() + ':' + o.a",
       "a,b:2"},
      {"var o = {...{a: 1}, b: 2, a: 3}; JSON.stringify(o)",
       "{\"a\":3,\"b\":2}"},
      {"var o = {}; [Object.keys(o).length, Object.getPrototypeOf(o) === Object.prototype].join()",
       "0,true"},
      {"var o = {constructor: 1, hasOwnProperty: 2}; [o.constructor,"
       " Object.prototype.hasOwnProperty.call(o, 'hasOwnProperty')].join()",
       "1,true"},
      {"var o = Object.freeze({a: 1}); o.a = 2; var o2 = {a: 1}; o2.a = 2; [o.a, o2.a].join()",
       "1,2"},
  });
}

// A promise's state slots are not its properties: no listing, copy or
// serialisation shows them, and it still settles and reads its methods.
TEST(ObjectModel, PromiseSlotsStayOutOfListings) {
  // The row reads a promise through six listings and copies. The spread and assign copies are
  // serialised too, so a state slot copied into a plain object would appear there even if the
  // promise itself hides it. In the subclass row the script's own property mine must still be
  // listed, so hiding everything on a promise would fail. The last row overrides then on one
  // promise, and the call must find that own function.
  expect_outcomes({
      {"var p = Promise.resolve(1); var f = []; for (var k in p) f.push(k);"
       "[Object.keys(p).join(), f.join(), JSON.stringify(p), Object.getOwnPropertyNames(p).join(),"
       " JSON.stringify({...p}), JSON.stringify(Object.assign({}, p)), typeof p.then].join('|')",
       "||{}||{}|{}|function"},
      {"class P extends Promise {}; var q = new P(r => r(2)); q.mine = 3; JSON.stringify(q) + Object.keys(q)", "{\"mine\":3}mine"},
      {"var p = Promise.resolve(1); p.then = function () { return 'own'; }; Object.keys(p).join() + p.then()",
       "thenown"},
  });
}

// An array's named properties are listed after its elements by keys,
// entries and for-in; an element a define hides is left out.
TEST(ObjectModel, ArraysListTheirNamedProperties) {
  // JSON.stringify prints an array from its length and indexes, so foo is missing there although
  // keys, entries and for-in show it. In the second row h is not enumerable by default, and the
  // define with {enumerable: false} changes element 0 without touching its value, so only index 1
  // is left to list. The arguments object follows the same order: its element 0 first, then the
  // defined name g.
  expect_outcomes({
      {"var a = [1, 2]; a.foo = 3; var f = []; for (var k in a) f.push(k);"
       "[Object.keys(a).join(), JSON.stringify(Object.entries(a)), f.join(), JSON.stringify(a)].join('|')",
       "0,1,foo|[[\"0\",1],[\"1\",2],[\"foo\",3]]|0,1,foo|[1,2]"},
      {"var a = [1, 2]; Object.defineProperty(a, 'h', {value: 1}); Object.defineProperty(a, '0', {enumerable: false});"
       "Object.keys(a).join()",
       "1"},
      {"(function () { Object.defineProperty(arguments, 'g', {value: 1, enumerable: true}); return Object.keys(arguments).join(); })(5)",
       "0,g"},
  });
}

// A for-in loop visits the own enumerable keys, then each prototype's, a
// key once; a nearer key hides a farther one even when not enumerable.
TEST(ObjectModel, ForInVisitsInheritedKeysOnce) {
  // Own keys come first, so o gives b and c and then the inherited a; the b on its prototype is
  // skipped as already visited. For h the own z is not enumerable and still hides the enumerable z
  // behind it, so nothing is listed. That means the loop has to remember hidden names too, not
  // just those it has visited. A null operand runs the body zero times and does not throw, a
  // string lists its indexes, and a proxy without traps answers as its target does.
  expect_outcomes({
      {"function keys(o) { var f = []; for (var k in o) f.push(k); return f.join(); }"
       "var o = Object.create({a: 1, b: 2}); o.b = 3; o.c = 4;"
       "var h = Object.create({z: 1}); Object.defineProperty(h, 'z', {value: 2});"
       "function C() { this.x = 1; } C.prototype.y = 2; Boolean.prototype.p = 1;"
       "[keys(o), keys(h), keys(new C), keys(new Boolean(true)), keys('ab'), keys(null), keys(new Proxy(o, {}))].join('|')",
       "b,c,a||x,y|p|0,1||b,c,a"},
  });
}

// What a script adds to Error.prototype and an error class's prototype
// reaches errors, and a getter defined on a built-in prototype runs for
// what inherits it, with that value as this.
TEST(ObjectModel, BuiltInPrototypeGettersAndErrorAdditionsReachInheritors) {
  // The first row gives e to every error and t to TypeError alone, so new Error().t is undefined
  // and shows as the empty place in "1,2,,1". The getter h compares this with JSON, so it is true
  // for JSON.h and false for a plain object; passing the prototype that holds the getter as this
  // would give false twice. In the last row an Error serves as the descriptor, and its value field
  // is found on Error.prototype.
  expect_outcomes({
      {"Error.prototype.e = 1; TypeError.prototype.t = 2; var x = new TypeError('m');"
       "[x.e, x.t, new Error().t, new RangeError().e].join()",
       "1,2,,1"},
      {"Object.defineProperty(Function.prototype, 'g', {get: function () { return typeof this; }, configurable: true});"
       "Object.defineProperty(Object.prototype, 'h', {get: function () { return this === JSON; }, configurable: true});"
       "[Math.max.g, Object.g, function () {}.bind().g, JSON.h, ({}).h].join()",
       "function,function,function,true,false"},
      {"var o = {}; Error.prototype.value = 'v'; Object.defineProperty(o, 'p', new Error()); o.p", "v"},
  });
}

// Object.prototype's __proto__ is an accessor: its descriptor, its two
// functions called directly, and reads of __proto__ on every kind of value.
TEST(ObjectModel, ProtoAccessorOnObjectPrototype) {
  // Calling the setter on the number 1, or with the value 5, returns undefined and throws nothing,
  // which gives the two empty places in "true,,,true,true,TypeError". The getter on null does
  // throw, because null cannot become an object. An object made with a null prototype does not
  // inherit the accessor, so its __proto__ is undefined and not null; join prints both as empty
  // text, so the row does not tell them apart.
  expect_outcomes({
      {"var d = Object.getOwnPropertyDescriptor(Object.prototype, '__proto__');"
       "[typeof d.get, typeof d.set, d.enumerable, d.configurable, d.get.name, d.set.name,"
       " Object.getOwnPropertyNames(Object.prototype).includes('__proto__')].join()",
       "function,function,false,true,get __proto__,set __proto__,true"},
      {"var d = Object.getOwnPropertyDescriptor(Object.prototype, '__proto__'); var s = {}, p = {};"
       "var r = [d.get.call([]) === Array.prototype, d.set.call(1, p), d.set.call(s, 5), Object.getPrototypeOf(s) === Object.prototype];"
       "d.set.call(s, p); r.push(Object.getPrototypeOf(s) === p);"
       "try { d.get.call(null) } catch (e) { r.push(e.name) } r.join()",
       "true,,,true,true,TypeError"},
      {"class A {}; [({}).__proto__ === Object.prototype, [].__proto__ === Array.prototype,"
       " function () {}.__proto__ === Function.prototype, new A().__proto__ === A.prototype,"
       " Object.create(null).__proto__, Object.create({a: 1}).__proto__.a].join()",
       "true,true,true,true,,1"},
  });
}

// The tags the realm holds as @@toStringTag properties are heard when a
// script deletes or replaces them; Math's is read-only like the others.
TEST(ObjectModel, BuiltInTagsAreProperties) {
  // The tags are read-only but configurable, which is why the script can delete them and can
  // replace Math's with defineProperty. Math is given a symbol as its tag, which is no string, so
  // it falls back to "[object Object]". Set is left alone as a control and keeps its own tag. The
  // second row separates two cases that look alike: a tag of null on the array iterators'
  // prototype ends the search and gives "Object", while deleting the property lets the search go
  // on to "Iterator".
  expect_outcomes({
      {"var T = Object.prototype.toString; var d = Object.getOwnPropertyDescriptor(Math, Symbol.toStringTag);"
       "var r = [T.call(Math), d.writable, d.enumerable, d.configurable,"
       " Object.getOwnPropertyDescriptor(Map.prototype, Symbol.toStringTag).writable];"
       "delete Map.prototype[Symbol.toStringTag]; delete Symbol.prototype[Symbol.toStringTag]; delete JSON[Symbol.toStringTag];"
       "Object.defineProperty(Math, Symbol.toStringTag, {value: Symbol()});"
       "r.concat([T.call(new Map), T.call(Symbol()), T.call(JSON), T.call(Math), T.call(new Set)]).join()",
       "[object Math],false,false,true,false,[object Object],[object Object],[object Object],[object Object],[object Set]"},
      // A tag that is no string gives the built-in tag, not one further up (here Iterator.prototype's).
      {"var T = Object.prototype.toString, it = [][Symbol.iterator](), P = Object.getPrototypeOf(it);"
       "var r = [T.call(it)]; Object.defineProperty(P, Symbol.toStringTag, {configurable: true, value: null});"
       "r.push(T.call(it)); delete P[Symbol.toStringTag]; r.push(T.call(it)); delete WeakMap.prototype[Symbol.toStringTag];"
       "r.concat([T.call(new WeakMap), Object.keys(String).length]).join()",
       "[object Array Iterator],[object Object],[object Iterator],[object Object],0"},
  });
}

// A RegExp keeps what a script gives it as its own properties beside
// lastIndex; its flags and source stay getters, and a RegExp can serve as a
// property descriptor (each row as node answers it).
TEST(ObjectModel, RegExpsKeepThePropertiesScriptsGiveThem) {
  // The property x is defined without flags, so deleting it fails and re.x is still 2, whereas foo
  // was assigned and can be deleted. Assigning source or global meets an inherited accessor
  // without a setter: sloppy code ignores it and no own property is made, strict code throws. An
  // unchanged RegExp whose extensions are prevented is already sealed, because lastIndex is not
  // configurable; freezing additionally makes lastIndex read-only, so the later write throws. The
  // descriptor row gives the RegExp the fields enumerable and get, and the defined property
  // returns 7.
  expect_outcomes({
      {"var re = /a/g; re.foo = 1; re[Symbol.toStringTag] = \"t\"; "
       "[re.foo, Object.keys(re).join(), Object.getOwnPropertyNames(re).join(), Object.prototype.toString.call(re)].join()",
       "1,foo,lastIndex,foo,[object t]"},
      {"var re = /a/; Object.defineProperty(re, \"x\", {value: 2}); "
       "var d = Object.getOwnPropertyDescriptor(re, \"x\"); "
       "[re.x, d.writable, d.enumerable, Object.keys(re).length, re.hasOwnProperty(\"x\"), delete re.x, re.x].join()",
       "2,false,false,0,true,false,2"},
      {"var re = /a/; re.foo = 1; [delete re.foo, re.foo, \"foo\" in re, delete re.lastIndex].join()",
       "true,,false,false"},
      {"var re = /a/; re.source = \"zz\"; re.global = true; "
       "[re.source, re.global, Object.keys(re).length].join()",
       "a,false,0"},
      {"\"use strict\"; var re = /a/; var r = []; "
       "try { re.source = 1 } catch (e) { r.push(e.name) } Object.freeze(re); "
       "try { re.lastIndex = 1 } catch (e) { r.push(e.name) } try { re.y = 1 } catch (e) { r.push(e.name) } r.concat([Object.isFrozen(re), re.lastIndex]).join()",
       "TypeError,TypeError,TypeError,true,0"},
      {"var re = /a/; Object.preventExtensions(re); re.z = 1; "
       "[Object.isExtensible(re), re.z, Object.isSealed(re)].join()",
       "false,,true"},
      {"var desc = new RegExp(); desc.enumerable = true; desc.get = function() { return 7 }; "
       "var o = {}; Object.defineProperty(o, \"p\", desc); var k = []; for (var n in o) k.push(n); "
       "[o.p, k.join()].join()",
       "7,p"},
      {"var re = /a/; re.self = re; re.list = [re]; var j = []; for (var n in re) j.push(n); "
       "[j.join(), re.list[0] === re].join()",
       "self,list,true"},
  });
}

// Reflect reports a refusal as false where the matching Object function throws, so these rows
// would fail if the two shared one error path without translating the result.
TEST(ObjectModel, ReflectAnswersWithBooleans) {
  // A false here still means that nothing changed: the frozen object refuses both the write and
  // the new property. Deleting a missing configurability test would show in the x and y pair,
  // since x was defined without flags and y comes from a literal. A primitive target is an error
  // and not a false answer, as Reflect.get(1, 'a') shows. ownKeys lists h although it is not
  // enumerable.
  expect_outcomes({
      {"var o = Object.freeze({a: 1}); [Reflect.set(o, 'a', 2), Reflect.defineProperty(o, 'b', {value: 1}),"
       " Reflect.set({}, 'x', 1), Reflect.defineProperty({}, 'x', {value: 1})].join()",
       "false,false,true,true"},
      {"var o = {b: 1, a: 2}; Object.defineProperty(o, 'h', {value: 3}); Reflect.ownKeys(o).join()", "b,a,h"},
      {"[Reflect.get({a: 5}, 'a'), Reflect.has({a: 1}, 'a'), Reflect.has({}, 'a')].join()", "5,true,false"},
      {"Reflect.apply(function (a, b) { return this.k + a + b; }, {k: 1}, [2, 3])", "6"},
      {"try { Reflect.get(1, 'a') } catch (e) { e.name }", "TypeError"},
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); [Reflect.deleteProperty(o, 'x'),"
       " Reflect.deleteProperty({y: 1}, 'y')].join()",
       "false,true"},
      {"var o = Object.preventExtensions({}); [Reflect.isExtensible(o), Reflect.setPrototypeOf(o, {}),"
       " Reflect.getPrototypeOf({}) === Object.prototype].join()",
       "false,false,true"},
  });
}

// A with body asks its object for each name it reads or assigns: a proxy's
// has trap (and what it throws), inherited and accessor properties, and the
// names @@unscopables turns away.
TEST(ObjectModel, WithBodiesAskTheirObjectForEachName) {
  // In the assignment row, p has no has trap, so the target's x is found and the write goes to the
  // set trap: t.x becomes 5 and the outer x stays 0. The @@unscopables row hides b but not a, so
  // the same statement reads "inner" for one and "outer" for the other. The accessor got is not
  // enumerable and is still found, because the question is whether the name exists and not whether
  // it is listed. The array supplies its length 2, and a number's wrapper has no length, so the
  // outer variable is read.
  expect_outcomes({
      {"var asked = []; var p = new Proxy({attr: 1}, {has: function (t, k) { asked.push(k); return k === 'attr'; }});"
       "var attr = 0, seen; with (p) { seen = attr; } [seen, asked.join()].join(' ')",
       "1 attr,seen"},
      {"var p = new Proxy({}, {has: function () { throw new RangeError('h'); }}); var attr = 0;"
       "try { with (p) { attr; } 'read' } catch (e) { e.name }",
       "RangeError"},
      {"var r = Proxy.revocable({}, {}); r.revoke(); try { with (r.proxy) { x; } 'read' } catch (e) { e.name }",
       "TypeError"},
      // A false answer for a key the non-extensible target owns breaks the trap's invariant.
      {"var t = Object.preventExtensions({attr: 1}); var p = new Proxy(t, {has: function () { return false; }});"
       "try { with (p) { attr; } 'read' } catch (e) { e.name }",
       "TypeError"},
      {"var proto = {inherited: 'i'}; var o = Object.create(proto); Object.defineProperty(o, 'got', {get: function () {"
       " return 'g'; }}); var inherited = 'outer', got = 'outer'; var r; with (o) { r = inherited + got; } r",
       "ig"},
      {"var o = {a: 'inner', b: 'inner'}; o[Symbol.unscopables] = {b: true}; var a = 'outer', b = 'outer', r;"
       "with (o) { r = a + ' ' + b; } r",
       "inner outer"},
      {"var log = []; var t = {x: 1}; var p = new Proxy(t, {set: function (o, k, v) { log.push(k + '=' + v);"
       " o[k] = v; return true; }}); var x = 0; with (p) { x = 5; } [t.x, x, log.join()].join()",
       "5,0,x=5"},
      {"var p = new Proxy({}, {has: function () { return true; }, set: function () { throw new EvalError('s'); }});"
       "try { with (p) { y = 1; } 'stored' } catch (e) { e.name }",
       "EvalError"},
      // An array supplies its own names (length); a number falls through.
      {"var length = 'outer', r = []; with ([1, 2]) { r.push(length); } with (5) { r.push(length); } r.join()",
       "2,outer"},
  });
}

// The built-in prototypes name their constructors, not enumerable, and
// values read them through their prototypes.
TEST(ObjectModel, BuiltInPrototypesNameTheirConstructor) {
  // The first row again prints the names that fail, so empty text is the success case, and a
  // constructor missing from globalThis would raise an error instead. The wrapper checks cover
  // symbols and BigInts, which can be boxed only through Object(). An object with a null prototype
  // has no constructor to inherit and gives undefined, while Object.create({}) finds Object
  // through its chain.
  expect_outcomes({
      {"['Object', 'Function', 'Array', 'String', 'Number', 'Boolean', 'Symbol', 'BigInt', 'RegExp', 'Date',"
       " 'Promise', 'Map', 'Error', 'TypeError'].filter(function (n) {"
       "  var C = globalThis[n], d = Object.getOwnPropertyDescriptor(C.prototype, 'constructor');"
       "  return !(d && d.value === C && d.writable && !d.enumerable && d.configurable); }).join()",
       ""},
      {"[Object(true).constructor === Boolean, new Number(1).constructor === Number, Object('s').constructor === String,"
       " Object(Symbol()).constructor === Symbol, Object(1n).constructor === BigInt, /a/.constructor === RegExp,"
       " (function () {}).constructor === Function, Math.max.constructor === Function, [].constructor === Array,"
       " Object.keys(Array.prototype).length].join()",
       "true,true,true,true,true,true,true,true,true,0"},
      {"function F() {} class A {} [new F().constructor === F, new A().constructor === A].join()", "true,true"},
      {"[Object.create(null).constructor, Object.setPrototypeOf({}, null).constructor,"
       " Object.create({}).constructor === Object].join()",
       ",,true"},
  });
}

// Deleting a global the realm installed unbinds it; the fixed values and what
// a var declaration made refuse.
TEST(ObjectModel, DeletingABuiltInGlobalUnbindsIt) {
  // The first row keeps a reference before deleting, so it shows that the binding goes away while
  // the function lives on: typeof Proxy is "undefined" and typeof kept is "function". A global
  // made by var cannot be deleted and one made by assignment to globalThis can, which gives
  // "false,1,true,undefined". typeof is used on the deleted names because reading an unbound name
  // directly would throw a ReferenceError.
  expect_outcomes({
      {"var kept = Proxy; [delete globalThis.Proxy, typeof Proxy, globalThis.hasOwnProperty('Proxy'),"
       " typeof kept].join()",
       "true,undefined,false,function"},
      {"[delete globalThis.NaN, delete this.Infinity, delete globalThis.undefined, typeof NaN, Infinity].join()",
       "false,false,false,number,Infinity"},
      {"(function () { 'use strict'; try { delete globalThis.NaN; return 'deleted'; } catch (e) { return e.name; } })()",
       "TypeError"},
      {"var mine = 1; globalThis.set = 2; [delete globalThis.mine, mine, delete globalThis.set, typeof set].join()",
       "false,1,true,undefined"},
  });
}

// The statics that list a proxy's properties ask its traps key by key, in
// the order the language sets.
TEST(ObjectModel, ProxiesAskedKeyByKey) {
  // The three traps log and then forward, so the results stay those of the target while the log
  // records the questions. The gopd line adds k to a string directly, which throws for a symbol,
  // so this target has to keep string keys; the symbol case has its own row below with String(k).
  const std::string traced =
      "var log = []; var p = new Proxy({a: 1, b: 2}, {"
      " ownKeys: function (t) { log.push('keys'); return Reflect.ownKeys(t); },"
      " getOwnPropertyDescriptor: function (t, k) { log.push('gopd:' + k); return Reflect.getOwnPropertyDescriptor(t, k); },"
      " get: function (t, k) { log.push('get:' + String(k)); return t[k]; }});";
  // The expected logs show the keys fetched once and then descriptor and value read for one key
  // before the next is touched: "keys,gopd:a,get:a,gopd:b,get:b". Fetching all descriptors first
  // would give the same result object but another log. getOwnPropertyDescriptors does not read
  // values, so it logs no get. The defineProperties row declares its own log through the nested
  // proxy's traps and ignores p.
  const js_test::ScriptCase traced_rows[] = {
      {"JSON.stringify(Object.assign({}, p)) + ' ' + log.join()", "{\"a\":1,\"b\":2} keys,gopd:a,get:a,gopd:b,get:b"},
      {"Object.entries(p).join(';') + ' ' + log.join()", "a,1;b,2 keys,gopd:a,get:a,gopd:b,get:b"},
      {"Object.values(p).join() + ' ' + log.join()", "1,2 keys,gopd:a,get:a,gopd:b,get:b"},
      {"Object.keys(Object.getOwnPropertyDescriptors(p)).join() + ' ' + log.join()", "a,b keys,gopd:a,gopd:b"},
      // The descriptors object of defineProperties is asked the same way.
      {"var d = new Proxy({x: {value: 1, enumerable: true}}, {ownKeys: function (t) { log.push('keys');"
       " return Reflect.ownKeys(t); }, getOwnPropertyDescriptor: function (t, k) { log.push('gopd:' + k);"
       " return Reflect.getOwnPropertyDescriptor(t, k); }}); var o = Object.defineProperties({}, d);"
       " o.x + ' ' + log.join()",
       "1 keys,gopd:x"},
  };
  // The shared prefix is placed in front of each row's source, so the log starts empty for each
  // run.
  for (const js_test::ScriptCase& row : traced_rows) EXPECT_EQ(script_outcome(traced + row.source), row.want) << row.source;
  // A descriptor trap that throws must end the copy with its own error, here a URIError, and not
  // be taken for a missing key. The second row fixes the order of the copied keys: integer 0 comes
  // first although it was added last, then the string b, then the symbol.
  expect_outcomes({
      {"var p = new Proxy({a: 1}, {getOwnPropertyDescriptor: function () { throw new URIError('d'); }});"
       "try { Object.assign({}, p); 'copied' } catch (e) { e.name }",
       "URIError"},
      {"var s = Symbol('s'); var o = {b: 1}; o[s] = 2; o[0] = 3; var seen = [];"
       "Object.assign({}, new Proxy(o, {get: function (t, k) { seen.push(String(k)); return t[k]; }})); seen.join()",
       "0,b,Symbol(s)"},
  });
}

// A function's "prototype" is made at its first read, yet every query of its
// own properties finds it there from the start, proxies forwarding included.
TEST(ObjectModel, FunctionPrototypeIsOwnBeforeItsFirstRead) {
  // Each query uses a function whose prototype has not been read, because a read would create the
  // property and hide a query that misses it; f and g are separate functions and p wraps a third
  // for variety of paths. The expected "length,name length,name  true" has two spaces in a row,
  // since the async arrow's undefined descriptor is joined as empty text. The generator method g
  // has a prototype although it is a method, while the plain method m and the getter x have none.
  expect_outcomes({
      {"var d = Object.getOwnPropertyDescriptor(function () {}, 'prototype');"
       "[typeof d.value, d.writable, d.enumerable, d.configurable].join()",
       "object,true,false,false"},
      {"var f = function () {}; var g = function () {}; var p = new Proxy(new Proxy(function () {}, {}), {});"
       "[Reflect.ownKeys(f).join(), f.hasOwnProperty('prototype'), Object.hasOwn(g, 'prototype'),"
       " Object.getOwnPropertyNames(p).join(), Object.getOwnPropertyDescriptor(p, 'prototype').writable].join(' ')",
       "length,name,prototype true true length,name,prototype true"},
      // Arrows and async functions have none; a generator has one.
      {"[Reflect.ownKeys(() => 1).join(), Reflect.ownKeys(async function () {}).join(),"
       " Object.getOwnPropertyDescriptor(async () => 1, 'prototype'), Object.hasOwn(function* () {}, 'prototype')]"
       ".join(' ')",
       "length,name length,name  true"},
      // Methods and accessors are no constructors; a generator method is a generator.
      {"var o = {m() {}, get x() { return 1; }, *g() {}}; var x = Object.getOwnPropertyDescriptor(o, 'x').get;"
       "[Reflect.ownKeys(o.m).join(), typeof o.m.prototype, Object.hasOwn(x, 'prototype'),"
       " Object.hasOwn(o.g, 'prototype')].join(' ')",
       "length,name undefined false true"},
  });
}

// Object.fromEntries reads and adds each entry before the next step, and
// closes the iterator when an entry fails.
TEST(ObjectModel, FromEntriesStepsEntryByEntry) {
  // entry(n) logs the reads of its two fields and the conversion of its key separately, so the log
  // shows when each step happens. source wraps a list in an iterator that logs next and counts
  // calls of return in closed, which is how a row can tell whether the iterator was closed.
  const std::string iterable =
      "var log = [], closed = 0; function entry(n) { return { get 0() { log.push('key' + n);"
      " return {toString: function () { log.push('str' + n); return 'k' + n; }}; },"
      " get 1() { log.push('value' + n); return n; } }; }"
      "function source(items) { return { [Symbol.iterator]: function () { var i = 0; return {"
      " next: function () { log.push('next'); return i < items.length ? {value: items[i++], done: false} : {done: true}; },"
      " return: function () { closed++; return {}; } }; } }; }";
  // For one entry the key is read, then the value, and the key is converted to text last:
  // "next,key1,value1,str1". Only then is the following entry fetched, and the final next is the
  // one that answers done. The string 'ab' has characters at 0 and 1 but is not an object, so it
  // is refused before the second entry is reached, and closed is 1. The throwing key getter closes
  // the iterator too and keeps its own SyntaxError. The last row checks that ordinary arrays and a
  // Map work without the logging source.
  const js_test::ScriptCase rows[] = {
      {"JSON.stringify(Object.fromEntries(source([entry(1), entry(2)]))) + ' ' + log.join()",
       "{\"k1\":1,\"k2\":2} next,key1,value1,str1,next,key2,value2,str2,next"},
      {"try { Object.fromEntries(source(['ab', entry(2)])) } catch (e) { log.push(e.name) }"
       "log.join() + ' closed ' + closed",
       "next,TypeError closed 1"},
      {"var bad = {get 0() { throw new SyntaxError('k'); }, 1: 0};"
       "try { Object.fromEntries(source([entry(1), bad])) } catch (e) { log.push(e.name) } log.join() + ' closed ' + closed",
       "next,key1,value1,str1,next,SyntaxError closed 1"},
      {"JSON.stringify(Object.fromEntries([['a', 1], ['b', 2]])) + JSON.stringify(Object.fromEntries(new Map([['m', 3]])))",
       "{\"a\":1,\"b\":2}{\"m\":3}"},
  };
  // The row's source is added to the failure message because the shared prefix would otherwise
  // hide which case ran.
  for (const js_test::ScriptCase& row : rows) EXPECT_EQ(script_outcome(iterable + row.source), row.want) << row.source;
}

// isPrototypeOf and getPrototypeOf over proxies, classes and the error classes.
TEST(ObjectModel, PrototypeChainsThroughProxiesClassesAndErrors) {
  // In the first row the trap returns an array, so the walk continues from proto through
  // Array.prototype to Object.prototype and three questions are true. An object is not its own
  // prototype, hence the false for Object.prototype, and a primitive argument gives false without
  // an error. The last row joins two results with '|': the part before it lists error classes that
  // break a rule and must be empty. For those classes both links are checked, constructor to Error
  // and prototype to Error.prototype, since either could be wrong alone.
  expect_outcomes({
      {"var proto = []; var p = new Proxy({}, {getPrototypeOf: function () { return proto; }});"
       "[proto.isPrototypeOf(p), Array.prototype.isPrototypeOf(p), Object.prototype.isPrototypeOf(p)].join()",
       "true,true,true"},
      {"var p = new Proxy({}, {getPrototypeOf: function () { throw new RangeError('g'); }});"
       "try { ({}).isPrototypeOf(p); 'answered' } catch (e) { e.name }",
       "RangeError"},
      {"[Function.prototype.isPrototypeOf(Object), Object.prototype.isPrototypeOf(Object.create(null)),"
       " Object.prototype.isPrototypeOf(Object.prototype), ({}).isPrototypeOf(1), Array.prototype.isPrototypeOf([])].join()",
       "true,false,false,false,true"},
      {"class A {} class B extends A {} [Object.getPrototypeOf(B) === A, A.isPrototypeOf(B),"
       " A.prototype.isPrototypeOf(new B())].join()",
       "true,true,true"},
      {"['EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError'].filter(function (n) {"
       "  var C = globalThis[n]; return !(Object.getPrototypeOf(C) === Error &&"
       "   Object.getPrototypeOf(C.prototype) === Error.prototype && Error.prototype.isPrototypeOf(new C())); }).join()"
       " + '|' + [Object.getPrototypeOf(Error) === Function.prototype, Object.getPrototypeOf(Error.prototype) ==="
       " Object.prototype, new TypeError('m').name, String(new RangeError('r'))].join()",
       "|true,true,TypeError,RangeError: r"},
  });
}

// Many accessors on one object: each define searches the list a bounded
// number of times, and the result reads back whole.
TEST(ObjectModel, ManyAccessorsOnOneObject) {
  // Even indexes are enumerable, so Object.keys gives 2500 of the 5000 names. k4999 is odd and
  // therefore hidden from keys, and reading it shows that a hidden accessor still runs; k0 and
  // k4999 are also the first and the last defined. The count is high enough that a define whose
  // cost grows badly with the list shows as a slow test.
  EXPECT_EQ(script_outcome("var o = {}; for (var i = 0; i < 5000; i++) Object.defineProperty(o, 'k' + i,"
                           " {get: function () { return 1; }, enumerable: i % 2 === 0});"
                           "[Object.keys(o).length, Object.getOwnPropertyNames(o).length, o.k4999, o.k0].join()"),
            "2500,5000,1,1");
}

}  // namespace object_model_test
