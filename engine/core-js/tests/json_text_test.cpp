// JSON text: the parser's messages and dialect, escapes and surrogate pairs,
// script keys, the nesting bound in both directions, the writer's forms,
// the callbacks' order (reviver, replacer, toJSON) and the own-key order.
#include <gtest/gtest.h>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/json.h"
#include "js/object.h"
#include "script_outcome.h"

namespace {

using js::Value;
using js_test::expect_outcomes;
using js_test::script_outcome;

// The error a JSON.parse text raises, as "Name: message", or its result's JSON text.
std::string parse_outcome(const std::string& text) {
  // The lambda fills this by reference, so the text is complete only once run_with_stack has come
  // back.
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The parser is called directly, without evaluating a script, and reports failure through the
    // completion: thrown is set and value holds the error object.
    js::Completion c = js::json_parse(text);
    if (c.thrown) {
      // The results of get_own are dereferenced unchecked, so whatever the parser throws must
      // carry name and message as own members rather than only inheriting them.
      out = js::get_own(c.value, "name")->to_string() + ": " + js::get_own(c.value, "message")->to_string();
    } else {
      // The parsed value goes back through the writer, so a case that succeeds checks both
      // directions, and its expected text is the writer's form, not the input. The word "nothing"
      // stands in when the writer yields no text, which keeps that apart from an empty string.
      out = js::json_stringify_value(c.value).value_or("nothing");
    }
  });
  return out;
}

// The message depends on what the parser was waiting for. After the comma in [1,] it wants a value
// and reports an unexpected token, while after the comma in {"a":1,} it wants a key and says so.
// "trueX" reads a whole literal and then fails on the rest, but "tru" never forms one. "1-2" is a
// bad number rather than trailing text, unlike "1 2", so the minus counts as part of the number.
// "-.5" has started a number when it fails, whereas ".5" and "+1" cannot start a value at all.
TEST(JsonParse, FailuresCarryFixedMessages) {
  struct Case {
    // A plain C string becomes a std::string at the call and ends at its first NUL, so an input
    // with an embedded NUL cannot be put in this table.
    const char* text;
    const char* want;
  } cases[] = {
      {"", "SyntaxError: Unexpected end of JSON input"},
      {" \t\r\n", "SyntaxError: Unexpected end of JSON input"},
      {"[1,]", "SyntaxError: Unexpected token in JSON"},
      {"[1 2]", "SyntaxError: Expected ',' or ']' in JSON array"},
      {"[1", "SyntaxError: Expected ',' or ']' in JSON array"},
      {"{", "SyntaxError: Expected string key in JSON object"},
      {"{\"a\":1,}", "SyntaxError: Expected string key in JSON object"},
      {"{a:1}", "SyntaxError: Expected string key in JSON object"},
      {"{\"a\" 1}", "SyntaxError: Expected ':' in JSON object"},
      {"{\"a\":1", "SyntaxError: Expected ',' or '}' in JSON object"},
      {"1 2", "SyntaxError: Unexpected non-whitespace character after JSON"},
      {"trueX", "SyntaxError: Unexpected non-whitespace character after JSON"},
      {"tru", "SyntaxError: Unexpected token in JSON"},
      {"'a'", "SyntaxError: Unexpected token in JSON"},
      {"\"abc", "SyntaxError: Unterminated string in JSON"},
      {"\"\\x\"", "SyntaxError: Bad JSON escape"},
      {"\"\\", "SyntaxError: Bad JSON escape"},
      {"\"\\u12", "SyntaxError: Bad JSON \\u escape"},
      {"\"\\u+041\"", "SyntaxError: Bad JSON \\u escape"},
      {"\"a\tb\"", "SyntaxError: Bad control character in string literal in JSON"},
      {"+1", "SyntaxError: Unexpected token in JSON"},
      {".5", "SyntaxError: Unexpected token in JSON"},
      {"1-2", "SyntaxError: Invalid number in JSON"},
      {"-", "SyntaxError: Invalid number in JSON"},
      {"1e", "SyntaxError: Invalid number in JSON"},
      {"1.", "SyntaxError: Invalid number in JSON"},
      {"-.5", "SyntaxError: Invalid number in JSON"},
      {"1.2.3", "SyntaxError: Invalid number in JSON"},
      {"\xEF\xBB\xBF[]", "SyntaxError: Unexpected token in JSON"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the streamed input tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(parse_outcome(c.text), c.want) << c.text;
}

TEST(JsonParse, ValuesEscapesAndKeys) {
  struct Case {
    const char* text;
    // One expected literal is split in two before its A, because a C++ hex escape takes as many
    // hex digits as follow and would swallow that letter.
    const char* want;
  } cases[] = {
      // No leading zero (ECMA-404), as node refuses them too.
      {"01", "SyntaxError: Invalid number in JSON"},
      {"-0012.5e1", "SyntaxError: Invalid number in JSON"},
      {"-0.5e1", "-5"},
      {"1e400", "null"},
      {" [1, \"a\", true, false, null, {}] ", "[1,\"a\",true,false,null,{}]"},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\\"\\\\/\\b\\f\\n\\r\\t\""},
      {"\"\\u0041\\u00e9\"", "\"Aé\""},
      // An escaped surrogate pair is one character; a lone surrogate is U+FFFD.
      {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"\"\\ud83d\"", "\"\xEF\xBF\xBD\""},
      {"\"\\ude00\\ud83d\"", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\"\\ud83dx\"", "\"\xEF\xBF\xBDx\""},
      {"\"\\ud83d\\u0041\"", "\"\xEF\xBF\xBD" "A\""},
      // A repeated key keeps its first place and its last value.
      {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
      // Engine-looking keys are plain own members and survive a round trip.
      {"{\"__proto__\":{\"x\":1},\"__typename\":\"T\",\"__v\":0,\"@@iterator\":1,\"__get_x\":2}",
       "{\"__proto__\":{\"x\":1},\"__typename\":\"T\",\"__v\":0,\"@@iterator\":1,\"__get_x\":2}"},
  };
  // Errors and values come back in the same string form, so rows that must be refused can sit
  // beside rows that must parse.
  for (const Case& c : cases) EXPECT_EQ(parse_outcome(c.text), c.want) << c.text;
}

// The round trip above cannot show whether a key took effect inside the engine, so these scripts
// use the parsed object. Reading o.x gives undefined because __proto__ is an own member and not
// the prototype; __get_y makes no getter for y; __frozen__ does not stop the write to z; and the
// proxy names do not turn the object into a proxy. The last case divides by the parsed -0, since
// the writer would print 0 and hide the sign.
TEST(JsonParse, ParsedKeysNeverReachEngineSlots) {
  expect_outcomes({
      {"var o = JSON.parse('{\"__proto__\": {\"x\": 1}}'); typeof o.x + ' ' + Object.keys(o) + ' ' + JSON.stringify(Object.values(o))",
       "undefined __proto__ [{\"x\":1}]"},
      {"var o = JSON.parse('{\"__get_y\": 5, \"__frozen__\": true}'); o.y === undefined && (o.z = 1, o.z) === 1", "true"},
      {"var o = JSON.parse('{\"__proxy_target__\": {}, \"__proxy_handler__\": {\"get\": 1}}'); o.q === undefined", "true"},
      {"1 / JSON.parse('-0')", "-Infinity"},
  });
}

// The bound is 10000 open containers: 10000 brackets each way parse and write back as 20000
// characters, and one more fails. A million unclosed brackets report the depth and not the missing
// end, so the check happens while opening. The reviver runs once per array, 9999 nested ones plus
// the root, hence 10000 calls.
TEST(JsonNesting, BoundedInBothDirectionsWithoutRecursion) {
  // On the writing side, 9999 wraps around {} make 10000 levels and still fit; each wrap adds the
  // six characters {"a":}, so the length is 9999 * 6 + 2 = 59996. Too much depth is a RangeError
  // here but a SyntaxError in the parser. A cycle must be recognised before the depth runs out, or
  // it would be reported as nesting. Only containers still open on the current path count as
  // circular, which is why the shared object may appear twice.
  expect_outcomes({
      {"JSON.stringify(JSON.parse('['.repeat(10000) + ']'.repeat(10000))).length", "20000"},
      {"try { JSON.parse('['.repeat(10001) + ']'.repeat(10001)) } catch (e) { e.name + ': ' + e.message }",
       "SyntaxError: JSON nesting too deep"},
      {"try { JSON.parse('['.repeat(1000000)) } catch (e) { e.name + ': ' + e.message }",
       "SyntaxError: JSON nesting too deep"},
      {"try { JSON.parse('{\"a\":'.repeat(20000)) } catch (e) { e.message }", "JSON nesting too deep"},
      {"var n = 0; JSON.parse('['.repeat(10000) + ']'.repeat(10000), (k, v) => (n++, v)); n", "10000"},
      {"var a = []; for (var i = 0; i < 10001; i++) a = [a];"
       "try { JSON.stringify(a) } catch (e) { e.name + ': ' + e.message }",
       "RangeError: JSON nesting too deep"},
      {"var a = {}; for (var i = 0; i < 9999; i++) a = {a: a}; JSON.stringify(a).length", "59996"},
      {"var o = {}; o.self = o; try { JSON.stringify(o) } catch (e) { e.name + ': ' + e.message }",
       "TypeError: Converting circular structure to JSON"},
      {"var a = [1]; a.push({b: [a]}); try { JSON.stringify(a) } catch (e) { e.message }",
       "Converting circular structure to JSON"},
      // A shared but acyclic value is written twice.
      {"var s = {x: 1}; JSON.stringify([s, s])", "[{\"x\":1},{\"x\":1}]"},
      // A cycle deeper than the linear scan.
      {"var r = {}, o = r; for (var i = 0; i < 200; i++) o = o.n = {}; o.back = r;"
       "try { JSON.stringify(r) } catch (e) { e.message }",
       "Converting circular structure to JSON"},
  });
}

// A value with no JSON form is treated by its place: at the top the result is undefined, in an
// array it becomes null so that later elements keep their index, and in an object the member is
// dropped. A setter without a getter reads as undefined and so drops out too.
TEST(JsonStringify, ValueForms) {
  // In the string case, control characters below 0x20 are escaped, while U+007F and U+2028 are
  // written as they are. In the key-order case, 4294967294 is the largest array index (2^32 - 2),
  // so it sorts with the numbers; 4294967295 and '01' are not indices and stay in insertion order
  // behind them.
  expect_outcomes({
      {"JSON.stringify([-0, 1e21, NaN, Infinity, -Infinity, /x/g, true, null])",
       "[0,1e+21,null,null,null,{},true,null]"},
      // A BigInt, plain or wrapped, at the top or inside, is a TypeError.
      {"[10n, [1, 10n], {a: Object(2n)}].map(function (v) { try { return JSON.stringify(v); }"
       " catch (e) { return e.constructor.name + ': ' + e.message; } }).join(' | ')",
       "TypeError: Do not know how to serialize a BigInt | TypeError: Do not know how to serialize a BigInt | "
       "TypeError: Do not know how to serialize a BigInt"},
      {"String(JSON.stringify(undefined)) + String(JSON.stringify(function () {})) + String(JSON.stringify(Symbol()))",
       "undefinedundefinedundefined"},
      {"JSON.stringify([undefined, function () {}, Symbol()])", "[null,null,null]"},
      {"JSON.stringify({a: undefined, b: function () {}, c: 1})", "{\"c\":1}"},
      {"JSON.stringify('\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\\u007f\\u2028')",
       "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\x7F\xE2\x80\xA8\""},
      {"JSON.stringify([new Number(3), new String('s'), new Boolean(false)])", "[3,\"s\",false]"},
      // Index keys first, then insertion order; own keys listed the same way.
      {"var o = {b: 1, 2: 2, a: 3, 1: 4}; JSON.stringify(o) + ' ' + Object.keys(o)",
       "{\"1\":4,\"2\":2,\"b\":1,\"a\":3} 1,2,b,a"},
      {"Object.keys({10: 0, 9: 0, '01': 0, 4294967295: 0, 4294967294: 0, x: 0}).join()",
       "9,10,4294967294,01,4294967295,x"},
      // Only engine slots are dropped: double-underscore names of scripts stay.
      {"JSON.stringify({__typename: 'T', __v: 1, __html: '<b>', _x: 2})",
       "{\"__typename\":\"T\",\"__v\":1,\"__html\":\"<b>\",\"_x\":2}"},
      {"var o = {a: 1}; Object.defineProperty(o, 'h', {value: 2, enumerable: false}); JSON.stringify(o)", "{\"a\":1}"},
      {"JSON.stringify({get g() { return 7; }, set s(v) {}})", "{\"g\":7}"},
  });
}

// A numeric indent is truncated and capped at ten spaces, so 2.7 gives 2 and 20 gives 10; a string
// indent is cut to its first ten characters. An indent of 0.5 truncates to 0 and, like a negative
// number or a boolean, leaves the compact form. Empty containers stay on one line even when
// indenting.
TEST(JsonStringify, IndentationTable) {
  expect_outcomes({
      {"JSON.stringify({a: [1, {b: 2}]}, null, 2)", "{\n  \"a\": [\n    1,\n    {\n      \"b\": 2\n    }\n  ]\n}"},
      {"JSON.stringify([1, [2]], null, 2)", "[\n  1,\n  [\n    2\n  ]\n]"},
      {"JSON.stringify([[], {}], null, 2)", "[\n  [],\n  {}\n]"},
      {"JSON.stringify([1], null, 20)", "[\n          1\n]"},
      {"JSON.stringify([1], null, 2.7)", "[\n  1\n]"},
      {"JSON.stringify([1], null, 'abcdefghijkl')", "[\nabcdefghij1\n]"},
      {"JSON.stringify([1], null, '\\t')", "[\n\t1\n]"},
      {"JSON.stringify([1], null, new Number(1))", "[\n 1\n]"},
      {"JSON.stringify([1], null, 0.5) + JSON.stringify([1], null, -3) + JSON.stringify([1], null, true)",
       "[1][1][1]"},
      {"JSON.stringify({a: 1}, undefined, 1)", "{\n \"a\": 1\n}"},
  });
}

// An array replacer both filters and orders. With ['a', 1, 'a'] the repeat is ignored, the number
// matches the key "1", and "a" is written before "1" although index keys normally come first. The
// list applies to objects at any depth but not to array elements.
TEST(JsonStringify, ReplacerAndToJsonOrder) {
  // A function replacer is first called with the empty key and a holder object around the root.
  // What it returns is what gets walked: {a: 1} is replaced by [5], so the next call sees 5 and
  // the text is [10], with member a never visited. Exceptions from toJSON, the replacer or a
  // getter reach the script unchanged.
  expect_outcomes({
      {"JSON.stringify({a: 1, b: 2}, ['b'])", "{\"b\":2}"},
      {"JSON.stringify({a: {b: 1, a: 2}, c: 2, 1: 3}, ['a', 1, 'a'])", "{\"a\":{\"a\":2},\"1\":3}"},
      {"JSON.stringify([{a: 1, b: 2}], ['b'])", "[{\"b\":2}]"},
      // The replacer sees the holder as this, parents before their members.
      {"var seen = [];"
       "JSON.stringify({a: {b: 1}, c: [2]}, function (k, v) { seen.push(k + (this === undefined ? '' : ':' + typeof this)); return v; });"
       "seen.join(' ')",
       ":object a:object b:object c:object 0:object"},
      {"JSON.stringify({a: 1, b: 2}, (k, v) => k === 'a' ? undefined : v)", "{\"b\":2}"},
      {"JSON.stringify({a: 1}, (k, v) => k === '' ? [5] : v * 2)", "[10]"},
      // toJSON (own or inherited) runs before the replacer and gets the key.
      {"var log = [];"
       "var o = {x: {toJSON(k) { log.push('toJSON ' + k); return 'X'; }}};"
       "var t = JSON.stringify(o, function (k, v) { log.push('replacer ' + k + '=' + typeof v); return v; });"
       "log.join('; ') + ' => ' + t",
       "replacer =object; toJSON x; replacer x=string => {\"x\":\"X\"}"},
      {"function D() {} D.prototype.toJSON = function () { return 'from proto'; }; JSON.stringify([new D()])",
       "[\"from proto\"]"},
      {"JSON.stringify({toJSON() { throw new Error('no'); }})", "Uncaught Error: no"},
      {"JSON.stringify({a: 1}, function () { throw new RangeError('r'); })", "Uncaught RangeError: r"},
      {"JSON.stringify({get a() { throw new TypeError('g'); }})", "Uncaught TypeError: g"},
  });
}

// The reviver works from the leaves up, the reverse of the replacer, and ends with the empty key,
// which explains the trailing comma and space in some expected texts. In [1,[2]] the inner array
// first becomes its length 1, then the root becomes its own length 2.
TEST(JsonParse, ReviverOrderDeletionAndThis) {
  // Returning undefined deletes the member: an object loses the key, but an array keeps its length
  // and gets a hole, so [1,2,3] still has length 3. Even a bare 2 is given a holder object whose
  // single key is the empty string. The text argument is converted to a string first, so a missing
  // argument is parsed as "undefined" and fails.
  expect_outcomes({
      {"JSON.parse('[1,[2]]', (k, v) => Array.isArray(v) ? v.length : v)", "2"},
      {"var seen = []; JSON.parse('{\"a\":1,\"b\":[5,6],\"c\":{\"d\":0}}', function (k, v) { seen.push(k); return v; });"
       "seen.join(',')",
       "a,0,1,b,d,c,"},
      {"JSON.stringify(JSON.parse('{\"a\":1,\"b\":2}', (k, v) => k === 'a' ? undefined : v))", "{\"b\":2}"},
      {"var r = JSON.parse('[1,2,3]', (k, v) => k === '1' ? undefined : v); r.length + ' ' + r[1]", "3 undefined"},
      {"var holders = []; JSON.parse('{\"a\":{\"b\":1}}', function (k, v) { holders.push(Object.keys(this).join('|')); return v; });"
       "holders.join(' ')",
       "b a "},
      {"var root; JSON.parse('2', function (k, v) { root = this; return v; }); typeof root + ' ' + Object.keys(root).length + ' ' + root['']",
       "object 1 2"},
      {"JSON.parse('{\"a\":1}', function (k, v) { if (k === 'a') throw new Error('stop'); return v; })", "Uncaught Error: stop"},
      {"JSON.stringify(JSON.parse('{\"__proto__\": 1}', (k, v) => k === '__proto__' ? v + 1 : v))", "{\"__proto__\":2}"},
      {"try { JSON.parse() } catch (e) { e.name }", "SyntaxError"},
      {"JSON.parse({toString() { return '[7]'; }})[0]", "7"},
  });
}

// Proxies are seen through their traps: IsArray looks at the target, the
// members and keys come from get/ownKeys/getOwnPropertyDescriptor, and a
// trap that throws (or a revoked proxy) stops the call.
TEST(JsonProxies, WriterReviverAndReplacer) {
  // The first trap answers NaN when asked for toJSON, which is not callable and so is ignored. A
  // proxy used as replacer list is read before the value is written, so a throwing length trap
  // surfaces even for null. In the reviver cases the callback for "0" swaps a proxy into slot 1
  // before the walk gets there, which works only because members are read when reached and not up
  // front. The last two cases show that deleting and storing a revived member go through the
  // proxy's own traps.
  expect_outcomes({
      {"JSON.stringify(new Proxy([], {get: (t, k) => k === 'length' ? 2 : Number(k)}))", "[0,1]"},
      {"var p = new Proxy({}, {ownKeys: () => ['a', 'b'], get: () => 1,"
       " getOwnPropertyDescriptor: () => ({value: 1, writable: true, enumerable: true, configurable: true})});"
       "JSON.stringify({l: new Proxy(p, {})})",
       "{\"l\":{\"a\":1,\"b\":1}}"},
      {"JSON.stringify({a: 1, b: 2}, new Proxy(['b'], {}))", "{\"b\":2}"},
      {"var h = Proxy.revocable([], {}); h.revoke(); JSON.stringify({}, h.proxy)",
       "Uncaught TypeError: Cannot perform 'IsArray' on a proxy that has been revoked"},
      {"JSON.stringify(null, new Proxy([], {get(t, k) { if (k === 'length') throw new RangeError('len'); }}))",
       "Uncaught RangeError: len"},
      {"JSON.stringify([new Proxy([1], {get(t, k) { return k === 'length' ? {valueOf() { throw new Error('v'); }} : 0; }})])",
       "Uncaught Error: v"},
      // The reviver walks a proxy of an array as an array, of an object as an object.
      {"var seen = []; var ap = new Proxy([], {}); ap.other = 0;"
       "JSON.parse('[null, null]', function (k, v) { seen.push(k); if (k === '0') this[1] = ap; return v; }); seen.join()",
       "0,1,"},
      {"var seen = []; var op = new Proxy({length: 0, other: 0}, {});"
       "JSON.parse('[null, null]', function (k, v) { seen.push(k); if (k === '0') this[1] = op; return v; }); seen.join()",
       "0,length,other,1,"},
      {"JSON.parse('[0,0]', function () { this[1] = new Proxy([0], {deleteProperty() { throw new Error('del'); }}); })",
       "Uncaught Error: del"},
      {"JSON.parse('{\"a\":0,\"b\":0}', function (k, v) {"
       " if (k === 'a') this.b = new Proxy({x: 1}, {defineProperty() { throw new Error('def'); }}); return k === 'x' ? 2 : v; })",
       "Uncaught Error: def"},
  });
}

// A revived member is stored by CreateDataProperty: a non-configurable
// member keeps its value and stays when deletion is refused.
TEST(JsonParse, RevivedMembersRespectAttributes) {
  // Making the member non-configurable leaves it writable, so a plain assignment would store 22.
  // Defining a fresh configurable data property is refused instead, and the old 2 stays. Neither
  // this refusal nor the refused deletion throws.
  expect_outcomes({
      {"var a = JSON.parse('[1, 2]', function (k, v) {"
       " if (k === '0') Object.defineProperty(this, '1', {configurable: false}); return k === '1' ? 22 : v; }); a[1]",
       "2"},
      {"var o = JSON.parse('{\"a\": 1, \"b\": 2}', function (k, v) {"
       " if (k === 'a') Object.defineProperty(this, 'b', {configurable: false}); return k === 'b' ? 22 : v; }); o.b",
       "2"},
      {"var o = JSON.parse('{\"a\": 1, \"b\": 2}', function (k, v) {"
       " if (k === 'a') Object.defineProperty(this, 'b', {configurable: false}); return k === 'b' ? undefined : v; });"
       "Object.prototype.hasOwnProperty.call(o, 'b')",
       "true"},
  });
}

// Wrapper objects write as their primitive through the methods a script
// put on them (SerializeJSONProperty: ToNumber / ToString).
TEST(JsonStringify, WrappersConvertThroughTheirOwnMethods) {
  // Number wrappers convert through valueOf and String wrappers through toString; the other method
  // throws in these cases to prove it is not consulted. The conversion also covers a wrapper in
  // the replacer list, one given as the indent, and one returned by toJSON, so unwrapping has to
  // come after the toJSON call.
  expect_outcomes({
      {"JSON.stringify([new Number(8.5), new String('s'), Object(true)])", "[8.5,\"s\",true]"},
      {"var n = new Number(42); n.valueOf = () => 2; n.toString = () => { throw new Error('no'); }; JSON.stringify([n])",
       "[2]"},
      {"var s = new String('str'); s.toString = () => 'mine'; s.valueOf = () => { throw new Error('no'); };"
       "JSON.stringify({k: s})",
       "{\"k\":\"mine\"}"},
      {"var s = new String('str'); s.toString = () => 'toString'; JSON.stringify({str: 1, toString: 2}, [s])",
       "{\"toString\":2}"},
      {"var n = new Number(3.14); n.valueOf = () => { throw new RangeError('v'); }; JSON.stringify({toJSON: () => n})",
       "Uncaught RangeError: v"},
      {"var sp = new Number(1); sp.valueOf = () => 2; JSON.stringify([1], null, sp)", "[\n  1\n]"},
  });
}

// The key list is fixed before the first getter runs, but each key is checked again just before it
// is read.
TEST(OwnKeys, ValuesAndEntriesReadThroughGetters) {
  // When the getter of a deletes b or makes it non-enumerable, b is skipped and c is still
  // reported. When the getter adds z, the running call ignores it: Object.values returns 1 entry,
  // while a later Object.keys sees 2.
  expect_outcomes({
      {"JSON.stringify(Object.entries({b: 1, 2: 'x', get g() { return 7; }, 1: 'y'}))",
       "[[\"1\",\"y\"],[\"2\",\"x\"],[\"b\",1],[\"g\",7]]"},
      {"var o = {get a() { delete this.b; return 1; }, b: 2, c: 3}; JSON.stringify(Object.values(o))", "[1,3]"},
      {"var o = {get a() { Object.defineProperty(this, 'b', {enumerable: false}); return 1; }, b: 2, c: 3};"
       "JSON.stringify(Object.entries(o))",
       "[[\"a\",1],[\"c\",3]]"},
      {"var o = {get a() { this.z = 9; return 1; }}; Object.values(o).length + ' ' + Object.keys(o).length", "1 2"},
      {"Object.values({get a() { throw new RangeError('g'); }})", "Uncaught RangeError: g"},
      {"Object.keys(null)", "Uncaught TypeError: Cannot convert undefined or null to object"},
      {"Object.keys('ab').join() + ' ' + Object.values([5, 6]).join()", "0,1 5,6"},
  });
}

// Raw JSON text is copied to the output as given: 1e1000 survives, though as a number it would
// overflow and be written as null. Objects and text with leading whitespace are refused.
TEST(JsonText, RawJsonAndSourceText) {
  // The source passed to a reviver is the original spelling, so 1.50 keeps its trailing zero;
  // containers have none. Once the callback for "0" replaces element 1 with 3, the parsed source 2
  // no longer describes it and is withheld.
  expect_outcomes({
      {"JSON.stringify({a: JSON.rawJSON('1e1000'), b: [JSON.rawJSON('\"x\"'), JSON.rawJSON(true)]})",
       "{\"a\":1e1000,\"b\":[\"x\",true]}"},
      {"[JSON.isRawJSON(JSON.rawJSON(1)), JSON.isRawJSON({rawJSON: '1'}), JSON.isRawJSON(1)].join()", "true,false,false"},
      {"try { JSON.rawJSON('{}') } catch (e) { e.name }", "SyntaxError"},
      {"try { JSON.rawJSON(' 1') } catch (e) { e.name }", "SyntaxError"},
      {"try { JSON.rawJSON('[1') } catch (e) { e.message }", "Expected ',' or ']' in JSON array"},
      // Parsed engine-looking keys cannot make a raw JSON object.
      {"JSON.stringify(JSON.parse('{\"__raw_json__\": true, \"rawJSON\": \"1\"}'))",
       "{\"__raw_json__\":true,\"rawJSON\":\"1\"}"},
      // The reviver's context carries the source of a primitive still as parsed.
      {"var log = []; JSON.parse('{\"a\":1.50,\"b\":[\"x\",true],\"c\":{}}', function (k, v, c) {"
       " log.push(k + '=' + c.source); return v; }); log.join(' ')",
       "a=1.50 0=\"x\" 1=true b=undefined c=undefined =undefined"},
      {"var log = []; JSON.parse('[1, 2]', function (k, v, c) { if (k === '0') this[1] = 3; log.push(k + '=' + c.source); return v; });"
       "log.join(' ')",
       "0=1 1=undefined =undefined"},
      {"BigInt.prototype.toJSON = function () { return this.toString() + 'n'; }; JSON.stringify([5n, {a: -2n}])",
       "[\"5n\",{\"a\":\"-2n\"}]"},
  });
}

// These calls go straight to the C++ functions with no script evaluated, so failures show up as a
// missing result rather than as a thrown error.
TEST(JsonText, QuoteAndScriptlessWriter) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    EXPECT_EQ(js::json_quote("a\"b\\c\x01\x1f\b\f\n\r\t"), "\"a\\\"b\\\\c\\u0001\\u001f\\b\\f\\n\\r\\t\"");
    // A lone surrogate's WTF-8 bytes become its escape; other bad bytes U+FFFD.
    EXPECT_EQ(js::json_quote("\xED\xA0\xBDx\xFF"), "\"\\ud83dx\xEF\xBF\xBD\"");
    // Well-formed multi-byte text, here U+2028 and U+1F600, passes through unescaped.
    EXPECT_EQ(js::json_quote("\xE2\x80\xA8\xF0\x9F\x98\x80"), "\"\xE2\x80\xA8\xF0\x9F\x98\x80\"");
    // Unlike parsed text, pairs given here under engine names do act as engine slots: __get_g
    // becomes an accessor g, and __x__ is hidden from output.
    Value o = Value::object_from_pairs({{"b", Value::number(1)},
                                        {"__get_g", Value::new_native(js::noop_native)},
                                        {"2", Value::number(2)},
                                        {"__x__", Value::number(3)},
                                        {"a", Value::from_str("s")}});
    // Index key 2 moves to the front, and g is missing because its value is undefined.
    EXPECT_EQ(js::json_stringify_value(o).value_or("nothing"), "{\"2\":2,\"b\":1,\"a\":\"s\"}");
    EXPECT_EQ(js::json_stringify_value(o, "  ").value_or("nothing"), "{\n  \"2\": 2,\n  \"b\": 1,\n  \"a\": \"s\"\n}");
    std::vector<std::string> keys;
    for (auto& [k, v] : js::value_own_keys(o)) keys.push_back(k + "=" + v.to_string());
    // The key listing keeps g with its undefined value, so it is the writer that drops such
    // members, not the listing. The slot __x__ is absent from both.
    EXPECT_EQ(keys, (std::vector<std::string>{"2=2", "b=1", "g=undefined", "a=s"}));
    // A default-constructed Value has no JSON form, which comes back as an empty optional.
    EXPECT_FALSE(js::json_stringify_value(Value()).has_value());
    // Without a Vm only a native own toJSON runs; its failure is passed over.
    auto to_json = [](const Value&, const Value*, size_t) { return js::Completion::normal(Value::from_str("T")); };
    // The error this returns must not reach the caller: the object is then written from its
    // ordinary members, as the k case below shows.
    auto failing = [](const Value&, const Value*, size_t) { return js::throw_error("no"); };
    Value t = Value::object_from_pairs({{"toJSON", Value::new_native(to_json)}});
    EXPECT_EQ(js::json_stringify_value(Value::new_array({t})).value_or(""), "[\"T\"]");
    Value f = Value::object_from_pairs({{"toJSON", Value::new_native(failing)}, {"k", Value::number(1)}});
    EXPECT_EQ(js::json_stringify_value(f).value_or(""), "{\"k\":1}");
    Value cyc = Value::new_object();
    js::set_property(cyc, "c", cyc);
    // A cycle gives no text at all here, where a script would get a TypeError.
    EXPECT_FALSE(js::json_stringify_value(cyc).has_value());
    // Unlinks the object from itself, so the test does not end with a value that still refers to
    // itself.
    js::delete_property(cyc, "c");
  });
}

}  // namespace
