// The conversions that run script (ToPrimitive with its hints, ToString),
// the operators built on them, eval text, the global-object name fallback,
// the event-listener call and the coercion of text-valued DOM properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace {

using js::Completion;
using js::Value;

// toPrim(v, hint) and toStr(v): the conversions themselves.
Completion native_to_prim(const Value&, const Value* args, size_t argc) {
  return js::to_primitive(*js::current_vm(), js::arg_at(args, argc, 0), js::arg_at(args, argc, 1).to_string());
}
Completion native_to_str(const Value&, const Value* args, size_t argc) {
  return js::coerce_to_string(*js::current_vm(), js::arg_at(args, argc, 0));
}
// makeProxy(target, handler): a proxy object as the engine stores one.
Completion native_make_proxy(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::object_from_pairs(
      {{"__proxy_target__", js::arg_at(args, argc, 0)}, {"__proxy_handler__", js::arg_at(args, argc, 1)}}));
}
// reflect(name, value): what a store into that DOM property keeps.
Completion native_reflect(const Value&, const Value* args, size_t argc) {
  return Completion::normal(
      js::coerce_reflected_property(*js::current_vm(), js::arg_at(args, argc, 0).to_string(), js::arg_at(args, argc, 1)));
}
// listen(listener, self, event): one listener's call.
Completion native_listen(const Value&, const Value* args, size_t argc) {
  return js::call_event_listener(*js::current_vm(), js::arg_at(args, argc, 0), js::arg_at(args, argc, 1),
                                 js::arg_at(args, argc, 2));
}
// fire(listeners, self, event): every listener; answers how many returned normally.
Completion native_fire(const Value&, const Value* args, size_t argc) {
  std::vector<Value> listeners;
  if (js::arg_at(args, argc, 0).is_array()) listeners = args[0].array_data()->items;
  size_t n = js::call_event_listeners(*js::current_vm(), listeners, js::arg_at(args, argc, 1), js::arg_at(args, argc, 2));
  return Completion::normal(Value::number(static_cast<double>(n)));
}

std::string outcome(const std::string& source) {
  return js_test::script_outcome_with(source, {{"toPrim", native_to_prim},
                                               {"toStr", native_to_str},
                                               {"makeProxy", native_make_proxy},
                                               {"reflect", native_reflect},
                                               {"listen", native_listen},
                                               {"fire", native_fire}});
}

void expect_table(const std::vector<js_test::ScriptCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome(c.source), c.want) << c.source;
}

// `hints(o)`: the conversion of o under each hint, with the methods it ran.
constexpr const char* kHints =
    "var log = []; function hints(o) { return ['default', 'number', 'string'].map(function (h) {"
    " log = []; var r; try { r = String(toPrim(o, h)); } catch (e) { r = e.name + ': ' + e.message; }"
    " return r + (log.length ? '(' + log.join('') + ')' : ''); }).join(' | '); } ";

TEST(Conversions, ToPrimitiveOrder) {
  std::vector<js_test::ScriptCase> cases = {
      // Ordinary conversion: valueOf first unless the hint is "string".
      {"hints({valueOf() { log.push('v'); return 1; }, toString() { log.push('t'); return 's'; }})",
       "1(v) | 1(v) | s(t)"},
      // A method answering an object is passed over for the other one.
      {"hints({valueOf() { log.push('v'); return {}; }, toString() { log.push('t'); return 's'; }})",
       "s(vt) | s(vt) | s(t)"},
      {"hints({valueOf() { log.push('v'); return 2; }, toString() { log.push('t'); return []; }})",
       "2(v) | 2(v) | 2(tv)"},
      {"hints({valueOf() { return {}; }, toString() { return {}; }})",
       "TypeError: Cannot convert object to primitive value | TypeError: Cannot convert object to primitive value | "
       "TypeError: Cannot convert object to primitive value"},
      // An own toString that is not callable gives no display-text fallback.
      {"hints({valueOf() { return {}; }, toString: 3})",
       "TypeError: Cannot convert object to primitive value | TypeError: Cannot convert object to primitive value | "
       "TypeError: Cannot convert object to primitive value"},
      // Neither method anywhere: the display text, with every hint.
      {"hints({})", "[object Object] | [object Object] | [object Object]"},
      // @@toPrimitive comes first and is given the hint.
      {"hints({[Symbol.toPrimitive](h) { log.push('p'); return h; }, valueOf() { log.push('v'); return 1; }})",
       "default(p) | number(p) | string(p)"},
      {"hints({[Symbol.toPrimitive]() { return {}; }, valueOf() { return 1; }})",
       "TypeError: Cannot convert object to primitive value | TypeError: Cannot convert object to primitive value | "
       "TypeError: Cannot convert object to primitive value"},
      {"hints({[Symbol.toPrimitive]: 5, valueOf() { return 1; }})",
       "TypeError: Symbol.toPrimitive is not a function | TypeError: Symbol.toPrimitive is not a function | "
       "TypeError: Symbol.toPrimitive is not a function"},
      {"hints({[Symbol.toPrimitive]: null, valueOf() { return 1; }})", "1 | 1 | [object Object]"},
      {"hints({[Symbol.toPrimitive]: undefined, toString() { return 't'; }})", "t | t | t"},
      // A thrown value comes back unchanged and stops the conversion.
      {"hints({valueOf() { log.push('v'); throw new RangeError('mine'); }, toString() { log.push('t'); return 's'; }})",
       "RangeError: mine(v) | RangeError: mine(v) | s(t)"},
      // An accessor for @@toPrimitive: its getter's callable result is used,
      // any other result lets the ordinary conversion go on.
      {"var o = {valueOf() { return 1; }}; Object.defineProperty(o, Symbol.toPrimitive, {get() { log.push('g');"
       " return function (h) { return 'got ' + h; }; }}); hints(o)",
       "got default(g) | got number(g) | got string(g)"},
      {"var o = {valueOf() { return 1; }}; Object.defineProperty(o, Symbol.toPrimitive, {get() { log.push('g');"
       " return 7; }}); hints(o)",
       "1(g) | 1(g) | [object Object](g)"},
      // Wrappers answer with their primitive, unless a method of the hint's
      // order is their own: it runs as on any object (the string hint still
      // finds the prototype's toString first).
      {"var w = Object(5); w.valueOf = function () { log.push('v'); return 9; }; hints(w)", "9(v) | 9(v) | 5"},
      {"var u = Object(5); u.toString = function () { log.push('t'); return 't'; }; hints(u)", "5 | 5 | t(t)"},
      {"var n = new Number(1); n.valueOf = 1; n.toString = function () { return 'x'; }; hints(n)", "x | x | x"},
      {"hints(Object('txt'))", "txt | txt | txt"},
      // Methods found along the prototype chain, class instances included.
      {"class A { valueOf() { log.push('v'); return 7; } } hints(new A())", "7(v) | 7(v) | [object Object]"},
      {"hints(Object.create({toString() { log.push('t'); return 'inherited'; }}))",
       "inherited(t) | inherited(t) | inherited(t)"},
      // @@toPrimitive is read along the prototype chain (ECMA-262 §7.1.1).
      {"hints(Object.create({[Symbol.toPrimitive]() { return 'p'; }}))", "p | p | p"},
      // A built-in of intrinsic kind is not a conversion method.
      {"hints({valueOf: [].map, toString() { return 's'; }})", "s | s | s"},
      // Functions: own methods only, else their source text.
      {"function f() {} f.valueOf = function () { return 5; }; hints(f)", "5 | 5 | 5"},
      {"function g() { return 1; } g.__proto__ = {valueOf() { return 2; }}; var t = String(g);"
       " hints(g) === [t, t, t].join(' | ')",
       "true"},
      // Primitives pass through.
      {"hints(3) + ' / ' + hints('s') + ' / ' + hints(null)", "3 | 3 | 3 / s | s | s / null | null | null"},
  };
  for (auto& c : cases) {
    std::string source = std::string(kHints) + c.source;
    EXPECT_EQ(outcome(source), c.want) << c.source;
  }
}

TEST(Conversions, ProxyReadsThroughItsGetTrap) {
  expect_table({
      // The trap sees (target, key, receiver) with the symbol key first,
      // then the method names in hint order.
      {"var t = {}; var seen = []; var p = makeProxy(t, {get(target, key, receiver) {"
       " seen.push((target === t) + ',' + (receiver === p) + ',' + (key === Symbol.toPrimitive ? '@@' : key));"
       " return undefined; }}); toPrim(p, 'number'); seen.join(' ')",
       "true,true,@@ true,true,valueOf true,true,toString"},
      {"var p = makeProxy({}, {get(t, k) { if (k === Symbol.toPrimitive) return function (h) { return 'hint ' + h; }; }});"
       " toPrim(p, 'string') + ' ' + toStr(p)",
       "hint string hint string"},
      // Objects everywhere: the target's display text, and no TypeError.
      {"var p = makeProxy({toString() { return 'unused'; }}, {get() { return function () { return {}; }; }});"
       " toPrim(p, 'default')",
       "[object Object]"},
      // No trap: the target's own and inherited properties.
      {"var p = makeProxy({valueOf() { return 41; }}, {}); toPrim(p, 'default') + 1", "42"},
      {"var p = makeProxy({}, {get() { throw new Error('trap'); }}); try { toPrim(p, 'default'); } catch (e) { e.message }",
       "trap"},
  });
}

TEST(Conversions, ToStringOfObjects) {
  expect_table({
      {"String({valueOf() { return 1; }, toString() { return 't'; }})", "t"},
      {"toStr({valueOf() { return 1; }})", "[object Object]"},
      // ECMA-262 §7.1.1.1: a toString giving an object, or one that is not
      // callable, passes to valueOf; Object.prototype.valueOf gives the object.
      {"toStr({toString() { return {}; }})", "Uncaught TypeError: Cannot convert object to primitive value"},
      {"toStr({toString() { return {}; }, valueOf() { return 'v'; }})", "v"},
      {"`${{toString: undefined, valueOf() { return 'u'; }}}` + String({toString: null, valueOf() { return 2; }})", "u2"},
      {"try { toStr({toString() { throw 'thrown'; }}); } catch (e) { 'caught ' + e }", "caught thrown"},
      // ToString finds an inherited @@toPrimitive and hands it "string".
      {"toStr(Object.create({[Symbol.toPrimitive](h) { return 'via ' + h; }}))", "via string"},
      {"function h() {} toStr(Object(12)) + (toStr(h) === String(h))", "12true"},
      {"class A { [Symbol.toPrimitive](h) { return h; } } `${new A()}`", "string"},
      {"`${{toString() { return 'a'; }, valueOf() { return 'b'; }}}|${1}|${null}`", "a|1|null"},
      {"try { `${Symbol('s')}`; } catch (e) { e.name }", "TypeError"},
      // A chain that ends in null holds neither method: a TypeError, as in
      // node; one link of it may still bring its own.
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } };"
       " var n = Object.create(null), m = Object.create(n);"
       " var k = Object.create(Object.create(null, { toString: { value: () => 'own' } }));"
       " [t(() => n + ''), t(() => +m), t(() => String(k)), t(() => [].flat(n)), t(() => `${{}}`),"
       " t(() => String(Object.create({})))].join()",
       "TypeError,TypeError,own,TypeError,[object Object],[object Object]"},
  });
}

TEST(Conversions, OperatorsRunConversionMethods) {
  expect_table({
      {"+{valueOf() { return 4; }}", "4"},
      {"var o = {valueOf() { return 2; }}; [o * 3, o - 1, o < 3, o == 2, -o, ~o, o + 'x', 1 + o].join()",
       "6,1,true,true,-2,-3,2x,3"},
      {"var o = {valueOf() { return 2; }}; o++; typeof o + o", "number3"},
      {"var s = ''; var o = {valueOf() { return 'v'; }}; for (var i = 0; i < 3; i++) s += o; s", "vvv"},
      // Left operand first, then the right one.
      {"var order = ''; var a = {valueOf() { order += 'a'; return 1; }}, b = {valueOf() { order += 'b'; return 2; }};"
       " a + b; b < a; order",
       "abba"},
      {"try { ({valueOf() { throw new TypeError('no'); }}) * 2; } catch (e) { e.message }", "no"},
      {"class B { valueOf() { return 10; } } class C extends B {} new C() / 2", "5"},
      {"var d = {[Symbol.toPrimitive](h) { return h === 'number' ? 1 : 'd'; }}; [d + '', d * 1].join()", "d,1"},
  });
}

TEST(Conversions, ToStringOfItsOwnReceiverEndsWithTheFrameLimit) {
  EXPECT_EQ(outcome("var o = {toString() { return String(this); }}; String(o)"),
            "Uncaught RangeError: maximum call stack size exceeded");
  EXPECT_EQ(outcome("var o = {valueOf() { return this + 1; }}; var r; try { o * 1; } catch (e) { r = e.name; } r"),
            "RangeError");
}

TEST(Conversions, EvalTextMakesFunctionsCallableLater) {
  expect_table({
      {"eval('function made(a) { return a * 2; }'); made(21)", "42"},
      {"function f() { eval('function inner() { return \"in\"; }'); return inner; } var g = f(); g() + typeof inner",
       "inundefined"},
      // Called back from native code after the eval has returned.
      {"eval('function cb(x) { return x + 1; }'); [1, 2].map(cb).join()", "2,3"},
      {"eval('var e1 = 1; 1 + 2')", "3"},
      {"eval('')", "undefined"},
      {"eval('var z = 1; while (false) {}')", "undefined"},
      {"var ran = false; try { eval('ran = true; (') } catch (e) {} ran", "false"},
      {"{ eval('function blockMade() { return 1; }'); } blockMade()", "1"},
  });
}

// compile_and_run from native code while no script runs: functions the text
// makes still run in its own code vector once the evaluation is over.
TEST(Conversions, CompileAndRunOutsideAScript) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::Vm vm;
    js::install_globals(vm);
    Completion first = js::compile_and_run(vm, "function h(n) { return n * 5; } var kept = 2; 1 + 2", js::Env::new_root());
    ASSERT_FALSE(first.thrown) << first.value.to_string();
    EXPECT_EQ(first.value.to_string(), "3");
    EXPECT_FALSE(vm.running);
    Completion second = js::compile_and_run(vm, "h(kept)", js::Env::new_root());
    ASSERT_FALSE(second.thrown) << second.value.to_string();
    EXPECT_EQ(second.value.to_string(), "10");
    Completion bad = js::compile_and_run(vm, "var never = 1; (", js::Env::new_root());
    ASSERT_TRUE(bad.thrown);
    EXPECT_EQ(js::get_member(bad.value, "name").to_string(), "SyntaxError");
    EXPECT_EQ(vm.globals.count("never"), 0u);
  });
}

TEST(Conversions, GlobalObjectPropertiesReadAsNames) {
  expect_table({
      {"globalThis.answer = 42; answer", "42"},
      {"globalThis.answer = 1; typeof answer + ' ' + typeof missing", "number undefined"},
      {"var n = 0; Object.defineProperty(globalThis, 'tick', {get() { n++; return this === globalThis; }});"
       " [tick, tick, n].join()",
       "true,true,2"},
      {"Object.defineProperty(globalThis, 'bad', {get() { throw new Error('getter'); }});"
       " try { bad; } catch (e) { e.message }",
       "getter"},
      {"globalThis.__proto__ = {inherited: 1}; typeof inherited", "undefined"},
      {"try { nowhere; } catch (e) { e.name }", "ReferenceError"},
      {"this === globalThis", "true"},
  });
}

TEST(Conversions, ReflectedPropertyCoercion) {
  expect_table({
      {"reflect('title', {toString() { return 'hello'; }})", "hello"},
      {"typeof reflect('value', {valueOf() { return 3; }, toString() { return 'x'; }})", "string"},
      {"var o = {toString() { return 'hello'; }}; [reflect('data-custom', o) === o, reflect('style', o) === o,"
       " reflect('Title', o) === o].join()",
       "true,true,true"},
      // A conversion that throws stores the object itself, and nothing is thrown.
      {"var o = {toString() { throw new Error('no'); }}; reflect('value', o) === o", "true"},
      {"var a = [1]; [reflect('id', 5) === 5, reflect('id', a) === a, reflect('id', null) === null].join()",
       "true,true,true"},
      {"reflect('className', Object('wrapped')) + reflect('href', {})", "wrapped[object Object]"},
  });
}

TEST(Conversions, EventListenerCall) {
  expect_table({
      {"var t = {}, ev = {}; var got; listen(function (e) { got = [this === t, e === ev, arguments.length]; }, t, ev);"
       " got.join()",
       "true,true,1"},
      {"var ev = {}; var l = {handleEvent(e) { return (this === l) + ',' + (e === ev); }}; listen(l, {}, ev)",
       "true,true"},
      {"class L { handleEvent(e) { return this instanceof L; } } listen(new L, {}, {})", "true"},
      {"var n = 0, l = {get handleEvent() { n++; return function () { return n; }; }}; listen(l, {}, {}) + listen(l, {}, {})",
       "3"},
      {"var f = function () { return 'called'; }; f.handleEvent = function () { return 'method'; }; listen(f, {}, {})",
       "called"},
      {"try { listen(Object.create({}), {}, {}); } catch (e) { e.name }", "TypeError"},
      {"try { listen({handleEvent: 3}, {}, {}); } catch (e) { e.name }", "TypeError"},
      {"try { listen({handleEvent: [].map}, {}, {}); } catch (e) { e.name }", "TypeError"},
  });
}

TEST(Conversions, ThrowingListenerIsReportedAndTheNextStillRuns) {
  // The console log belongs to the engine thread: read it there.
  std::string result;
  std::vector<js::ConsoleLine> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    (void)js::take_console_lines();
    js::EvalOptions options;
    options.extra_globals = [](js::Vm& vm) { vm.globals.insert_or_assign(js::BindingKey("fire"), Value::new_native(native_fire)); };
    js::EvalResult r = js::eval_in_fresh_realm(
        "var ran = []; var n = fire([function () { ran.push(1); throw new Error('boom'); },"
        " {handleEvent() { ran.push(2); }}, function () { ran.push(3); }], {}, {}); n + ':' + ran.join()",
        options);
    result = r.ok ? r.value.to_string() : r.error;
    lines = js::take_console_lines();
  });
  EXPECT_EQ(result, "2:1,2,3");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 4);
  EXPECT_EQ(lines[0].text, "Uncaught Error: boom");
}

}  // namespace
