// The Promise constructor's statics as script calls them: the combinators
// over every kind of input, the rejection texts, resolve's adoption,
// withResolvers, the default rejection handler and a long chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logging_realm.h"

namespace promise_statics_test {

using js_test::Realm;

// Each case logs its outcome from a reaction: "f <value>" or "r <reason>".
struct Case {
  const char* call;
  const char* want;
};

std::string outcome_of(const std::string& call) {
  Realm r;
  r.eval("function show(v) { return Array.isArray(v) ? '[' + v.map(show).join() + ']' :"
         " v && typeof v == 'object' && 'status' in v ? v.status + ':' + ('value' in v ? v.value : v.reason) :"
         " v && typeof v == 'object' && v.name == 'AggregateError' ? v.name + '(' + v.message + ';' + v.errors.join() + ')' :"
         " String(v); }"
         "function pending(v, ms) { return new Promise(res => setTimeout(() => res(v), ms)); }"
         "function* gen() { yield 1; yield Promise.resolve(2); }"
         "var thenable = { then(res) { res('t'); } };"
         "var iterable = { [Symbol.iterator]() { var i = 0; return { next() { return { done: i > 1, value: i++ }; } }; } };"
         "(" + call + ").then(v => log('f ' + show(v)), e => log('r ' + show(e)));");
  EXPECT_TRUE(r.settle()) << call;
  return r.joined();
}

TEST(PromiseStatics, CombinatorOutcomes) {
  js_test::on_engine_stack([] {
    const std::vector<Case> cases = {
        // Fulfilled, rejected and plain inputs.
        {"Promise.all([1, Promise.resolve(2), 3])", "f [1,2,3]"},
        {"Promise.all([pending(1, 20), Promise.reject('no'), pending(3, 5)])", "r no"},
        {"Promise.allSettled([Promise.resolve(1), Promise.reject('e')])", "f [fulfilled:1,rejected:e]"},
        {"Promise.race([pending(1, 20), pending(2, 10)])", "f 2"},
        {"Promise.race([pending(1, 20), Promise.reject('first')])", "r first"},
        {"Promise.any([Promise.reject(1), pending(5, 10)])", "f 5"},
        {"Promise.any([Promise.reject(1), Promise.reject(2)])", "r AggregateError(All promises were rejected;1,2)"},
        // Thenables are adopted, not taken as values.
        {"Promise.all([thenable, 1])", "f [t,1]"},
        {"Promise.resolve(thenable)", "f t"},
        // Empty iterables.
        {"Promise.all([])", "f []"},
        {"Promise.allSettled('')", "f []"},
        {"Promise.any([])", "r AggregateError(All promises were rejected;)"},
        // Iterables that are not Arrays: their values are waited on.
        {"Promise.all(gen())", "f [1,2]"},
        {"Promise.all(iterable)", "f [0,1]"},
        {"Promise.all('ab')", "f [a,b]"},
        {"Promise.allSettled(gen())", "f [fulfilled:1,fulfilled:2]"},
        // What cannot be iterated rejects; the static itself never throws.
        {"Promise.all()", "r TypeError: undefined is not iterable"},
        {"Promise.race(5)", "r TypeError: 5 is not iterable"},
        {"Promise.all({ [Symbol.iterator]() { throw 'iter'; } })", "r iter"},
        {"Promise.any({ [Symbol.iterator]: null })", "r TypeError: object is not iterable"},
        // An iterator or a step result that is no object rejects.
        {"Promise.all({ [Symbol.iterator]() { return 3; } })",
         "r TypeError: Result of the Symbol.iterator method is not an object"},
        {"Promise.race({ [Symbol.iterator]() { return { next() { return 1; } }; } })",
         "r TypeError: Iterator result 1 is not an object"},
        // A resolution whose then getter throws rejects with what it threw.
        {"Promise.resolve({ get then() { throw 'poisoned'; } })", "r poisoned"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome_of(c.call), c.want) << c.call;
  });
}

// Promise.allKeyed and allSettledKeyed wait on an object's own enumerable
// properties, symbols included, and fulfil with a null-prototype object
// keyed as the input was; what is no object, or a walk that throws,
// rejects.
TEST(PromiseStatics, KeyedCombinatorOutcomes) {
  js_test::on_engine_stack([] {
    const char* keyed =
        "globalThis.keyed = o => Object.getPrototypeOf(o) === null ? '{' + Reflect.ownKeys(o).map(k => String(k) + "
        "'=' + show(o[k])).join() + '}' : 'prototype!', ";
    const std::vector<Case> cases = {
        {"Promise.allKeyed({ b: pending(2, 10), a: Promise.resolve(1), c: 3 }).then(keyed)", "f {b=2,a=1,c=3}"},
        {"Promise.allKeyed({ [Symbol('s')]: 1, n: thenable }).then(keyed)", "f {n=t,Symbol(s)=1}"},
        {"Promise.allKeyed(Object.defineProperty({ v: 1 }, 'h', { value: 2 })).then(keyed)", "f {v=1}"},
        {"Promise.allKeyed({}).then(keyed)", "f {}"},
        {"Promise.allKeyed({ a: pending(1, 10), b: Promise.reject('no') })", "r no"},
        {"Promise.allSettledKeyed({ a: Promise.reject('e'), b: 2 }).then(keyed)", "f {a=rejected:e,b=fulfilled:2}"},
        {"Promise.allKeyed(5)", "r TypeError: Promise.allKeyed requires an object, got 5"},
        {"Promise.allSettledKeyed({ get a() { throw 'getter'; } })", "r getter"},
        {"Promise.allKeyed(new Proxy({}, { ownKeys() { throw 'keys'; } }))", "r keys"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome_of(std::string(keyed) + c.call), c.want) << c.call;
  });
}

// A constructor whose capability resolve throws when the last input is
// counted at set-up gets its promise rejected with what it threw
// (ECMA-262 §27.2.4.1 step 8).
TEST(PromiseStatics, AThrowingCapabilityResolveRejects) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("var P = function (executor) { return new Promise((_, reject) => executor(() => { throw 'resolve threw'; }, "
           "reject)); }; P.resolve = Promise.resolve;"
           "for (const f of ['all', 'allSettled', 'allKeyed'])"
           "  Promise[f].call(P, f === 'allKeyed' ? {} : []).then(() => log(f + ' fulfilled'), e => log(f + ' ' + e));");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "all resolve threw,allSettled resolve threw,allKeyed resolve threw");
  });
}

// The combinators take their inputs one at a time, each through the
// constructor's resolve and its then; a then that throws closes the iterator
// and rejects; a receiver that is no constructor throws before iterating;
// Promise.all hands the capability's own reject to each then. Recorded from node.
TEST(PromiseStatics, CombinatorsStepResolveAndCloseInTurn) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("function src(tag) { var i = 0; return { [Symbol.iterator]() { return { next() { log(tag + ' next');"
           " return { done: i > 1, value: i++ }; }, return() { log(tag + ' return'); return {}; } }; } }; }"
           "function P(executor) { return new Promise(executor); }"
           "P.resolve = function (v) { log('resolve ' + v); return { then() { if (v === 1) throw 'then threw'; } }; };"
           "for (const f of ['all', 'allSettled', 'any', 'race']) {"
           "  Promise[f].call(P, src(f)).then(() => log(f + ' fulfilled'), e => log(f + ' ' + e));"
           "  try { Promise[f].call(eval, src(f + ' eval')); } catch (e) { log(f + ' ' + e.name); }"
           "}"
           "var rejectFn = () => {}; function C(executor) { executor(() => {}, rejectFn); } C.resolve = v => v;"
           "Promise.all.call(C, [{ then(a, b) { log('same reject ' + (b === rejectFn)); } }]);");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(),
              "all next,resolve 0,all next,resolve 1,all return,all TypeError,allSettled next,resolve 0,allSettled next,"
              "resolve 1,allSettled return,allSettled TypeError,any next,resolve 0,any next,resolve 1,any return,"
              "any TypeError,race next,resolve 0,race next,resolve 1,race return,race TypeError,same reject true,"
              "all then threw,allSettled then threw,any then threw,race then threw");
  });
}

TEST(PromiseStatics, ARunOnNoObjectThrows) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("var out = [];"
                     "for (const f of [Promise.all, Promise.race, Promise.resolve, Promise.reject, Promise.withResolvers])"
                     "  try { f.call(undefined, []); out.push('no throw'); } catch (e) { out.push(e.name); }"
                     "out.join()"),
              "TypeError,TypeError,TypeError,TypeError,TypeError");
    EXPECT_EQ(r.eval("var all = Promise.all; typeof all.call(Promise, [])"), "object");
  });
}

TEST(PromiseStatics, AnEmptyRaceNeverSettles) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("Promise.race([]).then(() => log('settled'), () => log('settled'));");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "");
  });
}

TEST(PromiseStatics, ResolveKeepsAnEnginePromiseAndRejectWrapsAnything) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("var p = Promise.resolve(1); Promise.resolve(p) === p"), "true");
    EXPECT_EQ(r.eval("var q = Promise.reject(p); q === p"), "false");
    r.eval("q.catch(e => log(e === p));");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "true");
  });
}

TEST(PromiseStatics, WithResolversKeysAndOrder) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("Object.keys(Promise.withResolvers()).join()"), "promise,resolve,reject");
    r.eval("var a = Promise.withResolvers(), b = Promise.withResolvers();"
           "a.promise.then(v => log('a ' + v)); b.promise.catch(e => log('b ' + e));"
           "b.reject('no'); a.resolve(5); a.reject('ignored');");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "b no,a 5");
  });
}

TEST(PromiseStatics, TheDefaultRejectionHandlerPassesTheReasonOn) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("var reason = { why: 1 };"
           "for (const h of [undefined, 3, 'x', {}])"
           "  Promise.reject(reason).then(v => log('fulfilled'), h).catch(e => log(e === reason));");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "true,true,true,true");
    js::Completion c = js::default_reject_handler(js::Value(), nullptr, 0);
    EXPECT_TRUE(c.thrown);
    EXPECT_TRUE(c.value.is_undefined());
  });
}

// then, catch and finally make their result through the promise's species
// constructor (ECMA-262 §27.2.5.4 SpeciesConstructor); Promise.try runs its
// callback at once.
TEST(PromiseStatics, SpeciesTryAndFinally) {
  js_test::on_engine_stack([] {
    const std::vector<Case> cases = {
        {"(class P extends Promise {}).resolve(1).then(v => v + 1).then(v => v instanceof Promise ? 'x' : v)", "f 2"},
        {"Promise.try((a, b) => a + b, 2, 3)", "f 5"},
        {"Promise.try(() => { throw 'boom'; })", "r boom"},
        {"Promise.try(() => thenable)", "f t"},
        {"Promise.resolve(1).finally(() => 9)", "f 1"},
        {"Promise.reject(1).finally(() => 9)", "r 1"},
        {"Promise.resolve(1).finally(() => Promise.reject('late'))", "r late"},
        {"Promise.resolve(1).finally(() => { throw 'thrown'; })", "r thrown"},
        {"Promise.resolve(1).finally(7)", "f 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome_of(c.call), c.want) << c.call;
    Realm r;
    EXPECT_EQ(r.eval("class P extends Promise {} var p = P.resolve(1);"
                     "[p.then() instanceof P, p.catch() instanceof P, p.finally() instanceof P,"
                     " Promise.resolve(1).then() instanceof P, P.resolve(p) === p, Promise.resolve(p) === p,"
                     " Promise[Symbol.species] === Promise, P[Symbol.species] === P].join()"),
              "true,true,true,false,true,false,true,true");
    // A species that is no constructor, and a constructor that is no object.
    EXPECT_EQ(r.eval("var q = Promise.resolve(1); q.constructor = { [Symbol.species]: 3 };"
                     "var a; try { q.then(); a = 'no throw'; } catch (e) { a = e.name; }"
                     "var w = Promise.resolve(1); w.constructor = 5;"
                     "var b; try { w.then(); b = 'no throw'; } catch (e) { b = e.name; } a + ',' + b"),
              "TypeError,TypeError");
    // A species whose capability records the calls made on it.
    r.eval("function Rec(ex) { return new Promise((res, rej) => ex(v => { log('res ' + v); res(v); }, rej)); }"
           "var s = Promise.resolve(3); s.constructor = { [Symbol.species]: Rec }; s.then(v => v * 2);");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "res 6");
  });
}

// then remembers what it found of Promise and its prototype between calls:
// every change a script makes after earlier thens must still be seen (the
// answers are node's).
TEST(PromiseStatics, ThenSeesChangesMadeAfterEarlierThens) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("class P extends Promise {} const seen = [], t = () => Promise.resolve(1).then();"
                     "seen.push(t() instanceof P);"
                     "Promise.prototype.constructor = P; seen.push(t() instanceof P);"
                     "Promise.prototype.constructor = Promise; seen.push(t() instanceof P);"
                     "let gets = 0;"
                     "Object.defineProperty(Promise.prototype, 'constructor',"
                     " { get() { gets++; return P; }, configurable: true });"
                     "seen.push(t() instanceof P, gets);"
                     "Object.defineProperty(Promise.prototype, 'constructor',"
                     " { value: Promise, writable: true, configurable: true });"
                     "seen.push(t() instanceof P, gets);"
                     "const then = Promise.prototype.then;"
                     "Promise.prototype.then = function () { return 'mine'; }; seen.push(Promise.resolve(1).then());"
                     "Promise.prototype.then = then; seen.push(t() instanceof Promise);"
                     "Promise.prototype.extra = 5; seen.push(Promise.resolve(1).extra, t() instanceof P);"
                     "Object.defineProperty(Promise, Symbol.species, { value: P, configurable: true });"
                     "seen.push(t() instanceof P);"
                     "Object.defineProperty(Promise, Symbol.species, { value: undefined, configurable: true });"
                     "seen.push(t() instanceof P, t() instanceof Promise); seen.join()"),
              "false,true,false,true,1,false,1,mine,true,5,false,true,false,true");
    // The global replaced and put back: a promise made before keeps its own
    // constructor's species.
    EXPECT_EQ(r.eval("const Saved = Promise, early = Saved.resolve(1), kept = [early.then() instanceof P];"
                     "globalThis.Promise = P; kept.push(early.then() instanceof P, early.then() instanceof Saved);"
                     "globalThis.Promise = Saved; kept.push(early.then() instanceof P); kept.join()"),
              "false,false,true,false");
  });
}

// Deleting Promise[Symbol.species] leaves Promise and its subclasses with no
// species: then and finally fall to the built-in Promise (answers as node's).
TEST(PromiseStatics, DeletedSpeciesFallsToTheBuiltInPromise) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("class P extends Promise {} const seen = [P.resolve(1).then() instanceof P];"
                     "seen.push(delete Promise[Symbol.species], Promise[Symbol.species], P[Symbol.species]);"
                     "seen.push(P.resolve(1).then() instanceof P, P.resolve(1).then() instanceof Promise,"
                     " P.resolve(1).finally() instanceof P, Promise.resolve(1).then() instanceof Promise,"
                     " P.resolve(1) instanceof P);"
                     "class Q extends Promise { static get [Symbol.species]() { return Q; } }"
                     "seen.push(Q.resolve(1).then() instanceof Q); seen.join()"),
              "true,true,,,false,true,false,true,true,true");
  });
}

TEST(PromiseStatics, ALongChainSettlesWithoutNativeRecursion) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("var head, p = new Promise(res => { head = res; }), last = p;"
           "for (var i = 0; i < 300000; i++) last = last.then(v => v + 1);"
           "last.then(v => log(v)); head(0);");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "300000");
  });
}

// Promises that end in every state leave nothing behind for the promises
// made after them: no value, reaction, method or key of a dead promise
// shows on a new one, however the dead one was changed.
TEST(PromiseStatics, NewPromisesStartFreshAfterManyHaveEnded) {
  js_test::on_engine_stack([] {
    const std::vector<Case> cases = {
        {"for (let i = 0; i < 2000; i++) Promise.resolve(i).then(v => v);", ""},
        {"for (let i = 0; i < 2000; i++) Promise.reject(i).catch(() => 0);", ""},
        {"for (let i = 0; i < 2000; i++) { let p = new Promise(() => {}); p.then(() => log('never'));"
         " p.then(() => log('never')); p.catch(() => log('never')); }",
         ""},
        {"for (let i = 0; i < 2000; i++) { let p = Promise.resolve(i); p.then = () => log('stale');"
         " p.catch = null; p.finally = 1; }",
         ""},
        {"for (let i = 0; i < 2000; i++) { let p = Promise.resolve(i); p.extra = i; delete p.extra; }", ""},
        {"for (let i = 0; i < 2000; i++) { let p = Promise.resolve(i); delete p.then; p.then = () => log('stale'); }",
         ""},
        {"for (let i = 0; i < 2000; i++) Object.freeze(Promise.resolve(i));", ""},
        {"for (let i = 0; i < 2000; i++) Promise.resolve(i).then(() => ({ then(r) { r(i); } }));", ""},
        {"for (let i = 0; i < 2000; i++) { let p = new Promise(() => {}); p.self = p; }", ""},
    };
    for (const Case& c : cases) {
      Realm r;
      r.eval(c.call);
      EXPECT_TRUE(r.settle()) << c.call;
      r.eval("var q = new Promise(res => setTimeout(() => res('late'), 0));"
             "log(['extra' in q, 'self' in q, Object.isFrozen(q), typeof q.then, typeof q.catch, typeof q.finally].join(' '));"
             "q.then(v => log('q ' + v)); Promise.resolve(7).then(v => log('r ' + v));"
             "Promise.reject('e').catch(e => log('c ' + e)).finally(() => log('f'));"
             "new Promise(() => {}).then(() => log('pending ran'));");
      EXPECT_TRUE(r.settle()) << c.call;
      EXPECT_EQ(r.joined(), std::string(c.want) + "false false false function function function,r 7,c e,f,q late") << c.call;
    }
  });
}

}  // namespace promise_statics_test
