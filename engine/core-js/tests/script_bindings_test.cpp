// Bindings as scripts see them: the temporal dead zone of let, const and class
// names, assignments to a const, and the bindings each loop pass makes. The
// expected values are node's (20) answers to the same scripts, each run as a
// classic script (in a fresh node process, vm.runInThisContext).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace {

// Reads, writes and typeof of a let, const or class name before its declaration
// ran throw a ReferenceError: in its own scope, from a closure called early, in
// switch clauses, in a loop body entered again, in a for head, a try or catch
// block, a generator resumed late and direct eval; a read once the declaration
// ran sees the value.
TEST(ScriptBindings, TemporalDeadZone) {
  js_test::expect_outcomes({
      {R"js((() => { try { x; let x = 1; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { x = 2; let x = 1; return x; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { typeof x; let x; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { const r = [typeof undeclaredName]; { r.push(typeof y); let y; } return r.join(); } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { function g() { return y; } const r = g(); let y = 1; return r; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { function g() { return y; } let y = 1; return g(); })())js",
       R"js(1)js"},
      {R"js((() => { try { let a = a; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { const {p = q, q} = {}; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { switch (1) { case 0: let a = 1; case 1: return a; } } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { switch (2) { case 1: let s = 1; break; case 2: s = 5; return s; } } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { switch (1) { case 1: let s = 1; return s; } })())js",
       R"js(1)js"},
      {R"js((() => { try { const r = []; for (let j = 0; j < 2; j++) { if (j) r.push(k); let k = j; } return r.join(); } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { const fs = []; for (let i = 0; i < 2; i++) { fs.push(() => v); let v = i * 10; } return fs.map(f => f()).join(); } catch (e) { return e.name; } })())js",
       R"js(0,10)js"},
      {R"js((() => { try { for (let i = i; ;) {} } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { try { k2; let k2 = 1; } finally {} return 'no'; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { try { throw 1; } catch (e) { k3; let k3 = e; } } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { return h(); function h() { return 'hoisted'; } } catch (e) { return e.name; } })())js",
       R"js(hoisted)js"},
      {R"js((() => { try { let a = 1; { a; let a = 2; } } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { eval('x'); let x = 1; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { let x = 1; return eval('x'); })())js",
       R"js(1)js"},
      {R"js((() => { try { function* g() { yield 1; yield z; } const it = g(); it.next(); const r = it.next(); let z = 5; return r.value; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { function* g() { yield 1; yield z; } let z = 5; const it = g(); it.next(); return it.next().value; })())js",
       R"js(5)js"},
      {R"js((() => { try { function g() { return typeof later; } g(); let later; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { let {a, b = a} = {a: 1}; return a + b; })())js",
       R"js(2)js"},
  });
}

// An assignment to a const throws a TypeError, in sloppy and strict code, from
// the same function or a closure or a function declared before the const, by
// every form of assignment; one to a const still uninitialized throws the
// ReferenceError first; a const read stays as it was.
TEST(ScriptBindings, ConstAssignment) {
  js_test::expect_outcomes({
      {R"js((() => { try { const c = 1; c = 2; return c; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { 'use strict'; const c = 1; c = 2; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { const c = 1; try { (() => { c = 2; })(); } catch (e) { return e.name + c; } })())js",
       R"js(TypeError1)js"},
      {R"js((() => { function g() { c = 5; } const c = 1; try { g(); } catch (e) { return e.name + c; } })())js",
       R"js(TypeError1)js"},
      {R"js((() => { try { const c = 1; c++; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { const c = 1; c += 1; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { const c = 0; c ||= 1; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { const c = 1; c ||= 2; return c; })())js",
       R"js(1)js"},
      {R"js((() => { try { const c = 1; [c] = [2]; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { const c = 1; for (c of [1]) {} } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { for (const i = 0; i < 1; i++) {} } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { c9 = 1; const c9 = 2; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { function g() { c8 = 1; } g(); const c8 = 2; } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { const c = 1; function g() { let c = 2; c = 3; return c; } return g() + c; })())js",
       R"js(4)js"},
      {R"js((() => { const c = 1; function g() { var c; c = 3; return c; } return g() + c; })())js",
       R"js(4)js"},
      {R"js((() => { const c = 1; function g(c) { c = 4; return c; } return g() + c; })())js",
       R"js(5)js"},
      {R"js((() => { const c = 1; function g() { eval('var c'); c = 6; return c; } return g() + c; })())js",
       R"js(7)js"},
      {R"js((() => { const c = 1; const o = {c: 0}; with (o) { c = 7; } return o.c + c; })())js",
       R"js(8)js"},
  });
}

// Each pass of a for loop with a let head, and each for-in and for-of pass,
// binds its own copy: a closure keeps its pass's value.
TEST(ScriptBindings, PerIterationBindings) {
  js_test::expect_outcomes({
      {R"js((() => { const fs = []; for (let i = 0; i < 3; i++) fs.push(() => i); return fs.map(f => f()).join(); })())js",
       R"js(0,1,2)js"},
      {R"js((() => { const fs = []; for (const i of [1, 2, 3]) fs.push(() => i); return fs.map(f => f()).join(); })())js",
       R"js(1,2,3)js"},
      {R"js((() => { const fs = []; for (let k in {a: 1, b: 2}) fs.push(() => k); return fs.map(f => f()).join(); })())js",
       R"js(a,b)js"},
      {R"js((() => { let s = 0; for (let i = 0; i < 100; i++) { const d = i * 2; s += d; } return s; })())js",
       R"js(9900)js"},
      {R"js((() => { const fs = []; for (let i = 0, f = () => i; i < 2; i++) fs.push(f); return fs.map(f => f()).join(); })())js",
       R"js(0,0)js"},
      {R"js((() => { try { } finally { let fl = 1; var seen = fl; } return typeof fl + seen; })())js",
       R"js(undefined1)js"},
      {R"js((() => { let n = 0; function inc() { n++; } inc(); inc(); return n; })())js",
       R"js(2)js"},
      {R"js((() => { const fib = n => n < 2 ? n : fib(n - 1) + fib(n - 2); return fib(15); })())js",
       R"js(610)js"},
  });
}

// A derived constructor binds `this` from its super call: an object its parent
// returns becomes `this` (fields and all), `this` read before the call throws a
// ReferenceError (from an arrow too), a second call throws once its parent ran,
// and what it returns is checked.
TEST(ScriptBindings, DerivedConstructors) {
  js_test::expect_outcomes({
      {R"js((() => { const o = {}; class A { constructor() { return o; } } class B extends A { f = 3; constructor() { super(); this.y = 2; } } const b = new B(); return (b === o) + ',' + o.f + ',' + o.y; })())js",
       R"js(true,3,2)js"},
      {R"js((() => { const o = {}; class A { constructor() { return o; } } class B extends A {} class C extends B { constructor() { super(); this.c = 1; } } return (new C() === o) + ',' + o.c; })())js",
       R"js(true,1)js"},
      {R"js((() => { const o = {k: 1}; function A() { return o; } class B extends A {} return new B() === o; })())js",
       R"js(true)js"},
      {R"js((() => { function A() { this.p = 1; return 5; } class B extends A {} const b = new B(); return (b instanceof B) + ',' + b.p; })())js",
       R"js(true,1)js"},
      {R"js((() => { class A {} let r; class B extends A { constructor() { r = super(); } } const b = new B(); return r === b; })())js",
       R"js(true)js"},
      {R"js((() => { class A { constructor(x) { this.x = x; } } class B extends A { constructor(x) { return super(x); } } return new B(7).x; })())js",
       R"js(7)js"},
      {R"js((() => { try { class A {} class B extends A { constructor() { this.x = 1; super(); } } new B(); } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { class A {} class B extends A { constructor() { const f = () => this; f(); super(); } } new B(); } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { class A {} class B extends A { constructor() { const f = () => this; super(); this.ok = f() === this; } } return new B().ok; })())js",
       R"js(true)js"},
      {R"js((() => { class A { constructor() { this.q = 9; } } class B extends A { constructor() { const f = () => super(); f(); } } return new B().q; })())js",
       R"js(9)js"},
      {R"js((() => { try { class A {} class B extends A { constructor() { super(); super(); } } new B(); } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { class A {} class B extends A { constructor() { super(); return 1; } } new B(); } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((() => { try { class A {} class B extends A { constructor() {} } new B(); } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { class A {} class B extends A { constructor() { return {z: 1}; } } return new B().z; })())js",
       R"js(1)js"},
      {R"js((() => { class A {} class B extends A { constructor() { super(); return; } } return new B() instanceof B; })())js",
       R"js(true)js"},
      {R"js((() => { class M extends Array {} const m = new M(1, 2, 3); return m.length + ',' + (m instanceof M) + ',' + Array.isArray(m); })())js",
       R"js(3,true,true)js"},
      {R"js((() => { class E extends Error { constructor(m) { super(m); this.name = 'E'; } } const e = new E('x'); return e.message + (e instanceof E) + (e instanceof Error) + e.name; })())js",
       R"js(xtruetrueE)js"},
      {R"js((() => { class P extends Promise {} const p = new P(r => r(1)); return (p instanceof P) + typeof p.then; })())js",
       R"js(truefunction)js"},
  });
}

// At the top level of a script, var and function declarations are enumerable
// properties of the global object that delete refuses, an assignment to an
// unbound name makes one delete takes away, a let or const makes none, and
// undefined, NaN and Infinity stay as they are.
TEST(ScriptBindings, GlobalBindings) {
  js_test::expect_outcomes({
      {R"js(var V = 3; function F() {} JSON.stringify([Object.getOwnPropertyDescriptor(globalThis, 'V'), Object.getOwnPropertyDescriptor(globalThis, 'F').configurable, Object.getOwnPropertyDescriptor(globalThis, 'F').enumerable]))js",
       R"js([{"value":3,"writable":true,"enumerable":true,"configurable":false},false,true])js"},
      {R"js(let L = 1; const K = 2; [typeof globalThis.L, 'K' in globalThis, Object.getOwnPropertyDescriptor(globalThis, 'L'), L + K].join())js",
       R"js(undefined,false,,3)js"},
      {R"js(var V = 3; function F() {} [delete globalThis.V, delete globalThis.F, typeof V, typeof F].join())js",
       R"js(false,false,number,function)js"},
      {R"js(IG = 1; const d = JSON.stringify(Object.getOwnPropertyDescriptor(globalThis, 'IG')); [d, delete globalThis.IG, typeof IG].join())js",
       R"js({"value":1,"writable":true,"enumerable":true,"configurable":true},true,undefined)js"},
      {R"js(IG3 = 1; [eval('delete IG3'), typeof IG3].join())js",
       R"js(true,undefined)js"},
      {R"js(var A1 = 1; let B1 = 2; A2 = 3; function A3() {} Object.keys(globalThis).filter(k => /^[AB][0-9]$/.test(k)).sort().join())js",
       R"js(A1,A2,A3)js"},
      {R"js(var A1 = 1; let B1 = 2; const seen = []; for (const k in globalThis) if (/^[AB][0-9]$/.test(k)) seen.push(k); seen.join())js",
       R"js(A1)js"},
      {R"js(var A1 = 1; let B1 = 2; A2 = 3; Object.getOwnPropertyNames(globalThis).filter(k => /^[AB][0-9]$/.test(k)).sort().join())js",
       R"js(A1,A2)js"},
      {R"js(var A1 = 1; let B1 = 2; Reflect.ownKeys(globalThis).filter(k => typeof k === 'string' && /^[AB][0-9]$/.test(k)).join())js",
       R"js(A1)js"},
      {R"js(NaN = 1; undefined = 2; Infinity = 3; [NaN, undefined, Infinity].join())js",
       R"js(NaN,,Infinity)js"},
      {R"js((function () { 'use strict'; try { undefined = 1; } catch (e) { return e.name; } })())js",
       R"js(TypeError)js"},
      {R"js((function () { undefined = 1; return typeof undefined; })())js",
       R"js(undefined)js"},
  });
}

// In sloppy code a plain function declared in a block or case clause also sets
// the function's (or script's) var of its name when its declaration is reached,
// unless a let, const or parameter of the name stands between; strict code,
// async functions and generators keep it to the block; a var statement in a
// catch clause assigns the catch parameter.
TEST(ScriptBindings, BlockFunctionsInSloppyCode) {
  js_test::expect_outcomes({
      {R"js((function () { { function bf() { return 1; } } return typeof bf; })())js",
       R"js(function)js"},
      {R"js((function () { const r = typeof bf; { function bf() { return 1; } } return r; })())js",
       R"js(undefined)js"},
      {R"js((function () { if (true) { function g() { return 'g'; } } return g(); })())js",
       R"js(g)js"},
      {R"js((function () { if (false) { function g() { return 'g'; } } return typeof g; })())js",
       R"js(undefined)js"},
      {R"js((function () { let q = 1; { function q() {} } return typeof q; })())js",
       R"js(number)js"},
      {R"js((function (p) { { function p() {} } return typeof p; })())js",
       R"js(undefined)js"},
      {R"js((function () { { let z = 1; { function z() {} } } return typeof z; })())js",
       R"js(undefined)js"},
      {R"js((function () { 'use strict'; { function sf() {} } return typeof sf; })())js",
       R"js(undefined)js"},
      {R"js((function () { { function h() { return 1; } } { function h() { return 2; } } return h(); })())js",
       R"js(2)js"},
      {R"js((function () { switch (1) { case 1: function sw() { return 's'; } } return typeof sw; })())js",
       R"js(function)js"},
      {R"js((function () { { async function af() {} } { function* gf() {} } return typeof af + typeof gf; })())js",
       R"js(undefinedundefined)js"},
      {R"js((function () { const fs = []; for (let i = 0; i < 2; i++) { function lf() { return i; } fs.push(lf); } return fs.map(f => f()).join() + typeof lf; })())js",
       R"js(0,1function)js"},
      {R"js({ function topf() { return 'top'; } } typeof topf + ' ' + ('topf' in globalThis))js",
       R"js(function true)js"},
      {R"js((function () { try { throw 1; } catch (e) { var e = 2; } return typeof e; })())js",
       R"js(undefined)js"},
      {R"js((function () { var r; try { throw 1; } catch (e) { var e = 2; r = e; } return r; })())js",
       R"js(2)js"},
      {R"js(function q() {} var w; ['q' in globalThis, 'w' in globalThis, 'Math' in globalThis].join())js",
       R"js(true,true,true)js"},
  });
}

// A class declaration binds its name as a let does: uninitialized before the
// declaration (from a closure too), scoped to its block, assignable, and no
// property of the global object.
TEST(ScriptBindings, ClassDeclarations) {
  js_test::expect_outcomes({
      {R"js((() => { try { new K(); class K {} } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { typeof K; class K {} } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { try { function g() { return K; } g(); class K {} } catch (e) { return e.name; } })())js",
       R"js(ReferenceError)js"},
      {R"js((() => { class K { m() { return 1; } } return new K().m(); })())js",
       R"js(1)js"},
      {R"js((() => { { class K {} } return typeof K; })())js",
       R"js(undefined)js"},
      {R"js((() => { class K {} K = 5; return K; })())js",
       R"js(5)js"},
      {R"js((() => { class K { static s = K.name; } return K.s; })())js",
       R"js(K)js"},
      {R"js((() => { const r = []; for (let i = 0; i < 2; i++) { class K { v() { return i; } } r.push(new K().v()); } return r.join(); })())js",
       R"js(0,1)js"},
      {R"js(class Q {} [globalThis.Q === undefined, 'Q' in globalThis, typeof Q].join())js",
       R"js(true,false,function)js"},
  });
}

// The scripts of a page are global code of one realm: a let or const that
// names what an earlier script declared (or a var or function naming an
// earlier let or const) is a SyntaxError before the script runs; a later
// script sees an earlier one's let in its temporal dead zone and its const
// refusing assignments. The expected text is what Debian's chromium wrote
// into the page (--dump-dom) for the same scripts.
TEST(ScriptBindings, PageScriptsShareTheGlobalScope) {
  const std::vector<std::string> texts = {
      R"js(// Each script of the page is global code of one realm: a let or const that
// names what an earlier script declared (or a var or function naming an
// earlier let) is refused before the script runs; what was declared stays.
function out(t) { document.getElementById('out').textContent += t + '\n'; }
window.onerror = function (msg, src, line, col, err) { out('error ' + (err && err.name)); return true; };
let a = 1; const b = 2; var v = 3; function f() {})js",
      R"js(out('second runs'); let a = 10;)js",
      R"js(out('third runs'); var b = 20;)js",
      R"js(out('fourth runs'); let v = 30;)js",
      R"js(out('fifth runs'); let f = 40;)js",
      R"js(out('sixth ' + a + ' ' + b + ' ' + v + ' ' + typeof f + ' ' + ('a' in window) + ' ' + window.b + ' ' + ('v' in window));)js",
      R"js(let undefined = 1; out('seventh runs');)js",
      R"js(out('eighth'); let d = 1; const e2 = d + 1;)js",
      R"js(out('ninth ' + d + e2); { let d = 5; out('block ' + d); })js",
      R"js(out('tenth ' + (function () { try { return late; } catch (e) { return e.name; } })()); let late = 1;)js",
      R"js(out('eleventh ' + late + ' ' + (function () { try { e2 = 3; } catch (e) { return e.name; } })());)js",
      "console.log(document.getElementById('out').textContent)",
  };
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<pre id=out></pre>"));
    std::vector<js::PageScript> scripts;
    for (const std::string& t : texts) scripts.push_back({std::nullopt, t});
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    vm.reset();
  });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"txt(error SyntaxError
error SyntaxError
error SyntaxError
error SyntaxError
sixth 1 2 3 function false undefined true
error SyntaxError
eighth
ninth 12
block 5
tenth ReferenceError
eleventh 1 TypeError
)txt");
}

}  // namespace
