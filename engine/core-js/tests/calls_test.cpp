// Calls and construction: the frame limit, native nesting, nested runs of
// other code vectors, this and arguments, callable objects, indirect eval,
// the failure messages and what a construction yields.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/object.h"
#include "script_outcome.h"
#include "js/vm.h"

namespace {

using js::Completion;
using js::Value;
using js_test::script_outcome;

// A native that calls script back through the hook: viaHook(fn, self, ...args).
Completion call_through_hook(const Value&, const Value* args, size_t argc) {
  js::ScriptCaller caller{*js::current_vm()};
  if (argc < 2) return caller.call(js::arg_at(args, argc, 0), nullptr, 0);
  return caller.call_with_this(args[0], args[1], args + 2, argc - 2);
}
// resolverOf(p, fulfil): the promise's resolve or reject function.
Completion resolver_of(const Value&, const Value* args, size_t argc) {
  return Completion::normal(js::make_bound_function(js::arg_at(args, argc, 0), js::arg_at(args, argc, 1).to_boolean()));
}

std::string outcome_with_hooks(const std::string& source) {
  return js_test::script_outcome_with(source, {{"viaHook", call_through_hook}, {"resolverOf", resolver_of}});
}

TEST(Calls, FrameLimit) {
  const char* f = "function f(n) { return n ? f(n - 1) : 'ok'; } ";
  EXPECT_EQ(script_outcome(std::string(f) + "f(1999)"), "ok");  // 2000 frames
  EXPECT_EQ(script_outcome(std::string(f) + "f(2000)"), "Uncaught RangeError: maximum call stack size exceeded");
  EXPECT_EQ(script_outcome(std::string(f) + "var r; try { f(5000); } catch (e) { r = e.name + ' ' + f(10); } r"),
            "RangeError ok");
  // A generator call pushes no frame, so it works at the limit.
  EXPECT_EQ(script_outcome("function* g() {} function f(n) { return n ? f(n - 1) : typeof g(); } f(1999)"), "object");
}

TEST(Calls, NativeNestingThroughCallbacks) {
  const char* g = "function g(n) { return n ? [0].map(() => g(n - 1))[0] : 'ok'; } ";
  EXPECT_EQ(script_outcome(std::string(g) + "g(512)"), "ok");
  EXPECT_EQ(script_outcome(std::string(g) + "g(513)"), "Uncaught RangeError: maximum call stack size exceeded");
  // The count is restored as the callbacks return: the same depth runs again.
  EXPECT_EQ(script_outcome(std::string(g) + "var r; try { g(600); } catch (e) { r = e.name; } r + ' ' + g(512)"),
            "RangeError ok");
}

TEST(Calls, NestedRunsOfOtherCodeVectorsAreBounded) {
  // g lives in the eval text's code vector, f in the script's: every call
  // between them starts a nested run.
  const char* pair =
      "var g = eval('(function (n) { return n ? f(n - 1) : \"bottom\"; })');"
      "function f(n) { return g(n); } ";
  EXPECT_EQ(script_outcome(std::string(pair) + "f(100)"), "bottom");
  EXPECT_EQ(script_outcome(std::string(pair) + "var r; try { f(100000); } catch (e) { r = e.name + ': ' + e.message; }"
                                           " r + ' / ' + f(100)"),
            "RangeError: maximum call stack size exceeded / bottom");
}

TEST(Calls, BoundChainsCountAgainstNativeNesting) {
  // Each call of the bound function is a nested native call of its target.
  const char* h = "var b; function t(n) { return n ? b(n - 1) : 'ok'; } b = t.bind(null); ";
  EXPECT_EQ(script_outcome(std::string(h) + "t(512)"), "ok");
  EXPECT_EQ(script_outcome(std::string(h) + "t(513)"), "Uncaught RangeError: maximum call stack size exceeded");
  EXPECT_EQ(script_outcome(std::string(h) + "var r; try { t(600); } catch (e) { r = e.name; } r + ' ' + t(512)"),
            "RangeError ok");
  // A chain of a hundred thousand binds unwinds without deep native recursion.
  EXPECT_EQ(script_outcome("var f = function (a) { return a + arguments.length; };"
                           "for (var i = 0; i < 100000; i++) f = f.bind(null); f(1)"),
            "2");
}

TEST(Calls, ScriptCallerAndResolvers) {
  EXPECT_EQ(outcome_with_hooks("viaHook(function (a, b) { return [this.k, a, b].join(); }, {k: 'self'}, 1, 2)"),
            "self,1,2");
  EXPECT_EQ(outcome_with_hooks("viaHook(function () { 'use strict'; return this; }) === undefined"), "true");
  EXPECT_EQ(outcome_with_hooks("viaHook(function () { throw new RangeError('r'); })"), "Uncaught RangeError: r");
}

TEST(Calls, ResolveAndRejectFunctionsSettleOnce) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.extra_globals = [](js::Vm& vm) {
      vm.globals.insert_or_assign(js::BindingKey("resolverOf"), Value::new_native(resolver_of));
    };
    lines = js::eval_with_console("var p = new Promise(() => {}), q = new Promise(() => {});"
                                  "p.then(v => console.log('p then', v), e => console.log('p catch', e));"
                                  "q.then(v => console.log('q then', v), e => console.log('q catch', e));"
                                  "resolverOf(p, true)(5); resolverOf(p, false)(6); resolverOf(q, false)('no');",
                                  options)
                .lines;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"p then 5", "q catch no"}));
}

// The arguments object: its own keys and attributes, its tag, holes after a
// delete, and the link between indices and parameters of a sloppy function
// with plain parameters (broken by delete, an accessor or read-only define
// and freeze); strict and rest-parameter calls get an unlinked copy.
TEST(Calls, ArgumentsObjectShapeAndParameterLink) {
  js_test::expect_outcomes({
      {"(function () { return [Object.prototype.toString.call(arguments), Array.isArray(arguments),"
       " typeof arguments.push, Object.getPrototypeOf(arguments) === Object.prototype,"
       " Object.getOwnPropertyNames(arguments).join(), Object.keys(arguments).join(),"
       " arguments[Symbol.iterator] === Array.prototype.values].join(' '); })(1, 2)",
       "[object Arguments] false undefined true 0,1,length,callee 0,1 true"},
      {"var f = function () { var d = Object.getOwnPropertyDescriptor(arguments, 'length');"
       " return [d.value, d.writable, d.enumerable, d.configurable, arguments.callee === f].join(); }; f(1)",
       "1,true,false,true,true"},
      // A delete leaves a hole; length stays; a later write is an ordinary property.
      {"(function () { delete arguments[1]; return [1 in arguments, arguments.length, JSON.stringify(arguments),"
       " Array.prototype.join.call(arguments, '-')].join(' '); })(1, 2, 3)",
       "false 3 {\"0\":1,\"2\":3} 1--3"},
      // Writes go both ways while an index is linked.
      {"(function (a, b) { arguments[0] = 9; b = 7; return [a, arguments[1], arguments.length].join(); })(1, 2)", "9,7,2"},
      {"(function (a, b) { b = 7; return arguments[1] + ':' + arguments.length; })(1)", "undefined:1"},
      {"(function (a) { delete arguments[0]; arguments[0] = 5; a = 6; return [a, arguments[0]].join(); })(1)", "6,5"},
      {"(function (a) { Object.defineProperty(arguments, '0', {value: 10, writable: false}); var r = a;"
       " a = 4; return [r, arguments[0]].join(); })(1)", "10,10"},
      {"(function (a) { Object.defineProperty(arguments, '0', {get: function () { return 'g'; }});"
       " a = 4; return [a, arguments[0]].join(); })(1)", "4,g"},
      {"(function (a) { a = 3; var d = Object.getOwnPropertyDescriptor(arguments, '0');"
       " Object.freeze(arguments); a = 8; return [d.value, arguments[0]].join(); })(1)", "3,3"},
      // Unlinked: strict code, rest parameters; a strict callee throws.
      {"(function (a) { 'use strict'; a = 2; arguments[0] = 3; var e; try { arguments.callee; } catch (x) { e = x.name; }"
       " return [a, arguments[0], e].join(); })(1)", "2,3,TypeError"},
      {"(function (a, ...r) { a = 2; return arguments[0]; })(1)", "1"},
      // Built-ins take it as an array-like.
      {"(function (a) { a = 4; return [Math.max.apply(null, arguments), [...arguments].join(), Array.from(arguments).join(),"
       " Array.prototype.slice.call(arguments, 1).join(), Reflect.apply(Math.min, null, arguments)].join(' '); })(1, 5, 3)",
       "5 4,5,3 4,5,3 5,3 3"},
      {"class A { constructor(x, y) { this.s = x + y; } } class B extends A {} new B(1, 2).s", "3"},
      // A body that only reads the count and the elements still sees every
      // parameter write, however it is made, and any other key as the object has it.
      {"var r = [];"
       "r.push((function (a) { [a] = [5]; return arguments[0]; })(1));"
       "r.push((function (a) { for (a in {x: 1}); return arguments[0]; })(1));"
       "r.push((function (a) { ({a} = {a: 3}); return arguments[0]; })(1));"
       "r.push((function (a) { a += 1; return arguments[0]; })(1));"
       "r.push((function (a) { a++; return arguments[0]; })(1));"
       "r.push((function (a) { var a = 8; return arguments[0]; })(1));"
       "r.push((function () { var k = 'callee'; return typeof arguments[k]; })());"
       "r.push((function () { 'use strict'; var k = 'callee'; try { arguments[k]; } catch (e) { return e.name; } })());"
       "r.push((function () { var k = 'toString'; return arguments[k] === Object.prototype.toString; })());"
       "r.push((function () { return arguments[0](); })(function () { return Object.prototype.toString.call(this); }));"
       "r.join(' ')",
       "5 x 3 2 2 8 function TypeError true [object Arguments]"},
  });
}

TEST(Calls, ThisAndArguments) {
  js_test::expect_outcomes({
      {"function f() { return this === globalThis; } f()", "true"},
      {"function f() { 'use strict'; return this; } typeof f()", "undefined"},
      {"function f() { return typeof this; } f.call(5)", "object"},
      {"function f() { 'use strict'; return typeof this; } f.call(5)", "number"},
      {"var o = {m() { return this === o; }}; o.m()", "true"},
      {"var o = {m() { return (() => this)(); }}; o.m() === o", "true"},
      {"function f() { return arguments.length + ':' + arguments[1]; } f(1, 2, 3)", "3:2"},
      {"function f(a, ...r) { return arguments.length + ':' + r.length; } f(1, 2, 3)", "3:2"},
      {"function f(...r) { return r.length; } f()", "0"},
      {"function f(arguments) { return arguments; } f(7)", "7"},
      {"function f() { return (() => arguments[0])(); } f('outer')", "outer"},
      {"function f() { return eval('arguments.length'); } f(1, 2)", "2"},
      {"function f() { arguments = 4; return arguments; } f(); typeof arguments", "undefined"},
      {"function f() { return function () { return typeof arguments; }(); } f()", "object"},
      // Bound functions: the bound this wins, inner bound arguments come first.
      {"function f() { return [this.n].concat([].slice.call(arguments)).join(); }"
       "var g = f.bind({n: 'in'}, 1).bind({n: 'out'}, 2); g.call({n: 'call'}, 3)",
       "in,1,2,3"},
      // The array methods' callbacks see the thisArg they were given; the
      // reading methods and iterators take any array-like.
      {"var o = {n: 2}, r = []; [1].forEach(function () { r.push(this === o) }, o);"
       "r.push([1, 2].map(function (x) { return x * this.n }, o).join('-'),"
       "[1, 2].filter(function () { return this === o }, o).length, [1].some(function () { return this === o }, o),"
       "[1].every(function () { return this === o }, o), [5].find(function () { return this === o }, o),"
       "[5].findLastIndex(function () { return this === o }, o),"
       "Array.from([1, 2], function (x) { return x * this.n }, o).join('-')); r.join()",
       "true,2-4,2,true,true,5,0,2-4"},
      {"var a = {length: 3, 0: 'x', 1: 'y', 2: 'x'}, p = Array.prototype;"
       "[p.slice.call(a, 1).join(), p.indexOf.call(a, 'x', 1), p.lastIndexOf.call(a, 'y'), p.includes.call(a, 'y'),"
       " p.at.call(a, -1), [...p.keys.call(a)].join(), [...p.entries.call(a)][1].join()].join(' ')",
       "y,x 2 1 true x 0,1,2 1,y"},
  });
}

TEST(Calls, FailureMessages) {
  js_test::expect_outcomes({
      {"var f; f()", "Uncaught TypeError: f is not a function (undefined)"},
      {"var f; f(...[1])", "Uncaught TypeError: undefined is not a function"},
      {"var o = {}; o.a.b()", "Uncaught TypeError: Cannot read properties of undefined (reading 'b')"},
      {"var o = {a: {}}; o.a.b()", "Uncaught TypeError: o.a.b is not a function (undefined)"},
      {"var o = {}; o[0]()", "Uncaught TypeError: o[0] is not a function (undefined)"},
      {"var n = 1; new n()", "Uncaught TypeError: n is not a constructor"},
      {"var t = true; new t(1)", "Uncaught TypeError: t is not a constructor"},
      {"new undefined(...[])", "Uncaught TypeError: undefined is not a constructor"},
      {"var b = Math.max.bind(null); new b()", "Uncaught TypeError: b is not a constructor"},
      {"var m = [].map; new m()", "Uncaught TypeError: m is not a constructor"},
      {"var o = {}; new o.x()", "Uncaught TypeError: o.x is not a constructor"},
  });
}

TEST(Calls, DirectEvalInStrictCodeMayNotDeleteABareName) {
  js_test::expect_outcomes({
      {"function f() { 'use strict'; try { eval('delete x'); return 'ran'; } catch (e) { return e.name + ': ' +"
       " e.message; } } f()",
       "SyntaxError: Delete of an unqualified identifier in strict mode."},
      {"function f() { 'use strict'; var o = {x: 1}; return eval('delete o.x') + ':' + ('x' in o); } f()",
       "true:false"},
      {"function f() { var x = 1; return eval('delete x') + ':' + typeof x; } f()", "false:number"},
      {"'use strict'; try { (0, eval)('delete x') } catch (e) { e.name }", "true"},
  });
}

// Eval code's function declarations are bound before its body runs, where
// the body itself reads them: the caller's var scope for sloppy code (the
// global one for an indirect eval), the eval's own for strict code.
TEST(Calls, EvalCodeReadsItsOwnFunctionDeclarations) {
  js_test::expect_outcomes({
      {"eval('function G() { return 3; } G()')", "3"},
      {"function outer() { var r = eval('function H() { return 4; } H()'); return [r, typeof H].join(); }"
       " outer() + ',' + typeof H",
       "4,function,undefined"},
      {"(0, eval)('function K() { return 5; } K()') + typeof K", "5function"},
      {"(function() { 'use strict'; var r = eval('function S() { return 6; } S()'); return r + typeof S; })()",
       "6undefined"},
      {"eval('function* Gen() { yield 7; } Gen().next().value')", "7"},
      {"eval('typeof Late; function Late() {}')", "function"},
  });
}

TEST(Calls, ConstructionResults) {
  js_test::expect_outcomes({
      {"function F() { this.a = 1; return {b: 2}; } var o = new F(); [o.a, o.b].join()", ",2"},
      {"function F() { this.a = 1; return 5; } new F().a", "1"},
      {"function F() { this.a = 1; return [9]; } var o = new F(); [o.a, Array.isArray(o)].join()", ",true"},
      {"function F() { this.a = 1; return function () {}; } typeof new F()", "function"},
      {"function F() { return new.target === F; } new F() instanceof F", "true"},
      {"var e = new TypeError('bad'); [e.name, e.message, e.stack.split('\\n')[0]].join('|')",
       "TypeError|bad|TypeError: bad"},
      {"var e = RangeError('r'); [e instanceof RangeError, e.message].join()", "true,r"},
  });
}

TEST(Calls, CallableObjectsAndIndirectEval) {
  js_test::expect_outcomes({
      {"[0, 1, '', 2, null].filter(Boolean).join()", "1,2"},
      {"[1, 2].map(String).join('|')", "1|2"},
      // String of a number writes the number's own text.
      {"[String(-0), String(0.1), String(NaN), String(-Infinity), String(2 ** 53), String(-7.5)].join('|')"
       " + String(12).length",
       "0|0.1|NaN|-Infinity|9007199254740992|-7.52"},
      // One pass over a callable object's slots keeps their order of
      // precedence: a bound String, String of an object through its own
      // methods, of a symbol, an error class and Function called plainly.
      {"var s = String.bind(null, 4); [s(), s.call(1, 2), String({toString() { return 'o'; }}),"
       " String(Symbol('y')), String(), TypeError('t').message, typeof Function('return 1')].join()",
       "4,4,o,Symbol(y),,t,function"},
      {"['1', '2'].map(Number).reduce((a, b) => a + b)", "3"},
      {"var log = []; Promise.resolve('7').then(Number).then(v => log.push(typeof v)); log.length", "0"},
      {"Function('a', 'b', 'return a + b')(2, 3)", "5"},
      // Each argument goes through ToString, in order, which may run script or throw.
      {"var log = []; var f = new Function({toString() { log.push('p'); return 'a'; }},"
       " {toString() { log.push('b'); return 'return a * 2'; }}); f(21) + log.join()",
       "42p,b"},
      {"try { Function({toString() { throw new RangeError('x'); }}, '') } catch (e) { e.name }", "RangeError"},
      {"var x = 'global'; function f() { var x = 'local'; return eval.call(null, 'x'); } f()", "global"},
      {"var x = 'global'; function f() { var x = 'local'; return ['x'].map(eval)[0]; } f()", "global"},
      {"eval.call(null, 42)", "42"},
      {"function f() { var q = 1; return [eval.call(null, 'typeof q'), eval('typeof q')].join(); } f()",
       "undefined,number"},
  });
}

Completion answer_one(const Value&, const Value*, size_t) { return Completion::normal(Value::number(1)); }
Completion answer_two(const Value&, const Value*, size_t) { return Completion::normal(Value::number(2)); }
Completion answer_three(const Value&, const Value*, size_t) { return Completion::normal(Value::number(3)); }

// Where a callable object's slots sit is remembered from one call to the
// next: a slot given another value, a slot added that outranks the others and
// objects made where freed ones were each call what their lists hold now.
TEST(Calls, CallableObjectsFollowChangesToTheirSlots) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::Vm vm;
    js::install_globals(vm);
    auto call = [&](const Value& callee) {
      std::optional<Completion> c = js::call_callable_object(vm, callee, nullptr, 0);
      return c ? c->value.to_string() : std::string("not callable");
    };
    Value f = Value::object_from_pairs({{"a", Value::number(0)}, {"__call__", Value::new_native(answer_one)}});
    EXPECT_EQ(call(f), "1");
    EXPECT_EQ(call(f), "1");
    js::set_property(f, "__call__", Value::new_native(answer_two));
    EXPECT_EQ(call(f), "2");
    // A bound target outranks the call slot once it is there.
    Value target = Value::object_from_pairs({{"__call__", Value::new_native(answer_three)}});
    js::set_property(f, "__bound_target__", target);
    EXPECT_EQ(call(f), "3");
    f = Value();
    // Objects of other shapes, made after the first went, one after another
    // and called in turn past the number of objects remembered.
    std::vector<Value> others;
    for (int i = 0; i < 6; ++i) {
      if (i % 2) others.push_back(Value::object_from_pairs({{"__construct__", Value::new_native(answer_two)}}));
      else others.push_back(Value::object_from_pairs({{"b", Value::number(i)}, {"c", Value::number(i)},
                                                      {"__call__", Value::new_native(answer_one)}}));
    }
    for (int round = 0; round < 2; ++round)
      for (size_t i = 0; i < others.size(); ++i) EXPECT_EQ(call(others[i]), i % 2 ? "2" : "1") << i;
    EXPECT_EQ(call(Value::object_from_pairs({{"a", Value::number(0)}})), "not callable");
  });
}

}  // namespace
