// The interpreter core: completion values, exceptions and finally, the step
// limit, variables and scopes, typeof, direct eval, the operators with their
// BigInt checks, and several scripts sharing one realm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "script_outcome.h"
#include "js/interp_ops.h"
#include "js/parser.h"
#include "js/vm.h"

namespace {

using js_test::script_outcome;

TEST(InterpreterCore, CompletionValues) {
  js_test::expect_outcomes({
      {"1; if (1) {}", "undefined"},
      {"for (i = 0; i < 0; i++) {}", "0"},
      {"3; var z;", "3"},
      {"7; while (false) {}", "undefined"},
      {"switch (1) { case 1: 5; }", "5"},
      {"", "undefined"},
      {"eval('1; if (1) {}')", "undefined"},
      {"eval('for (j = 0; j < 0; j++) {}')", "0"},
      {"eval('')", "undefined"},
      {"eval('2; var q;')", "2"},
      {"eval(42)", "42"},
      {"eval()", "undefined"},
      {"eval('1', '2 + 2')", "1"},
  });
}

TEST(InterpreterCore, FinallyAndReturnOrder) {
  js_test::expect_outcomes({
      {"var log = ''; function f() { try { try { return 'r'; } finally { log += 'i'; } } finally { log += 'o'; } }"
       " f() + log",
       "rio"},
      {"function f() { try { return 1; } finally { return 2; } } f()", "2"},
      {"function f() { try { throw 1; } catch (e) { return 'c'; } finally { log = 'f'; } } var log; f() + log", "cf"},
      {"var n = 0; for (var i = 0; i < 3; i++) { try { continue; } finally { n++; } } n", "3"},
      {"var n = 0; function g() { for (;;) { try { return n; } finally { n++; } } } g() + ',' + n", "0,1"},
      // A throw in a callee is caught in the caller, with the stack cut back
      // to its height at the try: the pending operands of `1 + ...` are gone.
      {"function boom() { throw 'x'; } var r; try { r = 1 + [2, boom()]; } catch (e) { r = 'caught ' + e; } r",
       "caught x"},
      // A stack names each frame with the place of its call, as node's does
      // (node names the text "[eval]" where it has no file); a property read
      // that throws stands at the property's name.
      {"function a() { return b(); } function b() { null.p; } var m; try { a(); } catch (e) { m = e.stack; } m",
       "TypeError: Cannot read properties of null (reading 'p')\n    at b (<anonymous>:1:50)\n    at a (<anonymous>:1:23)\n    at <anonymous>:1:68"},
      {"function a() { return b(); } function b() { throw new TypeError('bad'); } var m; try { a(); } catch (e) { m = e.stack; } m",
       "TypeError: bad\n    at b (<anonymous>:1:51)\n    at a (<anonymous>:1:23)\n    at <anonymous>:1:88"},
      {"throw undefined", "Uncaught undefined"},
  });
}

TEST(InterpreterCore, StepLimitIsNotCatchableAndRunsNoFinally) {
  EXPECT_EQ(script_outcome("var s = 0; try { for (;;) s++; } catch (e) { s = -1; } finally { s = -2; }", 1000),
            "Uncaught Error: execution step limit exceeded");
  EXPECT_EQ(script_outcome("var s = 0; for (var i = 0; i < 100; i++) s += i; s", 10000), "4950");
  EXPECT_EQ(script_outcome("for (var i = 0; i < 100; i++) {}", 100), "Uncaught Error: execution step limit exceeded");
}

TEST(InterpreterCore, VariablesScopesAndWith) {
  js_test::expect_outcomes({
      {"nope", "Uncaught ReferenceError: nope is not defined"},
      {"var r; try { nope; } catch (e) { r = e.name + ': ' + e.message; } r", "ReferenceError: nope is not defined"},
      {"typeof nope", "undefined"},
      {"typeof nope.x", "Uncaught ReferenceError: nope is not defined"},
      {"function f() { return this; } function g() { \"use strict\"; return this; } typeof f() + typeof g()",
       "objectundefined"},
      {"function f() { g = 5; } f(); g", "5"},
      {"var o = {a: 1}; with (o) { a = 2; b = 3; } [o.a, o.b, b].join()", "2,,3"},
      {"var o = {a: 1}; var a = 'outer'; var r; with (o) { r = a; } r", "1"},
      {"var r = 'none'; with (5) { r = typeof toFixed; } r", "undefined"},
      {"with (undefined) {}", "Uncaught TypeError: Cannot use 'with' on null or undefined"},
      // A name a with object binds is called with that object as this
      // (Alpine's expressions run as `with (scope) { inc() }` over a proxy);
      // a name bound elsewhere keeps an undefined this, in eval code too.
      {"var o = { n: 1, inc(d) { this.n += d; return this === o; } }; var r;"
       " with (o) { r = inc(2); } var s = eval('with (o) inc(3)'); [o.n, r, s].join()",
       "6,true,true"},
      {"var p = new Proxy({ n: 10, inc() { this.n += 5; } }, {}); with (p) { inc(); }"
       " function who() { return typeof this; } var t; with ({}) { t = who(); } [p.n, t].join()",
       "15,object"},
      {"'use strict'; function who() { return this; } var t = eval('who()'); String(t)", "undefined"},
      {"function f(x) { var x; return x; } f(4)", "4"},
      // A let may not redeclare a parameter (node refuses it too).
      {"function f(x) { let x; return x; } f(4)",
       "Identifier 'x' has already been declared (near: function f ( x ) { let x >>> ; return x ;)"},
      {"function f() { var arguments; return arguments.length; } f(1, 2)", "2"},
      {"let t = 1; { let t = 2; } t", "1"},
      {"var c = 0; function k() { return c; } for (var i = 0; i < 5; i++) c += k() + 1; c", "31"},
      // A closure reads the scope it was made in, whoever calls it.
      {"function mk(v) { return function () { return v; }; } var a = mk(1), b = mk(2); a() + b() + a()", "4"},
      // Assignment to a const throws (as in node).
      {"const k = 1; k = 2; k", "Uncaught TypeError: Assignment to constant variable."},
  });
}

TEST(InterpreterCore, TypeofOfEveryKind) {
  js_test::expect_outcomes({
      {"[typeof 1, typeof 1n, typeof 's', typeof true, typeof undefined, typeof null].join()",
       "number,bigint,string,boolean,undefined,object"},
      {"[typeof {}, typeof [], typeof /x/, typeof function () {}, typeof (() => 1), typeof Math.max].join()",
       "object,object,object,function,function,function"},
      {"[typeof Symbol(), typeof class {}, typeof [].map].join()", "symbol,function,function"},
      {"typeof typeof 1", "string"},
  });
}

TEST(InterpreterCore, DirectEval) {
  js_test::expect_outcomes({
      {"function f() { var local = 3; return eval('local * 2'); } f()", "6"},
      {"function f() { eval('var hoisted = 4'); return hoisted; } f() + (typeof hoisted)", "4undefined"},
      {"eval('var top = 9'); top", "9"},
      // The eval code's lexical declarations stay in its own scope; a strict
      // caller keeps its vars there too (ECMA-262 §19.2.1.1).
      {"function f() { eval('let inner = 1'); return typeof inner; } f()", "undefined"},
      {"eval('const c = 2; let l = 3'); typeof c + typeof l", "undefinedundefined"},
      {"(0, eval)('let g = 1; var h = 2'); typeof g + typeof h", "undefinednumber"},
      {"function f() { 'use strict'; eval('var s = 1'); return typeof s; } f()", "undefined"},
      {"function f() { eval('\"use strict\"; var s = 1'); return typeof s; } f()", "undefined"},
      {"function f() { eval('function g() { return 5 }'); return g(); } f()", "5"},
      // A var of eval code in a parameter default may not take the name of a
      // parameter or, outside arrows, of the arguments object.
      {"var r; try { (function (a, b = eval('var a')) {})(); } catch (e) { r = e.name; } r", "SyntaxError"},
      {"var r; try { (function (b = eval('var arguments')) {})(); } catch (e) { r = e.name; } r", "SyntaxError"},
      {"(function (b = eval('var c = 1; c')) { return b; })()", "1"},
      {"((b = eval('var arguments = 2'), q = () => arguments) => q())()", "2"},
      {"(function (b = () => eval('var arguments = 3; arguments')) { return b(); })()", "3"},
      {"var r; try { eval('('); } catch (e) { r = e.name; } r", "SyntaxError"},
      {"var eval = function (x) { return 'mine ' + x; }; eval(1)", "mine 1"},
      {"function f() { var o = {m() { return eval('this'); }}; return o.m() === o; } f()", "true"},
      {"var x = 'global'; function f() { var x = 'local'; return (0, eval)('x'); } f()", "global"},
  });
}

// A generator's parameters are bound when it is called, not when it first
// resumes (ECMA-262 §27.3.3.1 runs FunctionDeclarationInstantiation first).
TEST(InterpreterCore, GeneratorParametersAtTheCall) {
  js_test::expect_outcomes({
      {"var r; function* g(x = (() => { throw new RangeError() })()) {} try { g(); r = 'none' } catch (e) { r = e.name } r",
       "RangeError"},
      {"var log = []; function* g(a = log.push('p')) { log.push('b'); yield a; } var it = g(); log.push('m');"
       " it.next(); log.join()", "p,m,b"},
      {"function* g(a = 1) { var x = yield a; yield x; } var it = g(); it.next('lost').value + ',' + it.next(7).value",
       "1,7"},
      {"function* g([a, b] = [1, 2]) { yield a + b; } [...g(), ...g([3, 4])].join()", "3,7"},
      {"function* g(a = 1) { yield a; } var it = g(); JSON.stringify([it.return(5), it.next()])",
       "[{\"value\":5,\"done\":true},{\"done\":true}]"},
      {"var o = { *m(z = 6) { yield z } }; class C { static *s(q = 2) { yield q } } [...o.m(), ...C.s()].join()", "6,2"},
      {"var n = 0; async function* g(a = n++) { yield a; } g(); n", "1"},
  });
}

// In strict code an assignment to a name bound nowhere is a ReferenceError;
// sloppy code makes a global (ECMA-262 §6.2.5.6).
TEST(InterpreterCore, StrictAssignmentToAnUnboundName) {
  js_test::expect_outcomes({
      {"'use strict'; var r; try { undeclared1 = 1; r = 'made' } catch (e) { r = e.name } r", "ReferenceError"},
      {"var r; (function () { 'use strict'; try { undeclared2 = 1; r = 'made' } catch (e) { r = e.name } })(); r",
       "ReferenceError"},
      {"(function () { undeclared3 = 4 })(); undeclared3", "4"},
      {"'use strict'; var known; known = 5; globalThis.prop = 1; prop = 6; known + prop", "11"},
  });
}

TEST(InterpreterCore, UpdateExpressionsConvert) {
  js_test::expect_outcomes({
      {"var x = '5'; var y = x++; [typeof y, y, x].join()", "number,5,6"},
      {"var x = '5'; ++x", "6"},
      {"var x = null; x--; x", "-1"},
      {"var o = {v: '1'}; o.v++; o.v += 1; typeof o.v + o.v", "number3"},
      {"var b = 5n; var c = b--; [c, b, typeof b].join()", "5,4,bigint"},
      {"var n = 0; var a = [10]; function k() { n++; return 0; } var old = a[k()]++; [old, a[0], n].join()", "10,11,1"},
      {"var n = 0; var o = {p: 1}; function g() { n++; return o; } g().p++; ++g().p; [o.p, n].join()", "3,2"},
      {"var s = Symbol(); var r; try { s++; } catch (e) { r = e.message; } r", "Cannot convert a Symbol value"},
  });
}

// A loop's update whose value is dropped converts and stores as the
// postfix form does: once per pass, BigInts stay BigInts, a member or index
// target is evaluated once, a getter and setter run once each.
TEST(InterpreterCore, LoopUpdatesWithTheirValueDropped) {
  js_test::expect_outcomes({
      {"var n = 0; var o = {valueOf() { n++; return 1; }}; for (var k = o; k < 3; k++) {} [k, n].join()", "3,2"},
      {"for (var i = '0'; i < 2; i++) {} typeof i + i", "number2"},
      {"for (var b = 0n; b < 3n; b++) {} typeof b + b", "bigint3"},
      {"for (var d = 3; d > 0; d--) {} d", "0"},
      {"var g = 0, s = 0; var o = {get p() { g++; return this.q || 0; }, set p(v) { s++; this.q = v; }};"
       " for (; o.p < 2; o.p++) {} [o.q, g, s].join()",
       "2,5,2"},
      {"var a = [0], m = 0; function key() { m++; return 0; } for (; a[0] < 3; a[key()]++) {} [a[0], m].join()", "3,3"},
      {"var t = []; for (var i = 0, j = 10; i < 3; i++, j--) t.push(i + ':' + j); t.join()", "0:10,1:9,2:8"},
      {"var s; try { for (var y = Symbol(); ; y++) {} } catch (e) { s = e.message; } s", "Cannot convert a Symbol value"},
  });
}

// A call binds its body's top-level var, let and function names before the
// body runs, next to the parameters: hoisting, same-named parameters and
// declarations, the arguments object, closures, eval, generators and
// scopes past eight names all read and write the same bindings.
TEST(InterpreterCore, TopLevelNamesBoundByTheCall) {
  js_test::expect_outcomes({
      {"function f() { var r = [typeof v, typeof g]; var v = 1; function g() {} return r.join() + v; } f()",
       "undefined,function1"},
      {"function f(a) { var a; return a; } f(5)", "5"},
      {"function f(a) { function a() {} return typeof a; } f(5)", "function"},
      {"function f() { var r = typeof g; var g = 1; function g() {} return r + g; } f()", "function1"},
      {"function f(x) { var arguments; return arguments.length + ',' + arguments[0]; } f(7, 8)", "2,7"},
      {"function f(a) { var b = 1; arguments[0] = 9; return a + b; } f(1)", "10"},
      {"var f = () => { var arguments = 3; return arguments; }; f()", "3"},
      {"function f() { var n = 0; function inc() { n++; } inc(); inc(); let m = n * 10; return (() => m + n)(); } f()",
       "22"},
      {"function f(k) { var t = k; if (k > 0) f(k - 1); return t; } f(3)", "3"},
      {"function f() { var a = 1; eval('var b = a + 1'); return a + b; } f()", "3"},
      {"function* g() { var x = 1; yield x; let y = x + 1; yield y; } [...g()].join()", "1,2"},
      {"function f(set) { var v; if (set) v = 'x'; return v; } [f(1), f(0)].join()", "x,"},
      {"function f() { let x = 1; { let x = 2; x++; } return x; } f()", "1"},
      {"function f() { var v = 1; return delete v; } f()", "false"},
      {"function f() { var v = 1, o = {}; with (o) { v = 2; } return v; } f()", "2"},
      {"function f(a, b = a + 1) { var c = b; return c; } f(1)", "2"},
      {"function F() { var t = new.target === F; this.v = t; } new F().v", "true"},
      {"function f() { var a0 = 0, a1 = 1, a2 = 2, a3 = 3, a4 = 4, a5 = 5, a6 = 6, a7 = 7, a8 = 8, a9 = 9;"
       " let a10 = 10; const a11 = 11; for (var i = 0; i < 2; i++) a9 += a11; return a0 + a1 + a2 + a3 + a4 + a5 +"
       " a6 + a7 + a8 + a9 + a10 + a11; } f()",
       "88"},
      {"var v = 'outer'; function f() { var r = v; var v = 'inner'; return r + ',' + v; } f() + ',' + v",
       "undefined,inner,outer"},
  });
}

// A function's own names read and written in place at the top level of its
// body: the same bindings under every way in (a plain call, a native's
// callback, `new`, recursion), after direct eval adds names past them, and
// when a block's own binding or a with object hides one.
TEST(InterpreterCore, FrameSlotsReadTheActivationsBindings) {
  js_test::expect_outcomes({
      {"function f(a) { var s = 0; for (var i = 0; i < a; i++) s += i; return s; }"
       "[f(4), [3, 5].map(f).join('/'), new f(2) instanceof f].join()",
       "6,3/10,true"},
      {"function f(n) { var k = n; if (n > 0) k += f(n - 1); return k; } f(4)", "10"},
      {"function f() { var a = 1; eval('var b = 2; var c = 3'); a += b + c; b = a; return [a, b, c].join(); } f()",
       "6,6,3"},
      {"function f() { var v = 'f'; { let v = 'block'; var w = v; } with ({v: 'with'}) { w += v; } return v + w; } f()",
       "fblockwith"},
      {"function f(x) { var y = x; function g() { y++; x++; } g(); g(); return [x, y].join(); } f(1)", "3,3"},
  });
}

// Calls of the same function one after another each start from undefined
// locals, their own arguments and receiver and none of an earlier call's
// additions, while scopes something kept (closures, arguments, eval,
// recursion, generators) stay their own: what any reuse or deferral of a
// call's scope record has to keep. Answers are node's.
TEST(InterpreterCore, CallsStartFromAFreshScope) {
  js_test::expect_outcomes({
      {"function f(a, b) { var c; var seen = [a, b, c].join('|'); c = a; return seen; } [f(1, 2), f(3), f()].join('/')",
       "1|2|/3||/||"},
      {"var o = {m: function () { return this === o; }, n: function () { return this === globalThis; }};"
       " var g = o.n; [o.m(), g(), o.n(), (0, o.m)()].join()",
       "true,true,false,false"},
      {"function s() { 'use strict'; return typeof this; } var o = {s: s}; [o.s(), s(), s.call(5)].join()",
       "object,undefined,number"},
      {"function mk(x) { var y = x * 2; return function () { return x + y; }; } var a = mk(1), b = mk(10); mk(100);"
       " [a(), b()].join()",
       "3,30"},
      {"function f(e) { if (e) eval('var extra = 1'); return typeof extra; } [f(true), f(false), f(true), f(false)].join()",
       "number,undefined,number,undefined"},
      {"function fib(n) { var a = n; if (n < 2) return n; var r = fib(n - 1) + fib(n - 2); return a === n ? r : -1; }"
       " fib(15)",
       "610"},
      {"function p(x, y) { var t = x; return t + y; } function q(x, y) { var t; return String(t) + x + y; }"
       " [p(1, 2), q(3, 4), p(5, 6), q(7)].join()",
       "3,undefined34,11,undefined7undefined"},
      {"function f(a) { return arguments.length + ':' + a; } function g(a) { return a; } [g(1, 2), f(1, 2), g(), f()].join()",
       "1,2:1,,0:undefined"},
      {"var r = []; function f(v) { var keep = v; r.push(typeof keep); } f({}); f(); f(function () {}); r.join()",
       "object,undefined,function"},
      {"function f(a) { var b = a; if (a) throw b; return b; } var out = []; try { f(7); } catch (e) { out.push(e); }"
       " out.push(f(0), String(f())); out.join()",
       "7,0,undefined"},
      {"function* gen(a) { var b = a; yield b; yield b + 1; } function pl(a) { var b = a; return b; } var it = gen(1);"
       " [it.next().value, pl(5), it.next().value, pl()].join()",
       "1,5,2,"},
  });
}

// A method call's member read answered from the member caches with the
// receiver left in place: own and inherited methods replaced, shadowed or
// deleted between calls, getters, non-callable members. Answers are node's.
TEST(InterpreterCore, MethodCallsReadTheirMemberOnce) {
  js_test::expect_outcomes({
      {"var o = {m() { return this.v; }, v: 1}; var r = []; for (var i = 0; i < 3; i++) { r.push(o.m());"
       " if (i == 1) o.m = function () { return 'own' + this.v; }; } r.join()",
       "1,1,own1"},
      {"function C(v) { this.v = v; } C.prototype.get = function () { return this.v; }; var c = new C(3); var r = [];"
       " for (var i = 0; i < 4; i++) { r.push(c.get()); if (i == 1) C.prototype.get = function () { return -this.v; };"
       " if (i == 2) c.get = function () { return 'own'; }; } r.join()",
       "3,3,-3,own"},
      {"var n = 0; var o = { get m() { n++; return function () { return n + (this === o); }; } }; [o.m(), o.m()].join()",
       "2,3"},
      {"var o = {m() { return 1; }}; var r = [o.m()]; delete o.m; try { o.m(); } catch (e) { r.push(e instanceof TypeError); }"
       " r.join()",
       "1,true"},
      {"var o = {m: 5}; var r = []; for (var i = 0; i < 2; i++) { try { o.m(); } catch (e) { r.push(e.constructor.name); } }"
       " r.join()",
       "TypeError,TypeError"},
  });
}

// A function's own data members and an Array's length are read without the
// full lookup once an instruction has seen them: what every read gives must
// follow members replaced, deleted or turned into getters, static members
// of classes (own, inherited, getters), and arrays that grow, shrink or are
// of a subclass, and receivers of other kinds at the same instruction.
TEST(InterpreterCore, FunctionMembersAndArrayLengthsReadInOneStep) {
  js_test::expect_outcomes({
      {"function F() {} F.s = 1; var r = []; for (var i = 0; i < 4; i++) { r.push(F.s); if (i == 0) F.s = 2;"
       " if (i == 1) delete F.s; if (i == 2) Object.defineProperty(F, 's', {get() { return 'g'; }}); } r.join()",
       "1,2,,g"},
      {"function F() {} F.m = function () { return this === F; }; var r = []; for (var i = 0; i < 3; i++) {"
       " r.push(F.m()); if (i == 0) F.m = function () { return 'new'; }; } r.join()",
       "true,new,new"},
      {"function F() {} F.call = 5; var r = []; for (var i = 0; i < 2; i++) { r.push(typeof F.call); delete F.call; }"
       " r.join()",
       "number,function"},
      {"class A { static get x() { return 'ax'; } static y = 'ay'; } class B extends A { static z = 'bz'; } var r = [];"
       " for (var i = 0; i < 3; i++) { r.push(B.x, B.y, B.z, A.y); if (i == 0) B.y = 'own'; } r.join()",
       "ax,ay,bz,ay,ax,own,bz,ay,ax,own,bz,ay"},
      {"function F() {} var p = F.prototype; var r = []; for (var i = 0; i < 3; i++) {"
       " r.push(F.prototype === p, F.name, F.length); if (i == 0) { F.prototype = {}; p = F.prototype; } } r.join()",
       "true,F,0,true,F,0,true,F,0"},
      {"var a = [1, 2]; var r = []; for (var i = 0; i < 4; i++) { r.push(a.length); if (i == 0) a.push(3);"
       " if (i == 1) a.length = 0; if (i == 2) a[9] = 1; } r.join()",
       "2,3,0,10"},
      {"class L extends Array {} var a = new L(); a.push(1, 2); var r = []; for (var i = 0; i < 2; i++) r.push(a.length);"
       " r.join()",
       "2,2"},
      {"function f() { var r = []; for (var i = 0; i < 2; i++) r.push(arguments.length); return r.join(); } f(1, 2, 3)",
       "3,3"},
      {"var o = [{length: 'x'}, [1, 2, 3], 'abcd', {}, function (a, b) {}]; var r = [];"
       " for (var i = 0; i < 5; i++) r.push(o[i].length); r.join()",
       "x,3,4,,2"},
  });
}

// The least step limit a script of method calls needs is the same whether
// the member caches answer every read (receivers of one shape) or none
// (receivers whose shapes alternate), for own and inherited methods: a
// method's member read counts as one step either way.
TEST(InterpreterCore, MethodCallsCountTheirMemberReadAsAStep) {
  auto least_limit = [](const std::string& source) {
    uint64_t low = 1, high = 200000;
    EXPECT_EQ(script_outcome(source, high), "1225") << source;
    while (low < high) {
      uint64_t mid = (low + high) / 2;
      if (script_outcome(source, mid) == "1225") high = mid;
      else low = mid + 1;
    }
    return low;
  };
  const std::string loop = " var s = 0; for (var i = 0; i < 50; i++) s += (i % 2 ? a : b).m(i); s";
  const std::string f = "function f(i) { return i; }";
  EXPECT_EQ(least_limit(f + " var a = {m: f, k: 1}, b = {m: f, k: 2};" + loop),
            least_limit(f + " var a = {m: f, k: 1}, b = {k: 2, m: f};" + loop));
  const std::string classes = f + " function A() { this.k = 1; } A.prototype.m = f;"
                                  " function B() { this.k = 1; } B.prototype.x = 0; B.prototype.m = f;";
  EXPECT_EQ(least_limit(classes + " var a = new A(), b = new A();" + loop),
            least_limit(classes + " var a = new A(), b = new B();" + loop));
}

// Instructions on frame slots that the loop takes together (an element read
// or written by a slot's key, two slots compared and the jump on it, a
// slot stepped by one) answer what each instruction alone gives, also where
// the values are not the plain case: keys that are not whole numbers or out
// of range, frozen arrays, holes, values of other kinds, strings stepped, a
// comparison kept as a value.
TEST(InterpreterCore, FrameSlotInstructionsTakenTogether) {
  js_test::expect_outcomes({
      {"function f(t) { var k = 0, v = 300, r = []; t[k] = v; r.push(t[k]); k = 3; t[k] = v; r.push(t[k]);"
       " k = 1e10; t[k] = v; r.push(t[k]); k = 1; v = '7'; t[k] = v; r.push(t[k]); k = 2; t[k] = 2.25;"
       " r.push(t[k]); return r.join(); }"
       "[f(new Uint8Array(3)), f(new Float32Array(3)), f([0, 0, 0]), f(new Uint8ClampedArray(3))].join('/')",
       "44,,,7,2/300,,,7,2.25/300,300,300,7,2.25/255,,,7,2"},
      {"function f(a) { var i = 0, v = 9; a[i] = v; i = 1; return [a[i], a.length, a[0]].join(); }"
       "[f(Object.freeze([1, 2])), f([, 5]), f([])].join('/')",
       "2,2,1/5,2,9/,1,9"},
      {"function f(a, k) { var v = 1; a[k] = v; return a[k]; } [f([0], 'x'), f(new Int8Array(1), '0')].join()",
       "1,1"},
      {"function f() { var t = new BigInt64Array(2), i = 0, v = 5n; t[i] = v; return typeof t[i] + t[i]; } f()",
       "bigint5"},
      {"function f() { var o = {}, i = 0, v = 4; o[i] = v; return o[i]; } f()", "4"},
      {"function f(n) { var r = []; for (var i = 0; i < n; i++) r.push(i); var j = n; while (j > 0) j--;"
       " var a = NaN, b = 1, c = a < b, d = b <= b, e = a - b; return [r.join(''), j, c, d, e].join(); } f(4)",
       "0123,0,false,true,NaN"},
      {"function f() { var s = '5', u; s++; u++; var x = 1; x--; x--; return [s, typeof s, u, x].join(); } f()",
       "6,number,NaN,-1"},
      {"function f(a) { var s = 0; for (var i = 0; i < a.length; i++) s += a[i]; return s; }"
       "[f([1, 2, 3]), f(new Float64Array([0.5, 0.25])), f('abc'), f({length: 2, 0: 1, 1: 2})].join()",
       "6,0.75,0abc,3"},
  });
}

// Comparisons a conditional jump tests, on numbers: NaN is false both ways,
// and the loop's exit and body each see the right side.
TEST(InterpreterCore, NumberComparisonsThatBranch) {
  js_test::expect_outcomes({
      {"var r = ''; if (1 < 2) r += 'a'; if (2 < 1) r += 'b'; if (NaN >= NaN) r += 'c'; if (!(NaN < 1)) r += 'd';"
       " if (-0 <= 0) r += 'e'; r",
       "ade"},
      {"var c = 0; for (var i = 0; i < 5; i++) if (i % 2 == 0) c++; c", "3"},
      {"var x = 0; while (x <= 4) x = x + 2; x", "6"},
      {"var q = 1 < 2; var w = (3 > 4) || 'no'; [q, w].join()", "true,no"},
  });
}

TEST(InterpreterCore, Operators) {
  js_test::expect_outcomes({
      {"var r = []; r.push(-'x' - 1); r.push(1 - 'a'); r.join()", "NaN,NaN"},
      {"[NaN == NaN, NaN === NaN, NaN != NaN, 0 === -0, -5 % 3, 1 ** NaN].join()", "false,false,true,true,-2,NaN"},
      {"1 / -0", "-Infinity"},
      {"[-Symbol() + '', typeof -Symbol()].join()", "NaN,number"},
      {"var r; try { +Symbol(); } catch (e) { r = e.message; } r", "Cannot convert a Symbol value"},
      {"var r; try { ~Symbol(); } catch (e) { r = e.message; } r", "Cannot convert a Symbol value"},
      {"var r; try { Symbol() + ''; } catch (e) { r = e.message; } r", "Cannot convert a Symbol value"},
      {"var r; try { +1n; } catch (e) { r = e.message; } r", "Cannot convert a BigInt value to a number"},
      {"[~1n, ~NaN, ~Infinity, ~0, ~-0, ~4294967296, ~2147483648, ~-1].join()", "-2,-1,-1,-1,-1,-1,2147483647,0"},
      {"[1n + 'a', 'a' + 1n, 1n < 2, 2n > 1.5, 1n == 1].join()", "1a,a1,true,true,true"},
      {"[2 == [2], null == 0, undefined == null, '1' == 1, 'b' > 'a', '10' < '9', '10' < 9].join()",
       "true,false,true,true,true,true,false"},
      {"[1 + null, true + 1, '1' + 2, 2 ** -1, 7 % -3, -1 >>> 0, 1 << 33, -8 >> 1, (2 ** 32 + 5) | 0].join()",
       "1,2,12,0.5,1,4294967295,2,-4,5"},
      // Bitwise operands at and past the int32 edges, from variables and literals.
      {"var a = -2147483648, b = 2147483647, c = -0, d = 1.5, e = 2147483648, k = 31;"
       "[a | 0, b + 1 | 0, c & -1, 1 / (c | 0), d | 0, e | 0, e >> 0, a >>> 0, -1 >>> 32, 1 << -1, 5 >> 33, a ^ b,"
       " NaN | 1, (a - 1) & b, 1 << k, -d >>> 0, e >>> k, 7 & 3.5].join()",
       "-2147483648,-2147483648,0,Infinity,1,-2147483648,-2147483648,2147483648,4294967295,-2147483648,2,-1,1,"
       "2147483647,-2147483648,4294967295,1,3"},
      // Remainders on both sides of the exact-integer range (below 2^53), with
      // the signs of zero results and non-integer, infinite and zero operands
      // (node's answers).
      {"var a = 2 ** 53 - 1, b = 2 ** 53, z = -0, m = 4294967297, big = 1e300, one = 1, seven = 7;"
       "[seven % 2, 0 % 5, 1 / (z % 5), 1 / (-4 % 2), a % 10, b % 3, (b + 2) % 3, 5.5 % 2, 5 % 2.5, 3 % seven,"
       " -7 % 3, seven % -3, 5 % 0, Infinity % 2, 2 % Infinity, big % seven, m % 4294967296, 1 / (one % one),"
       " a % (a - 1)].join()",
       "1,0,-Infinity,-Infinity,1,2,1,1.5,0,3,-1,1,NaN,NaN,2,1,1,Infinity,1"},
      // Joined texts keep their lengths and positions past non-ASCII pieces.
      {"var a = '\u00e9', b = 'x', c = a + b;"
       "[c.length, (c + a).length, c[1], (b + b).length, (a + c + a).slice(2), (c + a)[2], ('ab' + a).charCodeAt(2),"
       " (c + c).indexOf(b, 2)].join()",
       "2,3,x,2,x\u00e9,\u00e9,233,3"},
  });
  for (const char* mix : {"1n + 1", "1 + 1n", "1n + true", "1n + undefined", "1n * null", "1n >>> 1n", "2n - 1"})
    EXPECT_EQ(script_outcome(mix), "Uncaught TypeError: Cannot mix BigInt and other types, use explicit conversions")
        << mix;
}

TEST(InterpreterCore, ElementReadsAndWritesByIndex) {
  js_test::expect_outcomes({
      // Whole numbers below the length name elements; other numbers and
      // texts take the general route, and writes from callbacks land.
      {"var a = [1, 2, 3], r = []; r.push(a[-0], a[1.5], a[3], a[NaN], a['1'], a[-1], a[2]);"
       "a[-0] = 7; a[1.5] = 8; a[3] = 9; a['1'] = 5; var o = {0: 'z'};"
       "r.push(o[0], a[1.5], a.length, a.join('-'));"
       "a.forEach(function (x, i) { a[i] = x * 2; }); r.push(a.join('-'), (a[0] = 'w') + a[0]); r.join()",
       "1,,,,2,,3,z,8,4,7-5-3-9,14-10-6-18,ww"},
  });
}

TEST(InterpreterCore, BigIntRangeErrors) {
  js_test::expect_outcomes({
      {"7n / 0n", "Uncaught RangeError: Division by zero"},
      {"7n % 0n", "Uncaught RangeError: Division by zero"},
      {"2n ** -1n", "Uncaught RangeError: Exponent must be non-negative"},
      {"2n ** 127n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"2n ** 126n", "85070591730234615865843651857942052864"},
      {"(2n ** 126n) * 2n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"-(2n ** 126n) * 2n", "-170141183460469231731687303715884105728"},
      {"var m = -(2n ** 126n) * 2n; m - 1n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"var m = -(2n ** 126n) * 2n; m / -1n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"var m = -(2n ** 126n) * 2n; -m", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"1n << 127n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"-1n << 127n", "-170141183460469231731687303715884105728"},
      {"1n << 200n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"1n >> -130n", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"[1n << -1n, 8n >> 2n, -7n / 2n, -7n % 2n, 3n ** 4n, 1n ** 100000000000n, (-1n) ** 3n].join()",
       "0,2,-3,-1,81,1,-1"},
      {"var r; try { 1n / 0n; } catch (e) { r = e instanceof RangeError; } r", "true"},
      {"var x = 2n ** 126n; x += x - 1n; x++", "Uncaught RangeError: Maximum BigInt size exceeded"},
  });
}

TEST(InterpreterCore, LiteralsRefuseSpreadingNonIterables) {
  js_test::expect_outcomes({
      {"[...null, ...undefined, ...5, ...true, 1].join()", "Uncaught TypeError: null is not iterable"},
      {"[...5].join()", "Uncaught TypeError: number is not iterable"},
      {"[...'', ...[], 1].join()", "1"},
      {"var o = {a: 1, a: 2}; Object.keys(o).join() + o.a", "a2"},
      {"var o = {...{x: 1, y: 2}, y: 3}; [o.x, o.y].join()", "1,3"},
      {"var o = {__proto__: {z: 7}}; [o.z, Object.keys(o).length].join()", "7,0"},
  });
}

TEST(InterpreterCore, BinaryOperatorService) {
  // Straight calls: nothing converts through methods, nothing throws.
  using js::BinOp;
  using js::Value;
  auto big = [](js::i128 v) { return Value::new_bigint(v); };
  auto text = [](const Value& v) { return v.to_string(); };
  js::i128 max = static_cast<js::i128>(~static_cast<unsigned __int128>(0) >> 1);
  EXPECT_EQ(text(js::binary_op(BinOp::Add, Value::from_str("1"), Value::number(2))), "12");
  EXPECT_EQ(text(js::binary_op(BinOp::Add, Value::boolean(true), Value::number(1))), "2");
  EXPECT_EQ(js::binary_op(BinOp::Add, big(max), big(1)).bigint(), -max - 1);
  EXPECT_TRUE(js::binary_op(BinOp::Lt, Value::from_str("10"), Value::from_str("9")).as_bool());
  EXPECT_FALSE(js::binary_op(BinOp::Lt, Value::from_str("10"), Value::number(9)).as_bool());
  EXPECT_EQ(js::binary_op(BinOp::Div, big(7), big(0)).bigint(), 0);
  EXPECT_EQ(js::binary_op(BinOp::Pow, big(2), big(-1)).bigint(), 1);
  EXPECT_EQ(js::binary_op(BinOp::Pow, big(2), big(200)).bigint(), 0);
  EXPECT_EQ(js::binary_op(BinOp::Shl, big(1), big(200)).bigint(), -max - 1);
  EXPECT_TRUE(js::binary_op(BinOp::UShr, big(8), big(1)).is_number());
  EXPECT_EQ(js::binary_op(BinOp::Sub, Value::from_str("a"), Value::number(1)).bits(), Value::kCanonicalNaN);
  EXPECT_EQ(js::binary_op(BinOp::UShr, Value::number(-8), Value::number(0)).as_number(), 4294967288.0);
  Value wrapper = Value::object_from_pairs({{"__primitive__", Value::number(5)}});
  EXPECT_TRUE(js::loose_equals(wrapper, Value::number(5)));
  EXPECT_FALSE(js::loose_equals(Value::null(), Value::number(0)));
  EXPECT_FALSE(js::loose_equals(Value::new_object(), Value::new_object()));
}

// Several scripts in one realm, as a page runs them.
std::vector<std::string> run_in_one_realm(const std::vector<std::string>& scripts) {
  std::vector<std::string> out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Vm vm;
    js::install_globals(vm);
    for (const std::string& s : scripts) {
      auto program = js::parse_program(s);
      ASSERT_TRUE(program) << s;
      uint64_t start = vm.compiler.size();
      (void)vm.compiler.compile_program(*program, true, false);
      js::Completion c = js::enter_interpreter(vm, vm.compiler.code, start, {}, js::Env::new_root());
      out.push_back((c.thrown ? "thrown " : "") + c.value.to_string());
    }
  });
  return out;
}

TEST(InterpreterCore, LaterScriptsKeepGlobals) {
  std::vector<std::string> want = {"1", "1,2", "1,2", "1,2,3"};
  EXPECT_EQ(run_in_one_realm({"var q = q || []; q.push(1); q.join()", "var q = q || []; q.push(2); q.join()",
                              "var q; q.join()", "eval('var q; q.push(3)'); q.join()"}),
            want);
  // The declaration statement itself still assigns.
  std::vector<std::string> assigns = {"1", "2"};
  EXPECT_EQ(run_in_one_realm({"var v = 1; v", "var v = 2; v"}), assigns);
  // Functions of an earlier script keep their entries.
  std::vector<std::string> calls = {"undefined", "11"};
  EXPECT_EQ(run_in_one_realm({"function add(a) { return a + 1; }", "add(10)"}), calls);
}

}  // namespace
