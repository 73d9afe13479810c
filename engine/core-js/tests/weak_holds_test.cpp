// Weak collections, WeakRef and FinalizationRegistry hold without counting:
// what only they hold is freed (the live cell count comes back), an entry
// goes with its key, a kept key keeps its entry, and a registry's cleanup
// hears of its targets' deaths.
#include <gtest/gtest.h>

#include <string>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/vm.h"
#include "js/weak_holds.h"

namespace weak_holds_test {

js::Completion native_live_cells(const js::Value&, const js::Value*, size_t) {
  return js::Completion::normal(js::Value::number(static_cast<double>(js::live_heap_cells())));
}

js::Completion native_weak_holds(const js::Value&, const js::Value*, size_t) {
  return js::Completion::normal(js::Value::number(static_cast<double>(js::weak_hold_count())));
}

js::Completion native_gc(const js::Value&, const js::Value*, size_t) {
  js::collect_cycles(js::Collection::Full);
  js::sweep_weak_holds();
  return js::Completion::normal(js::Value());
}

thread_local std::string t_reported;
js::Completion native_report(const js::Value&, const js::Value* args, size_t argc) {
  t_reported = argc > 0 ? args[0].to_string() : "";
  return js::Completion::normal(js::Value());
}

js::EvalOptions with_probes() {
  js::EvalOptions o;
  o.step_limit = 0;
  o.extra_globals = [](js::Vm& vm) {
    vm.globals["liveCells"] = js::Value::new_native(native_live_cells);
    vm.globals["weakHolds"] = js::Value::new_native(native_weak_holds);
    vm.globals["gc"] = js::Value::new_native(native_gc);
    vm.globals["report"] = js::Value::new_native(native_report);
  };
  return o;
}

std::string run(const std::string& script) {
  js::EvalResult r = js::eval_in_fresh_realm(script, with_probes());
  EXPECT_TRUE(r.ok) << r.error;
  return r.ok ? r.value.to_string() : r.error;
}

TEST(WeakHolds, WhatOnlyAWeakCollectionHoldsIsFreed) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    // Keys dropped by the script go with their entries and the values only
    // the entries held; a key the script keeps keeps its entry. Keys freed by
    // their counts alone and keys in cycles (a key that refers to itself, a
    // value that refers to the map) both go.
    EXPECT_EQ(run("gc(); var base = liveCells();"
                  "var wm = new WeakMap(), ws = new WeakSet(), kept = {name: 'kept'};"
                  "wm.set(kept, [1, 2, 3]); ws.add(kept);"
                  "var keys = [];"
                  "for (var i = 0; i < 2000; i++) {"
                  "  var k = i % 2 ? {n: i} : [i]; if (i % 3 == 0) k.self = k;"
                  "  wm.set(k, {payload: [i, i + 1], map: wm}); ws.add(k); keys.push(k);"
                  "}"
                  "k = null; keys = null; var during = liveCells() - base; gc();"
                  "var after = liveCells() - base;"
                  "[during > 4000, after < 100, weakHolds(), wm.get(kept).join(), ws.has(kept), wm.has({})].join()"),
              "true,true,2,1,2,3,true,false");
    // A collection that goes lets go of the keys it held; the keys live on.
    EXPECT_EQ(run("var keys = []; for (var i = 0; i < 100; i++) keys.push({});"
                  "(function () { var wm = new WeakMap(), ws = new WeakSet();"
                  "  keys.forEach(function (k) { wm.set(k, k); ws.add(k); }); })();"
                  "gc(); [weakHolds(), keys.length].join()"),
              "0,100");
    // Deleting an entry ends its hold.
    EXPECT_EQ(run("var wm = new WeakMap(), k = {}; wm.set(k, 1); var held = weakHolds();"
                  "wm.delete(k); [held, weakHolds(), wm.has(k)].join()"),
              "1,0,false");
  });
}

TEST(WeakHolds, WeakRefsAndRegistriesHearOfTheirTargetsDeaths) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    // deref gives the target through the job that made the WeakRef; after
    // the job, once nothing else holds it, undefined. A registry's cleanup
    // gets the held value of each target that died, not of one unregistered
    // or still held, in a job after those already queued.
    t_reported.clear();
    run("var log = [];"
                  "var ref = new WeakRef({n: 1}), keptRef = new WeakRef(log);"
                  "log.push('same job ' + (ref.deref() !== undefined));"
                  "var registry = new FinalizationRegistry(function (held) { log.push('cleanup ' + held); });"
                  "var token = {}; registry.register({}, 'a'); registry.register({}, 'b', token);"
                  "registry.register(log, 'kept'); registry.unregister(token);"
                  "Promise.resolve().then(function () {"
                  "  gc(); log.push('later ' + ref.deref() + ' ' + (keptRef.deref() === log));"
                  "});"
                  "Promise.resolve().then(function () {}).then(function () {}).then(function () {"
                  "  log.push('end'); });"
        "setTimeout(function () { report(log.join()); }, 0);");
    EXPECT_EQ(t_reported, "same job true,later undefined true,end,cleanup a");
  });
}

}  // namespace weak_holds_test
