// Promises, the job queue, suspended async frames, the blocking wait (on a
// clock of the test's own) and the native iteration services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/promise_record.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/wait_host.h"
#include "script_outcome.h"

namespace {

using js::Completion;
using js::Value;
using js_test::script_outcome;

// A clock that moves only when the wait sleeps, with fetches in flight for
// ever, and one timer: at `settle_at_ms` it calls the global "settle".
struct FakeWaitHost final : js::WaitHost {
  uint64_t now = 1000;
  uint64_t sleeps = 0;
  uint64_t timer_passes = 0;
  uint64_t settle_at_ms = ~uint64_t{0};
  uint64_t now_ms() override { return now; }
  void sleep_ms(uint64_t ms) override {
    now += ms;
    ++sleeps;
  }
  void run_due_timers(js::Vm& vm) override {
    ++timer_passes;
    if (now < settle_at_ms) return;
    settle_at_ms = ~uint64_t{0};
    auto it = vm.globals.find("settle");
    if (it != vm.globals.end()) (void)js::call_function(vm, it->second, Value(), nullptr, 0);
  }
  bool requests_in_flight() override { return true; }
};

std::string outcome_with_host(const std::string& source, FakeWaitHost& host) {
  return script_outcome(source, js::kDefaultStepLimit, [&host](js::Vm& vm) { vm.wait_host = &host; });
}

TEST(BlockingAwait, GivesUpAtTheDeadlineOnTheWaitClock) {
  FakeWaitHost host;
  EXPECT_EQ(outcome_with_host("var v = await new Promise(() => {}); typeof v", host), "undefined");
  // 8 seconds of the wait's clock in 2 ms steps; the wall clock never counted.
  EXPECT_EQ(host.now, 1000u + js::kBlockingAwaitDeadlineMs);
  EXPECT_EQ(host.sleeps, js::kBlockingAwaitDeadlineMs / js::kBlockingAwaitPassMs);
}

TEST(BlockingAwait, EndsWhenATimerSettlesThePromise) {
  FakeWaitHost host;
  host.settle_at_ms = 1100;
  EXPECT_EQ(outcome_with_host("var settle; var p = new Promise(r => settle = () => r('late'));"
                              "var inGen = (function* () { yield (yield 0) + '!' })(); inGen.next();"
                              "(await p) + ' ' + inGen.next('x').value",
                              host),
            "late x!");
  EXPECT_EQ(host.now, 1100u);
  // A rejection by the timer is thrown at the await.
  FakeWaitHost rejecting;
  rejecting.settle_at_ms = 1010;
  EXPECT_EQ(outcome_with_host("var settle; var p = new Promise((_, no) => settle = () => no('bad'));"
                              "var r; try { await p; } catch (e) { r = 'caught ' + e; } r",
                              rejecting),
            "caught bad");
}

TEST(BlockingAwait, WithNothingInFlightOnePassSuffices) {
  // The process host: no fetches, so a promise nothing settles gives undefined at once.
  EXPECT_EQ(script_outcome("var r = await new Promise(() => {}); typeof r"), "undefined");
  EXPECT_EQ(script_outcome("var n = 0; Promise.resolve().then(() => n++); await new Promise(() => {}); n"), "1");
}

TEST(Promises, NewPromiseKeepsItsStateInItsRecord) {
  Value p = js::new_promise(1, Value::number(5));
  // The state is the record's, not properties.
  EXPECT_TRUE(p.props()->entries.empty());
  ASSERT_NE(js::promise_record(p), nullptr);
  EXPECT_EQ(js::promise_state(p), 1);
  EXPECT_EQ(js::promise_result(p).to_number(), 5);
  EXPECT_EQ(js::promise_record(p)->reaction_count(), 0u);
  // Its methods are the prototype's, and they check their receiver.
  EXPECT_EQ(script_outcome("var p = Promise.resolve(1); [p.then === Promise.prototype.then,"
                           " p.catch === Promise.prototype.catch, p.finally === Promise.prototype.finally].join()"),
            "true,true,true");
  EXPECT_EQ(script_outcome("try { Promise.prototype.then.call({}, x => x); 'no' } catch (e) { e.constructor.name }"),
            "TypeError");
  // A pending promise keeps its first reaction without a list, the later
  // ones in registration order, and drops them all when it settles.
  Value pending = js::new_promise(0, Value());
  Value first = js::promise_then(pending, Value(), Value());
  Value second = js::promise_then(pending, Value(), Value());
  const js::PromiseRecord& r = *js::promise_record(pending);
  EXPECT_TRUE(r.has_first);
  EXPECT_TRUE(js::strict_equals(r.first.result, first));
  ASSERT_EQ(r.more.size(), 1u);
  EXPECT_TRUE(js::strict_equals(r.more[0].result, second));
  js::settle_promise(pending, true, Value::number(1));
  EXPECT_EQ(r.reaction_count(), 0u);
  EXPECT_EQ(js::promise_state(pending), 1);
  // A second settlement is ignored; a value that is no promise has no state.
  js::settle_promise(pending, false, Value::number(2));
  EXPECT_EQ(js::promise_result(pending).to_number(), 1);
  EXPECT_EQ(js::promise_state(Value::new_object()), 0);
  EXPECT_FALSE(js::is_promise(Value::object_from_pairs({{"_state", Value::number(1)}})));
}

// A promise shows script no key of its own: listings, for-in, JSON and the
// `in` test see what node shows for the same promise.
TEST(Promises, ScriptSeesNoKeysOnAPromise) {
  const js_test::ScriptCase cases[] = {
      {"Object.keys(new Promise(() => {})).join()", ""},
      {"Object.getOwnPropertyNames(Promise.resolve(1)).join()", ""},
      {"Reflect.ownKeys(Promise.reject(1).catch(() => 0)).length", "0"},
      {"var k = []; for (var x in Promise.resolve(1)) k.push(x); k.join()", ""},
      {"JSON.stringify({ p: Promise.resolve(1) })", "{\"p\":{}}"},
      {"var p = Promise.resolve(1); ['_state' in p, '_value' in p, '__promise' in p, 'then' in p].join()",
       "false,false,false,true"},
      {"Object.entries(Object.assign({}, Promise.resolve(2))).length", "0"},
      {"var p = Promise.resolve(1); p.extra = 2; Object.keys(p).join()", "extra"},
      {"class P extends Promise {} Object.keys(new P(() => {})).join()", ""},
      {"Object.prototype.toString.call(Promise.resolve())", "[object Promise]"},
      {"var { ...rest } = Promise.resolve(1); Object.keys(rest).length", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

// The functions a promise hands to script (the executor's resolve and
// reject, an adoption's, the combinators' element functions, finally's
// handlers) have "length" 1 and an empty "name" of their own, in that order.
TEST(Promises, ResolvingFunctionsHaveLengthOneAndNoName) {
  const js_test::ScriptCase cases[] = {
      {"var out; new Promise((res, rej) => { out = [res.length, rej.length, JSON.stringify(res.name),"
       " Object.getOwnPropertyNames(rej).join()]; }); out.join()",
       "1,1,\"\",length,name"},
      {"var seen; var p = Promise.resolve(1); p.then = function (a, b) { seen = [a.length, b.length, a.name].join(); };"
       " Promise.all([p]); seen",
       "1,1,"},
      {"var seen; var p = Promise.resolve(1); p.then = function (a, b) { seen = [a.length, b.length].join(); };"
       " p.finally(() => 0); seen",
       "1,1"},
      {"var seen; Promise.resolve({ then(a, b) { seen = [a.length, b.length, a.name].join(); } });"
       " await Promise.resolve(); seen",
       "1,1,"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

// What a script puts on Promise.prototype reaches every promise, as
// ECMA-262 §27.2.5 has it: a replaced method, a new property, a replaced
// "constructor" (then's species) and a getter.
TEST(Promises, PromisesReadWhatPromisePrototypeHolds) {
  const js_test::ScriptCase cases[] = {
      {"Promise.prototype.extra = 3; Promise.resolve().extra", "3"},
      {"var seen = []; var then = Promise.prototype.then;"
       " Promise.prototype.then = function (f) { seen.push('then'); return then.call(this, f); };"
       " Promise.resolve(1).then(v => v); seen.join()",
       "then"},
      {"var p = Promise.resolve(1); [p.then === Promise.prototype.then, p.constructor === Promise].join()", "true,true"},
      {"class Q extends Promise {} Promise.prototype.constructor = Q;"
       " (Promise.resolve(1).then(v => v) instanceof Q) + ',' + (new Promise(() => {}).constructor === Q)",
       "true,true"},
      {"Object.defineProperty(Promise.prototype, 'tag', { get() { return 'got ' + (this instanceof Promise); } });"
       " Promise.resolve().tag",
       "got true"},
      {"var p = Promise.resolve(1); p.then = 5; [p.then, Promise.resolve(2).then === Promise.prototype.then].join()",
       "5,true"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

// A top-level await waits in place and drains the whole job queue, so the
// logs below are read after every reaction ran.
TEST(Promises, SettlementOrderAndAdoption) {
  const js_test::ScriptCase cases[] = {
      // Settled once: later resolve and reject calls change nothing.
      {"var log = []; var p = new Promise((res, rej) => { res(1); rej(2); });"
       "p.then(v => log.push('f' + v), e => log.push('r' + e)); await Promise.resolve(); log.join()",
       "f1"},
      // Adopting a pending promise; a settlement of the adopter's own is then ignored.
      {"var log = [], inner; var i = new Promise(r => inner = r); var o = new Promise((res, rej) => { res(i); rej('x'); });"
       "o.then(v => log.push('f' + v), e => log.push('r' + e)); inner(3); await Promise.resolve(); log.join()",
       "f3"},
      // A promise resolved with itself is rejected with a TypeError.
      {"var log = [], me; var p = new Promise(r => me = r); me(p); p.catch(e => log.push(e.name));"
       "await Promise.resolve(); log.join()",
       "TypeError"},
      // A thenable is adopted: its then is called with fresh resolving
      // functions, of which only the first call counts.
      {"var got; var t = {then(ok, no) { ok(7); no(8); ok(9); }}; Promise.resolve(t).then(v => got = v);"
       "await Promise.resolve(); got",
       "7"},
      {"var got; var t = {then() { throw 'boom'; }}; new Promise(r => r(t)).catch(e => got = e);"
       "await Promise.resolve(); got",
       "boom"},
      {"class T { then(ok) { ok('proto'); } } var got; Promise.resolve(new T()).then(v => got = v);"
       "await Promise.resolve(); got",
       "proto"},
      // Reactions run in registration order after the settlement; missing handlers pass through.
      {"var log = []; var res; var p = new Promise(r => res = r);"
       "p.then(v => log.push('a' + v)); p.then().then(v => log.push('b' + v)); p.then(v => log.push('c' + v));"
       "res(1); log.push('sync'); await Promise.resolve(); log.join()",
       "sync,a1,c1,b1"},
      {"var log = []; Promise.reject(4).then(v => log.push('no')).catch(e => log.push('caught' + e));"
       "await Promise.resolve(); log.join()",
       "caught4"},
      // A handler's returned promise is adopted by the then result.
      {"var log = [], later; var p = Promise.resolve(1).then(() => new Promise(r => later = r));"
       "p.then(v => log.push(v)); await Promise.resolve(); log.push('before'); later('after');"
       "await Promise.resolve(); log.join()",
       "before,after"},
      // Many reactions on one pending promise: the first kept on the promise,
      // the rest in its list, all in order, whatever their kinds.
      {"var log = [], res; var p = new Promise(r => res = r);"
       "for (let i = 0; i < 5; i++) p.then(v => log.push(v + i));"
       "(async () => log.push('await' + await p))(); Promise.all([p]).then(v => log.push('all' + v));"
       "res(1); await Promise.resolve(); await Promise.resolve(); log.join()",
       "1,2,3,4,5,await1,all1"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

// Each combinator reads the constructor's "resolve" once, passes every value
// through it and calls the "then" of what it returns; a step that throws
// rejects the result.
TEST(Promises, CombinatorsGoThroughResolveAndThen) {
  const js_test::ScriptCase cases[] = {
      {"var n = 0; var orig = Promise.resolve; Promise.resolve = function(v) { n++; return orig.call(this, v); };"
       "Promise[M]([1, Promise.resolve(2), 3]); Promise.resolve = orig; n",
       "4"},
      {"var calls = 0; var p = Promise.resolve(1); p.then = function(a, b) { calls++;"
       " return Promise.prototype.then.call(this, a, b); }; Promise[M]([p, p]); calls",
       "2"},
      {"var got; var d = Object.getOwnPropertyDescriptor(Promise, 'resolve');"
       "Object.defineProperty(Promise, 'resolve', {configurable: true, get() { throw 'no resolve'; }});"
       "var r = Promise[M]([1]); Object.defineProperty(Promise, 'resolve', d); r.catch(e => got = e);"
       "await Promise.resolve(); got",
       "no resolve"},
      {"var got; var t = Promise.resolve(1); t.then = function() { throw 'bad then'; };"
       "Promise[M]([t]).catch(e => got = e); await Promise.resolve(); got",
       "bad then"},
  };
  for (const char* mode : {"all", "allSettled", "any", "race"})
    for (const auto& c : cases) {
      std::string source = std::string("var M = '") + mode + "';" + c.source;
      EXPECT_EQ(script_outcome(source), c.want) << source;
    }
  // An input that settles at once does not finish the result before the
  // values after it are counted.
  EXPECT_EQ(script_outcome("var v; var sync = {then(ok) { ok('a'); }};"
                           "Promise.all([sync, Promise.resolve('b')]).then(x => v = x.join()); await Promise.resolve(); v"),
            "a,b");
  // Another constructor makes the result (NewPromiseCapability) and settles
  // it through the functions its executor received; no constructor throws.
  EXPECT_EQ(script_outcome("var out = []; function C(executor) { executor(v => out.push('ok:' + v), e => out.push('no:' + e)); }"
                           "C.resolve = v => Promise.resolve(v); var r = Promise.all.call(C, [1, 2]);"
                           "Promise.race.call(C, [Promise.reject('x')]); await Promise.resolve(); await Promise.resolve();"
                           "[r instanceof C, out.join()].join()"),
            "true,ok:1,2,no:x");
  EXPECT_EQ(script_outcome("try { Promise.all.call(() => {}, []); 'no' } catch (e) { e.constructor === TypeError }"), "true");
  EXPECT_EQ(script_outcome("try { Promise.all.call(function(ex) { ex(1, 2); }, []); 'no' } catch (e) { e.constructor === TypeError }"),
            "true");
  EXPECT_EQ(script_outcome("var log = []; Promise.race([]).then(() => log.push('settled'));"
                           "await Promise.resolve(); log.length"),
            "0");
}

// Promise.resolve, reject and withResolvers on another constructor use its
// capability; on Promise itself they stay the engine's promises.
TEST(Promises, StaticsOnOtherConstructors) {
  const js_test::ScriptCase cases[] = {
      {"var out = []; function C(ex) { ex(v => out.push('res' + v), e => out.push('rej' + e)); }"
       "var a = Promise.resolve.call(C, 1), b = Promise.reject.call(C, 2), w = Promise.withResolvers.call(C);"
       "[a instanceof C, b instanceof C, w.promise instanceof C, out.join()].join()",
       "true,true,true,res1,rej2"},
      {"var p = Promise.resolve(1); Promise.resolve(p) === p", "true"},
      {"try { Promise.reject.call(() => {}, 1); 'no' } catch (e) { e.constructor === TypeError }", "true"},
      {"try { Promise.withResolvers.call({}); 'no' } catch (e) { e.constructor === TypeError }", "true"},
      {"Object.keys(Promise).length", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

TEST(Promises, PrototypesOfPromisesAndTheirErrors) {
  const js_test::ScriptCase cases[] = {
      {"Object.getPrototypeOf(Promise.resolve(1)) === Promise.prototype", "true"},
      {"Object.getPrototypeOf(new Promise(() => {})) === Promise.prototype", "true"},
      // The errors the engine rejects with have their classes' prototypes.
      {"var e; Promise.all(false).catch(x => e = x); await Promise.resolve();"
       "[Object.getPrototypeOf(e) === TypeError.prototype, e instanceof TypeError].join()",
       "true,true"},
      {"try { null.x } catch (e) { Object.getPrototypeOf(e) === TypeError.prototype }", "true"},
      {"Object.getPrototypeOf(new RangeError('r')) === RangeError.prototype", "true"},
      {"Object.getPrototypeOf(Error.prototype) === Object.prototype", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

TEST(Promises, LongAdoptionChainsSettleWithoutRecursion) {
  // 100,000 async functions each returning the previous one's promise: the
  // settlement goes down the chain through the job queue, never recursing.
  EXPECT_EQ(script_outcome("var resolve; var p = new Promise(r => resolve = r); var first = p;"
                           "async function link(q) { return q; }"
                           "for (var i = 0; i < 100000; i++) p = link(p);"
                           "var out; p.then(v => out = v); resolve('end');"
                           // Each wait in place runs one drain's share of the chain's jobs.
                           "for (var k = 0; k < 10 && out === undefined; k++) await first; out",
                           0),
            "end");
}

TEST(AsyncFrames, SuspendedFramesReuseTheirIds) {
  js::Vm vm;
  js::SuspendedFrame a, b, c;
  EXPECT_EQ(js::store_suspended_frame(vm, std::move(a)), 0u);
  EXPECT_EQ(js::store_suspended_frame(vm, std::move(b)), 1u);
  js::SuspendedFrame d;
  EXPECT_EQ(js::store_suspended_frame(vm, std::move(c)), 2u);
  EXPECT_TRUE(js::take_suspended_frame(vm, 2));
  EXPECT_TRUE(js::take_suspended_frame(vm, 0));
  EXPECT_FALSE(js::take_suspended_frame(vm, 0));
  // The first free id is taken first.
  EXPECT_EQ(js::store_suspended_frame(vm, std::move(d)), 0u);
}

TEST(AsyncFrames, SuspensionKeepsHandlersCallersAndScopes) {
  const js_test::ScriptCase cases[] = {
      // The caller's expression goes on with the promise while the frame waits.
      {"var log = []; async function f() { log.push(1); await Promise.resolve(); log.push(3); }"
       "var p = [f(), log.push(2)]; await p[0]; log.join()",
       "1,2,3"},
      // Handlers, finally blocks and the operand stack of the frame survive two suspensions.
      {"async function f(x) { var s = 'a'; try { s += await Promise.reject('b'); } catch (e) { s += e + await Promise.resolve('c'); }"
       " finally { s += await Promise.resolve('d'); } return [x, s].join(); } await f(1)",
       "1,abcd"},
      // A return pending through a finally block that awaits.
      {"var log = []; async function f() { try { return 'r'; } finally { log.push(await Promise.resolve('f')); } }"
       "(await f()) + log",
       "rf"},
      // A rejection thrown into a frame with no handler rejects its promise.
      {"async function f() { await Promise.reject(new TypeError('t')); } var r; try { await f(); } catch (e) { r = e.name; } r",
       "TypeError"},
      // Scopes: a closure made before the suspension sees the resumed frame's writes.
      {"async function f() { let n = 1; const get = () => n; await Promise.resolve(); n = 2; return get(); } await f()",
       "2"},
      // An async function in an eval text's code resumes in that code.
      {"var f = eval('(async function (v) { var w = await Promise.resolve(v); return w * 2; })'); await f(21)", "42"},
      // Nested async calls: each frame suspends and resumes on its own.
      {"async function leaf(v) { await Promise.resolve(); return v; } async function mid() { return (await leaf(2)) + (await leaf(3)); }"
       "await mid()",
       "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

Completion collect_native(const Value&, const Value* args, size_t argc) {
  js::CollectedValues got = js::collect_iterable(*js::current_vm(), js::arg_at(args, argc, 0));
  if (got.thrown) return Completion::thrown_value(got.error);
  return Completion::normal(Value::new_array(std::move(got.values)));
}
Completion generators_to_arrays(const Value&, const Value* args, size_t argc) {
  js::CollectedValues got = js::iterable_to_array(*js::current_vm(), args, argc);
  if (got.thrown) return Completion::thrown_value(got.error);
  return Completion::normal(Value::new_array(std::move(got.values)));
}
Completion enumerable_native(const Value&, const Value* args, size_t argc) {
  js::EnumerableEntries got = js::enumerable_keys(*js::current_vm(), js::arg_at(args, argc, 0));
  if (got.thrown) return Completion::thrown_value(got.error);
  std::string text;
  for (const auto& [k, v] : got.entries) text += std::string(js::shown_key(k)) + "=" + v.to_string() + ";";
  return Completion::normal(Value::from_string(text));
}
Completion list_iterator_native(const Value&, const Value* args, size_t argc) {
  return Completion::normal(js::make_list_iterator(std::vector<Value>(args, args + argc)));
}

std::string outcome_with_iteration(const std::string& source) {
  return js_test::script_outcome_with(source, {{"collect", collect_native},
                                               {"generatorsToArrays", generators_to_arrays},
                                               {"enumerable", enumerable_native},
                                               {"listIterator", list_iterator_native}});
}

TEST(NativeIteration, CollectsByTheProtocolAndItsFallbacks) {
  const js_test::ScriptCase cases[] = {
      {"function* g() { yield 1; yield 2; yield 3; } collect(g()).join()", "1,2,3"},
      {"collect('aé').length + collect(5).length + collect([1, , 3]).length", "5"},
      {"collect({length: 2, 0: 'x', 1: 'y'}).join()", "x,y"},
      // A "next" that is not a function ends the values quietly.
      {"collect({[Symbol.iterator]() { return {next: 1}; }}).length", "0"},
      {"var r; try { collect({[Symbol.iterator]() { return {next() { throw 'n'; }}; }}); } catch (e) { r = e; } r", "n"},
      // A list iterator gives what remains of it, without running script, and
      // is left exhausted as stepping it to its end would leave it.
      {"var it = listIterator(1, 2, 3); it.next(); collect(it).join() + ' ' + it.next().value", "2,3 undefined"},
      {"var it = listIterator('a'); [it[Symbol.iterator]() === it, it.next().value, it.next().done].join()", "true,a,true"},
      {"function* g() { yield 1; yield 2; } var a = generatorsToArrays(0, g(), 'x'); [a[0], a[1].join('+'), a[2]].join()",
       "0,1+2,x"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_with_iteration(c.source), c.want) << c.source;
}

TEST(NativeIteration, EnumerableEntriesRunEnumerableGetters) {
  EXPECT_EQ(outcome_with_iteration("var n = 0; var o = {a: 1, get b() { n++; return 2; }, c: 3};"
                                   "enumerable(o) + n"),
            "a=1;b=2;c=3;1");
  EXPECT_EQ(outcome_with_iteration("var o = {a: 1}; Object.defineProperty(o, 'h', {value: 2}); enumerable(o)"), "a=1;");
  EXPECT_EQ(outcome_with_iteration("var r; try { enumerable({get x() { throw 'g'; }}); } catch (e) { r = e; } r"), "g");
  EXPECT_EQ(outcome_with_iteration("enumerable([7, 8])"), "0=7;1=8;");
}

TEST(NativeIteration, IterateToVecNeverRunsScript) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    std::vector<Value> chars = js::iterate_to_vec(Value::from_str("h\xc3\xa9"));
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[1].to_string(), "\xc3\xa9");
    EXPECT_TRUE(js::iterate_to_vec(Value::number(5)).empty());
    Value it = js::make_list_iterator({Value::number(1), Value::number(2)});
    js::set_property(it, "__gi__", Value::number(1));
    std::vector<Value> rest = js::iterate_to_vec(it);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].to_number(), 2);
  });
}

}  // namespace
