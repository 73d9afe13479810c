// Scripts run end to end in a fresh realm: console lines, completion values
// and the uncaught-error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/vm.h"

namespace {

// Plain strings and a flag only, so a test can read the outcome after the run on the engine stack
// is over; no engine value leaves run_script.
struct Outcome {
  std::vector<std::string> lines;
  std::string completion;  // text form, or the error text
  bool ok = false;
};

// Runs the text through eval_with_console on an engine-sized stack and copies out what the tests
// compare. The lambda writes to out by reference and out is returned right after the call, so this
// relies on run_with_stack coming back only once the lambda is done.
Outcome run_script(const std::string& text) {
  Outcome out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::ConsoleEvalResult r = js::eval_with_console(text);
    out.lines = r.lines;
    out.ok = r.result.ok;
    // The conversion to text happens inside the lambda, on the engine stack, because a value can
    // be deeply nested and to_string belongs to the engine's work. A failed run has no value to
    // show, so the error text takes its place.
    out.completion = r.result.ok ? r.result.value.to_string() : r.result.error;
  });
  return out;
}

// One row of the three script tables. In kErrors the second field holds the expected error text,
// as run_script puts either kind of text in Outcome::completion.
struct Case {
  const char* source;
  const char* completion;
};

// Each script's completion value (its last expression) as text.
const Case kCompletions[] = {
    {"1 + 2", "3"},
    {"var x = 5; x", "5"},
    {"let y = 1;", "undefined"},
    {"[1, [2, 3], null, undefined, 4].join('-')", "1-2,3---4"},
    {"[1, [2, 3]] + ''", "1,2,3"},
    {"'5' * '2'", "10"},
    {"'b' > 'a'", "true"},
    {"typeof undeclared", "undefined"},
    {"typeof null", "object"},
    {"typeof function () {}", "function"},
    {"typeof [].map", "function"},
    {"[].map === [1].map", "true"},
    {"var s = '5'; s++; s", "6"},
    {"1e21", "1e+21"},
    {"0.1 * 3", "0.30000000000000004"},
    {"-0", "0"},
    {"7 % -3", "1"},
    {"2 ** 10", "1024"},
    {"-1 >>> 0", "4294967295"},
    {"1 << 33", "2"},
    {"~5", "-6"},
    {"10n ** 20n", "100000000000000000000"},
    {"null == undefined", "true"},
    {"0 == ''", "true"},
    {"NaN === NaN", "false"},
    {"var a = []; a[3] = 1; a.length", "4"},
    {"var o = {a: 1, b: 2}; delete o.a; Object.keys(o).join()", "b"},
    {"var o = {get v() { return 7; }}; o.v", "7"},
    {"var o = {set v(x) { this.w = x * 2; }}; o.v = 4; o.w", "8"},
    {"function F(a) { this.a = a; } var f = new F(3); f.a", "3"},
    {"function F() { return [1]; } new F() instanceof F", "false"},
    {"function F() {} F.prototype.hi = function () { return 'hi'; }; new F().hi()", "hi"},
    {"function f() { return arguments.length; } f(1, 2, 3)", "3"},
    {"function f(a, ...r) { return r.join(); } f(1, 2, 3)", "2,3"},
    {"var fs = []; for (let i = 0; i < 3; i++) fs.push(() => i); fs.map(f => f()).join()", "0,1,2"},
    {"var n = 0; outer: for (;;) { for (;;) { n++; if (n > 2) break outer; continue outer; } } n", "3"},
    {"var r = ''; switch (2) { case 1: r += 'a'; case 2: r += 'b'; default: r += 'c'; } r", "bc"},
    {"var r = ''; switch (9) { default: r += 'd'; case 1: r += 'a'; } r", "da"},
    {"function f() { try { return 1; } finally { r = 'f'; } } var r; f() + r", "1f"},
    {"function f() { try { return 1; } finally { return 2; } } f()", "2"},
    {"var r = ''; try { try { throw 'x'; } finally { r += 'f'; } } catch (e) { r += e; } r", "fx"},
    {"var r; try { null.y; } catch (e) { r = e.message; } r", "Cannot read properties of null (reading 'y')"},
    {"var r; try { throw new TypeError('t'); } catch (e) { r = (e instanceof TypeError) + ' ' + e; } r",
     "true TypeError: t"},
    {"var r; try { f(); } catch (e) { r = e.constructor === ReferenceError; } r", "true"},
    {"try { 1; } catch (e) {}", "1"},
    {"function f(n) { return n ? f(n - 1) : 'deep'; } f(1500)", "deep"},
    {"var x = 1; { let x = 2; } x", "1"},
    {"var o = {a: 1}; with (o) { a = 5; } o.a", "5"},
    {"eval('var e1 = 4; e1 * 2') + e1", "12"},
    {"var o = {x: 1}; o?.x + (o.y?.z === undefined)", "2"},
    {"var a = [3, 1, 2]; a.sort(); a.join()", "1,2,3"},
    {"[5, 1, 10].sort((a, b) => a - b).join()", "1,5,10"},
    {"var a = []; for (var i = 0; i < 50; i++) a.push(i % 7);"
     "a.sort(() => Math.random() - 0.5).length + ',' + a.sort((x, y) => x - y).slice(0, 8).join()",
     "50,0,0,0,0,0,0,0,0"},
    {"[1, 2, 3, 4].filter(x => x % 2).reduce((a, b) => a + b, 10)", "14"},
    {"[...'ab', ...[1, 2]].join()", "a,b,1,2"},
    {"var {a, b: [c]} = {a: 1, b: [2]}; a + c", "3"},
    {"class A { constructor(x) { this.x = x; } get y() { return this.x + 1; } } new A(1).y", "2"},
    {"`a${1 + 1}b`", "a2b"},
    {"'héllo'.length", "5"},
    // Hidden slots that loop, and nesting past any stack: bounded, no crash.
    {"var o = {}; o.__primitive__ = o; typeof ('' + o)", "string"},
    {"var p = {}; p.__proxy_target__ = p; typeof p", "object"},
    {"var a = []; for (var i = 0; i < 300000; i++) a = [a]; var r; try { r = String(a).length; } catch (e) { r = e.name; } r",
     "RangeError"},
    {"var gs = []; function* g(i) { yield i + 1 < 2000 ? gs[i + 1].next().value : 'end'; }"
     "for (var i = 0; i < 2000; i++) gs.push(g(i)); var r; try { r = gs[0].next().value; } catch (e) { r = e.name; } r",
     "RangeError"},
    {"'abc'.toUpperCase().split('').reverse().join('')", "CBA"},
    {"(255).toString(16) + (3.14159).toFixed(2)", "ff3.14"},
    {"parseInt('42px') + parseFloat('.5e1')", "47"},
    {"Math.max(1, 5, 3) + Math.floor(-1.5)", "3"},
    {"var f = function (a, b) { return this.k + a + b; }; f.call({k: 1}, 2, 3) + f.apply({k: 1}, [1, 1])", "9"},
    {"var g = function (a, b) { return a + b; }.bind(null, 10); g(5)", "15"},
    {"String(null) + Number('0x1F') + Boolean('')", "null31false"},
    {"Object.entries({a: 1}).join()", "a,1"},
    {"Array.isArray([]) && !Array.isArray({})", "true"},
    {"function* g(a) { var x = yield a; yield x * 2; return 9; } var it = g(1);"
     "[it.next().value, it.next(5).value, it.next().value, it.next().done].join()", "1,10,9,true"},
    {"function* g() { try { yield 1; yield 2; } finally { log += 'f'; } } var log = '';"
     "var it = g(); it.next(); [it.return(7).value, it.next().done, log].join()", "7,true,f"},
    {"function* g() { try { yield 1; } catch (e) { yield 'caught ' + e; } } var it = g(); it.next(); it.throw('x').value",
     "caught x"},
    {"function* inner() { yield 1; yield 2; } function* outer() { yield* inner(); yield 3; } [...outer()].join()",
     "1,2,3"},
    {"function* g() { yield 1; } var r = []; for (var v of g()) r.push(v); r.join()", "1"},
    {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); o.x = 2; [o.x, Object.keys(o).length].join()", "1,0"},
    {"Function('a', 'b', 'return a * b')(6, 7)", "42"},
    {"function F() {} [(5).constructor === Number, 's'.constructor === String, [].constructor === Array,"
     "({}).constructor === Object, new F().constructor === F, new TypeError('x').constructor === TypeError].join()",
     "true,true,true,true,true,true"},
    {"function F() {} F.prototype.constructor = 7; new F().constructor", "7"},
    {"function P() {} P.prototype.m = function () { return 'proto'; }; var o = new P(); o.m = 1; o.m", "1"},
    {"var o = {m: undefined}; o.__proto__ = {m: 2, n: 3}; [o.m, o.n].join()", ",3"},
    {"Function.prototype.call.bind(Array.prototype.join)([1, 2], '+')", "1+2"},
};

// Keys that come from script and look like engine slots are script keys:
// they change nothing in the engine and show as written.
const Case kScriptKeys[] = {
    {"var o = {}; o['__proto_override__'] = {x: 1}; o.x", "undefined"},
    {"var o = {}; o.__primitive__ = 5; o + 1", "[object Object]1"},
    {"var o = {}; o['__get_x'] = function () { return 7; }; o.x", "undefined"},
    {"var o = {__nonwritable_a: 1}; o.a = 2; o.a", "2"},
    {"var k = '__frozen__'; var o = {[k]: true}; o.z = 1; o.z", "1"},
    {"var o = {}; o.__ctor__ = function () {}; o.__ctor__.prototype.q = 3; o.q", "undefined"},
    {"var o = {__x__: 1, '@@iterator': 2, b: 3}; Object.keys(o).join()", "__x__,@@iterator,b"},
    {"var o = {}; o['__x__'] = 4; [o.__x__, o.hasOwnProperty('__x__'), '__x__' in o].join()", "4,true,true"},
    {"var o = {__x__: 1}; delete o['__x__']; Object.keys(o).length", "0"},
    {"var s = ''; for (var k in {__promise: 1, a: 2}) s += k + ';'; s", "__promise;a;"},
    {"var o = {}; Object.defineProperty(o, '__ta', {value: 1, enumerable: true}); Object.getOwnPropertyNames(o).join()",
     "__ta"},
    // The prototype alias is a literal name's only.
    {"var p = {y: 2}; var o = {__proto__: p}; var q = {}; q.__proto__ = p; [o.y, q.y].join()", "2,2"},
    {"var p = {y: 2}; var r = {['__proto__']: p}; [r.y, Object.keys(r).join()].join()", ",__proto__"},
    // The front end's own keys keep working.
    {"var o = {get x() { return 1; }, set x(v) { this.w = v; }}; o.x = 5; [o.x, o.w].join()", "1,5"},
    {"var k = 'z'; var o = {get [k]() { return 9; }}; o.z", "9"},
    {"class A { get g() { return 4; } static s() { return 5; } } class B extends A {} [new B().g, B.s()].join()",
     "4,5"},
    {"var o = {get __x__() { return 6; }}; [o.__x__, Object.keys(o).join()].join()", "6,__x__"},
};

// Each row sets a key spelled like an engine slot and expects the result an ordinary property
// would give. With o.__primitive__ = 5, the sum o + 1 must be "[object Object]1"; a 6 would mean
// the script's key had been taken for the object's primitive value. A new slot name that script
// can reach deserves a row here.
TEST(ScriptRun, ScriptKeysCannotForgeEngineSlots) {
  for (const Case& c : kScriptKeys) {
    Outcome out = run_script(c.source);
    // EXPECT and not ASSERT, so one bad row does not hide the rows after it. When the run failed,
    // completion holds the error text, which makes the message useful.
    EXPECT_TRUE(out.ok) << c.source << " -> " << out.completion;
    EXPECT_EQ(out.completion, c.completion) << c.source;
  }
}

// Rows worth knowing before changing the engine: "let y = 1;" completes with undefined, since a
// declaration has no value of its own. 1 << 33 is 2, because the shift count is taken modulo 32
// and 33 becomes 1. join('-') over 2,3 then null, undefined and 4 gives three dashes in a row, as
// null and undefined become empty text. Recursion has limits on both sides: f(1500) must finish,
// while 2000 generators resuming each other must end in a RangeError that script can catch.
TEST(ScriptRun, CompletionValues) {
  for (const Case& c : kCompletions) {
    Outcome out = run_script(c.source);
    EXPECT_TRUE(out.ok) << c.source << " -> " << out.completion;
    EXPECT_EQ(out.completion, c.completion) << c.source;
  }
}

// Uncaught errors: the text form of the thrown value after "Uncaught ".
const Case kErrors[] = {
    {"undefined.x", "Uncaught TypeError: Cannot read properties of undefined (reading 'x')"},
    {"undefined.__x__", "Uncaught TypeError: Cannot read properties of undefined (reading '__x__')"},
    {"null.x = 1", "Uncaught TypeError: Cannot set properties of null (setting 'x')"},
    {"q", "Uncaught ReferenceError: q is not defined"},
    {"var o = {}; o.f()", "Uncaught TypeError: o.f is not a function (undefined)"},
    {"f()", "Uncaught ReferenceError: f is not defined"},
    {"var g = 1; g()", "Uncaught TypeError: g is not a function (1)"},
    {"new 5", "Uncaught TypeError: expression is not a constructor"},
    {"function r() { r(); } r()", "Uncaught RangeError: maximum call stack size exceeded"},
    {"throw {a: 1}", "Uncaught [object Object]"},
    {"throw new Error('')", "Uncaught Error"},
    {"[].reduce((a, b) => a)", "Uncaught TypeError: Reduce of empty array with no initial value"},
    {"var a = []; a.length = 4294967295", "Uncaught RangeError: Invalid array length"},
    {"var a = []; a[1e9] = 1", "Uncaught RangeError: Invalid array length"},
    {"[3, 1, 2].sort(() => { throw 'stop'; })", "Uncaught stop"},
    {"with (null) {}", "Uncaught TypeError: Cannot use 'with' on null or undefined"},
    {"eval('(')", "Uncaught SyntaxError: unexpected end of input (near: ( Eof)"},
};

// The same path as the completion rows, but ok must be false and the text is the thrown value's
// own text behind "Uncaught ". So throw {a: 1} shows "[object Object]", and an Error with an empty
// message shows its name without a colon. A failed call names the callee as written and then its
// value, as in "g is not a function (1)".
TEST(ScriptRun, UncaughtErrors) {
  for (const Case& c : kErrors) {
    Outcome out = run_script(c.source);
    EXPECT_FALSE(out.ok) << c.source;
    EXPECT_EQ(out.completion, c.completion) << c.source;
  }
}

TEST(ScriptRun, ConsoleLinesInOrder) {
  // Seven calls give six lines: groupEnd adds none, while warn without arguments still adds an
  // empty one. The methods share a single list whatever their level, which is what makes their
  // order testable. The assert line appears because 1 === 2 is false, and '%s' is replaced by the
  // argument after it.
  Outcome out = run_script(
      "console.log('a', 1, true); console.warn(); console.error([1, [2]]); console.groupEnd('x');"
      "console.info({}); console.assert(1 === 2, 'bad'); console.log('%s', 'keep')");
  // The texts node's console gives the same calls.
  std::vector<std::string> want = {"a 1 true", "", "[ 1, [ 2 ] ]", "{}", "Assertion failed: bad", "keep"};
  EXPECT_EQ(out.lines, want);
}

TEST(ScriptRun, PromiseReactionsRunAsJobsInOrder) {
  // The order follows from the job queue. The script itself ends with "sync", having queued the
  // then of p, the rejection handler of 2 and the resumption of f. These run in turn: "a1" is
  // printed and the throw queues the catch; "r2" is printed; f resumes, returns 'no!' and queues
  // its own then. Only now do the two later jobs run, giving "caught x" and then "no!".
  Outcome out = run_script(
      "var p = new Promise((resolve) => resolve(1));"
      "p.then(v => { console.log('a' + v); throw 'x'; }).catch(e => console.log('caught ' + e));"
      "Promise.reject(2).then(null, e => console.log('r' + e));"
      "async function f() { try { await Promise.reject('no'); } catch (e) { return e + '!'; } }"
      "f().then(v => console.log(v)); console.log('sync')");
  std::vector<std::string> want = {"sync", "a1", "r2", "caught x", "no!"};
  // The lines are complete only because eval_with_console runs the queued jobs before it returns;
  // without that the list would stop at "sync".
  EXPECT_EQ(out.lines, want);
}

// The log call stands before the bad declaration and would print if statements ran as they were
// parsed. An empty list shows that the whole text is parsed first.
TEST(ScriptRun, ParseFailureRunsNothing) {
  Outcome out = run_script("console.log(1); let = ;");
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.lines.empty());
  // rfind with position 0 can match only at the very start, so npos here means "does not begin
  // with Uncaught". A script that never started has thrown nothing, unlike eval('(') in kErrors,
  // which throws while running.
  EXPECT_EQ(out.completion.rfind("Uncaught", 0), std::string::npos) << out.completion;
}

// The loop has no exit, so the step limit alone can end it. The stop must not behave like a thrown
// exception: if the finally block ran, its line would be in r.lines, and script could go on past
// its limit. run_script takes no options, so the stack is set up here.
TEST(ScriptRun, StepLimitStopsLoopsAndSkipsFinally) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::EvalOptions options;
    options.step_limit = 10'000;
    js::ConsoleEvalResult r =
        js::eval_with_console("try { while (true) {} } finally { console.log('finally') }", options);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.error, "Uncaught Error: execution step limit exceeded");
    EXPECT_TRUE(r.lines.empty());
  });
}

TEST(ScriptRun, AsyncFunctionThrowRejectsInsteadOfPropagating) {
  // The catch branch would leave the string 'caught' in p, and typeof would say "string". "object"
  // shows that the call returned a promise, and ok shows that a rejection nobody handles does not
  // fail the run.
  Outcome out = run_script("async function f() { throw 1; } var p; try { p = f(); } catch (e) { p = 'caught'; } typeof p");
  EXPECT_TRUE(out.ok) << out.completion;
  EXPECT_EQ(out.completion, "object");
}

TEST(Values, NumbersAreCanonicalAndKindsAreNamed) {
  // A NaN can carry many bit patterns, and nan("1") asks for one with a payload. number() must
  // fold it into the single canonical one.
  EXPECT_EQ(js::Value::number(std::nan("1")).bits(), js::Value::kCanonicalNaN);
  // Negative zero keeps its sign bit in the value, the top bit alone, although its text is "0" in
  // the table of the next test.
  EXPECT_EQ(js::Value::number(-0.0).bits(), 0x8000000000000000ull);
  EXPECT_TRUE(js::Value::number(INFINITY).is_number());
  EXPECT_EQ(js::Value::boolean(true).kind_label(), "kind=Bool");
  EXPECT_EQ(js::Value::new_bigint(-1).cell()->b, ~uint64_t{0});
  EXPECT_EQ(js::Value::new_bigint(-1).cell()->c, ~uint64_t{0});
  EXPECT_EQ(js::Value::from_str("a\"b").debug_listing(), "Str(\"a\\\"b\")");
  EXPECT_EQ(js::Value::new_intrinsic(js::IntrinsicId::ArrayJoin).debug_listing(), "Intrinsic(ArrayJoin)");
}

// Positional from 10^-6 up to 10^21, the exponent form outside (as node).
TEST(Values, NumberTextIsShortestInItsStandardForm) {
  // The rows sit on both sides of the two borders: 1e20 is written out with 21 digits and
  // 1.2345e21 is not; 1.5e-6 is positional and 1e-7 is not. 5e-324 is the smallest double, where
  // the shortest text that reads back is a single digit.
  const std::pair<double, const char*> cases[] = {
      {1e300, "1e+300"}, {5e-324, "5e-324"}, {1.5, "1.5"}, {9007199254740992.0, "9007199254740992"},
      {-0.0, "0"},       {NAN, "NaN"},       {-INFINITY, "-Infinity"}, {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"}, {1.2345e21, "1.2345e+21"}, {1e20, "100000000000000000000"}, {1.5e-6, "0.0000015"}};
  for (const auto& [d, want] : cases) EXPECT_EQ(js::number_to_string(d), want);
}

TEST(Values, StringToNumber) {
  // Blank text counts as 0, not NaN, and white space around a number is dropped, the line break
  // included.
  const std::pair<const char*, double> cases[] = {
      {"0b101", 5}, {"0o17", 15}, {"0x1F", 31}, {"   ", 0},          {" 12.5\n", 12.5}, {"1e3", 1000},
      {".5", 0.5},  {"5.", 5},    {"Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"+Infinity", INFINITY}};
  for (const auto& [text, want] : cases) EXPECT_EQ(js::Value::from_str(text).to_number(), want) << text;
  // The C library's strtod takes "inf" and "nan" in any letter case, so these rows fail if text is
  // passed to it unchecked. The signed hex rows and the bare "0x" must be refused too. NaN equals
  // nothing, itself included, hence isnan in place of EXPECT_EQ.
  for (const char* text : {"0x", "-0x10", "0x-1F", "0x+1", "12px", "1,000", "0x8000000000000000", "inf", "infinity",
                           "INF", "-inf", "nan", "NaN", "INFINITY"})
    EXPECT_TRUE(std::isnan(js::Value::from_str(text).to_number())) << text;
}

TEST(Errors, MessagesAreClassified) {
  // The class is read from the message text. A leading "TypeError: " counts as the class and is
  // not repeated, but it needs the space: "TypeError:x" stays a plain Error. "Error: " is no such
  // prefix, so "Error: boom" gets a second one. Where two patterns match, "is not defined" wins
  // over "JSON", as the ReferenceError row shows.
  const std::pair<const char*, const char*> cases[] = {
      {"TypeError: ", "TypeError"},
      {"Error: boom", "Error: Error: boom"},
      {"TypeError: Cannot convert undefined or null to object", "TypeError: Cannot convert undefined or null to object"},
      {"undefined is not a function (x)", "TypeError: undefined is not a function (x)"},
      {"Cannot use x", "Error: Cannot use x"},
      {"foo is not defined", "ReferenceError: foo is not defined"},
      {"Unterminated string in JSON", "SyntaxError: Unterminated string in JSON"},
      {"Invalid count value", "RangeError: Invalid count value"},
      {"x is not defined in JSON", "ReferenceError: x is not defined in JSON"},
      {"TypeError:x", "Error: TypeError:x"},
  };
  for (const auto& [message, want] : cases) EXPECT_EQ(js::error_from_message(message).to_string(), want) << message;
  js::Value e = js::error_from_message("maximum call stack size exceeded");
  // Both ASSERTs guard what follows: props() is read only from an object, and the entries are
  // indexed only once their number is known.
  ASSERT_TRUE(e.is_object());
  ASSERT_EQ(e.props()->entries.size(), 5u);
  // The positions are fixed as well as the names, so adding or reordering an error object's
  // properties shows up here.
  EXPECT_EQ(e.props()->entries[2].first, "__errname__");
  EXPECT_EQ(e.props()->entries[3].first, "__nonenum_name");
}

}  // namespace
