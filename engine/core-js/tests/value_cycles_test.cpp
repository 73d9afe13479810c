// Release of long chains and the cycle collector: garbage cycles go, values
// with an outside holder stay whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/env.h"
#include "js/object.h"
#include "js/vm.h"

namespace cycles_test {

js::Completion native_live_cells(const js::Value&, const js::Value*, size_t) {
  return js::Completion::normal(js::Value::number(static_cast<double>(js::live_heap_cells())));
}

js::Completion native_generator_entries(const js::Value&, const js::Value*, size_t) {
  return js::Completion::normal(js::Value::number(static_cast<double>(js::current_vm()->generators.size())));
}

js::EvalOptions with_live_cells() {
  js::EvalOptions o;
  o.step_limit = 0;
  o.extra_globals = [](js::Vm& vm) {
    vm.globals["liveCells"] = js::Value::new_native(native_live_cells);
    vm.globals["generatorEntries"] = js::Value::new_native(native_generator_entries);
  };
  return o;
}

// Runs `call` (a call of a function that takes the round number) `rounds`
// times and answers the largest live cell count seen on the way.
double peak_live_cells(const std::string& setup, const std::string& call, int rounds) {
  std::string script = setup + "; var peak = 0; for (var i = 0; i < " + std::to_string(rounds) + "; i++) { " +
                       call + "; if (i % " + std::to_string(rounds / 10) +
                       " == 0) { var c = liveCells(); if (c > peak) peak = c; } } peak";
  js::EvalResult r = js::eval_in_fresh_realm(script, with_live_cells());
  EXPECT_TRUE(r.ok) << r.error;
  return r.value.to_number();
}

TEST(Cycles, NativeCyclesAreFreedAndHeldOnesKept) {
  js::collect_cycles();
  size_t before = js::live_heap_cells();
  {
    // An object holding itself; an array holding itself; a closure in its own scope.
    js::Value o = js::Value::new_object();
    js::set_property(o, "self", o);
    js::Value a = js::Value::new_array({});
    a.array_data()->items.push_back(a);
    auto def = js::make_rc<js::FnDef>();
    auto env = js::Env::new_root();
    js::Value f = js::Value::new_function(def, env);
    env->declare("f", f);
    js::set_property(f, "me", f);  // through the function's own property object
  }
  EXPECT_GT(js::live_heap_cells(), before);
  js::collect_cycles();
  EXPECT_EQ(js::live_heap_cells(), before);

  // A cycle that native code still holds survives whole, and so does a live
  // object that garbage pointed to.
  js::Value held = js::Value::new_object();
  js::Value live = js::Value::from_str("x");
  js::Value live_obj = js::Value::new_object();
  {
    js::Value other = js::Value::new_object();
    js::set_property(held, "other", other);
    js::set_property(other, "back", held);
    js::set_property(other, "text", live);
    js::Value junk = js::Value::new_object();
    js::set_property(junk, "self", junk);
    js::set_property(junk, "live", live_obj);
  }
  js::collect_cycles();
  js::Value back = js::get_own(*js::get_own(held, "other"), "back").value_or(js::Value());
  EXPECT_TRUE(js::strict_equals(back, held));
  EXPECT_EQ(js::get_own(*js::get_own(held, "other"), "text")->str(), "x");
  EXPECT_EQ(live_obj.cell()->strong, 1u);  // the junk's reference went with it
  back = {};
  held = {};
  live = {};
  live_obj = {};
  js::collect_cycles();
  EXPECT_EQ(js::live_heap_cells(), before);
}

// A release that leaves an object holding nothing buffers nothing; the
// cycle it joins later is still found from the release that ends it, through
// properties and through a promise's reactions alike.
TEST(Cycles, ObjectsReleasedWhileEmptyAreCollectedOnceInACycle) {
  js::collect_cycles(js::Collection::Full);
  size_t before = js::live_heap_cells();
  size_t roots = js::possible_root_count();
  {
    js::Value o = js::Value::new_object();
    js::Value p = js::new_promise(0, js::Value());
    { js::Value copy = o, other = p; }
    EXPECT_EQ(js::possible_root_count(), roots);
    js::set_property(o, "self", o);
    // The holder goes first and a collection keeps it (the promise is still
    // held here): only the promise's own release can find the cycle then.
    js::Value holder = js::Value::new_object();
    js::set_property(holder, "p", p);
    js::add_promise_reaction(p, holder);
    holder = {};
    js::collect_cycles(js::Collection::Full);
    EXPECT_GT(js::live_heap_cells(), before);
  }
  js::collect_cycles(js::Collection::Full);
  EXPECT_EQ(js::live_heap_cells(), before);
}

// An object holding itself, buffered as a possible root.
js::Value self_cycle() {
  js::Value o = js::Value::new_object();
  js::set_property(o, "self", o);
  { js::Value dropped = o; }
  return o;
}

TEST(Cycles, YoungCollectionsLeaveOldDataToFullOnes) {
  js::collect_cycles();
  size_t before = js::live_heap_cells();
  size_t old_before = js::old_node_count();
  // A cycle that outlived a collection is old: a young collection leaves it
  // when it becomes garbage, a full one frees it.
  js::Value aged = self_cycle();
  js::collect_cycles(js::Collection::Young);
  EXPECT_GT(js::old_node_count(), old_before);
  aged = {};
  self_cycle();  // young garbage beside it
  js::collect_cycles(js::Collection::Young);
  EXPECT_EQ(js::live_heap_cells(), before + 1);
  js::collect_cycles(js::Collection::Full);
  EXPECT_EQ(js::live_heap_cells(), before);
  EXPECT_EQ(js::old_node_count(), old_before);

  // Young garbage holding the only reference of an old object that holds the
  // only reference of a young one: the young one survives the young
  // collection's passes and goes with the old object when the garbage is freed.
  js::Value old_obj = js::Value::new_object();
  { js::Value buffered = old_obj; }
  js::collect_cycles(js::Collection::Young);
  {
    js::Value young = js::Value::object_from_pairs({{"v", js::Value::from_str("text")}});
    js::set_property(old_obj, "young", young);
    js::Value garbage = self_cycle();
    js::set_property(garbage, "old", old_obj);
    old_obj = {};
  }
  js::collect_cycles(js::Collection::Young);
  EXPECT_EQ(js::live_heap_cells(), before);

  // Old roots past a quarter of the old population bring about a full
  // collection from the due check.
  std::vector<js::Value> olds;
  for (size_t i = 0; i < js::kCycleRootThreshold + 1; ++i) olds.push_back(self_cycle());
  js::collect_cycles(js::Collection::Young);
  olds.clear();
  EXPECT_GE(js::possible_root_count(), js::kCycleRootThreshold);
  js::collect_cycles_if_due();
  EXPECT_EQ(js::live_heap_cells(), before);
}

TEST(Cycles, SurvivorsOfAYoungCollectionAreNotBufferedAgain) {
  js::collect_cycles();
  size_t old_before = js::old_node_count();
  // Live cycles, each buffered once by a dropped copy: the young collection
  // keeps them all and lets go of its own holds without buffering them again
  // (which would have the next due check start a full collection over them).
  std::vector<js::Value> live;
  for (int i = 0; i < 1000; ++i) live.push_back(self_cycle());
  EXPECT_GE(js::possible_root_count(), 1000u);
  js::collect_cycles(js::Collection::Young);
  EXPECT_EQ(js::possible_root_count(), 0u);
  EXPECT_EQ(js::old_node_count(), old_before + 2000);  // each object and its list
  // They still go once they are garbage.
  size_t cells = js::live_heap_cells();
  live.clear();
  EXPECT_GE(js::possible_root_count(), 1000u);
  js::collect_cycles(js::Collection::Full);
  EXPECT_EQ(js::live_heap_cells(), cells - 1000);
  EXPECT_EQ(js::old_node_count(), old_before);
}

// A young collection that finds no garbage (a tree with parent links, all
// of it held) leaves every count as it was: the tree still reads whole, and
// once its holder goes a full collection frees every cell, no more and no
// fewer; a tree without cycles then goes by its counts alone.
TEST(Cycles, AYoungCollectionWithNoGarbageLeavesTheCountsExact) {
  js::collect_cycles();
  const size_t before = js::live_heap_cells();
  auto tree = [](bool parent_links) {
    js::Value root = js::Value::new_object();
    std::vector<js::Value> level{root};
    for (int depth = 0; depth < 6; ++depth) {
      std::vector<js::Value> next;
      for (const js::Value& node : level) {
        for (const char* side : {"left", "right"}) {
          js::Value child = js::Value::object_from_pairs({{"leaf", js::Value::new_array({js::Value::number(depth)})}});
          if (parent_links) js::set_property(child, "up", node);
          js::set_property(node, side, child);
          next.push_back(child);
        }
      }
      level = std::move(next);
    }
    return root;  // the copies in `level` are dropped: every inner node is buffered
  };
  for (bool parent_links : {true, false}) {
    SCOPED_TRACE(parent_links ? "with parent links" : "without");
    js::Value root = tree(parent_links);
    const size_t made = js::live_heap_cells() - before;
    js::collect_cycles(js::Collection::Young);
    EXPECT_EQ(js::live_heap_cells() - before, made);
    js::Value deepest = root;
    for (int depth = 0; depth < 6; ++depth) deepest = *js::get_own(deepest, depth % 2 ? "left" : "right");
    ASSERT_TRUE(deepest.is_object());
    EXPECT_TRUE(js::get_own(deepest, "leaf")->is_array());
    deepest = {};
    root = {};
    if (parent_links) {
      EXPECT_GT(js::live_heap_cells(), before);
      js::collect_cycles(js::Collection::Full);
    }
    EXPECT_EQ(js::live_heap_cells(), before);
  }
}

TEST(Cycles, ScriptCyclesLeaveNoCellBehind) {
  const char* scripts[] = {
      "var o = {}; o.self = o; 0",
      "function outer() { function inner() { return 1; } return inner(); } for (var i = 0; i < 1000; i++) outer();",
      "var a = [1]; a.push(a); var f = function () { return a; }; a.push(f); 0",
      "function* g() { yield 1; } var it = g(); it.next();",
      "(function () { var x = {}; x.f = function () { return x; }; with (x) { f(); } })()",
  };
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // One warm-up pass: per-thread tables made on first use live on.
    for (const char* s : scripts) (void)js::eval_in_fresh_realm(s);
    size_t before = js::live_heap_cells();
    for (const char* s : scripts) {
      js::EvalResult r = js::eval_in_fresh_realm(s);
      EXPECT_TRUE(r.ok) << s << " " << r.error;
      r = {};
      EXPECT_EQ(js::live_heap_cells(), before) << s;
    }
    // The evaluation's own value outlives the realm; the cycles around it go
    // with the last holder.
    js::EvalResult kept = js::eval_in_fresh_realm("var o = {a: [1, 2]}; var c = {o: o}; c.c = c; o.c = c; o");
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(js::get_member(js::get_member(kept.value, "a"), "length").to_number(), 2);
    EXPECT_EQ(js::get_member(js::get_member(js::get_member(kept.value, "c"), "o"), "a").kind(),
              js::ValueKind::Array);
    kept = {};
    js::collect_cycles();
    EXPECT_EQ(js::live_heap_cells(), before);
  });
}

TEST(Cycles, MemoryStaysFlatWhileCalling) {
  // Every call of `outer` leaves a scope holding a closure that holds the
  // scope; the collector keeps the live count bounded while the loop runs.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    double peak = peak_live_cells(
        "function outer(n) { function inner() { return n; } var o = {f: inner}; o.o = o; return inner(); }",
        "outer(i)", 1'000'000);
    EXPECT_LT(peak, 20.0 * js::kCycleRootThreshold);
    // The same through a scope past eight bindings, the cycle held by one of
    // the later ones.
    peak = peak_live_cells(
        "function wide(n) { var a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, j = 9, k = 10;"
        " function inner() { return n + k; } var o = {f: inner}; o.o = o; return inner(); }",
        "wide(i)", 200'000);
    EXPECT_LT(peak, 20.0 * js::kCycleRootThreshold);
  });
}

TEST(Cycles, SuspendedGeneratorsAreTraced) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // Each round leaves a suspended generator whose saved scope holds the box
    // that holds the generator: a cycle through the Vm's table of states.
    // Others are dropped plainly, or finish.
    double peak = peak_live_cells(
        "function round(i) { var box = {}; function* gen() { var b = box; yield i; yield i + 1; }"
        " var it = gen(); box.it = it; it.next(); var lone = gen(); lone.next();"
        " var done = gen(); done.next(); done.next(); done.next(); }",
        "round(i)", 100'000);
    EXPECT_LT(peak, 20.0 * js::kCycleRootThreshold);
    // The entries of gone generators are used again.
    js::EvalResult entries = js::eval_in_fresh_realm(
        "function* gen() { yield 1; } function* kept() { yield 100; } var keep = kept();"
        " for (var i = 0; i < 10000; i++) { var g = gen(); g.next(); } keep.next().value + generatorEntries()",
        with_live_cells());
    ASSERT_TRUE(entries.ok) << entries.error;
    EXPECT_GE(entries.value.to_number(), 100 + 2);  // the kept one's entry was not given away
    EXPECT_LE(entries.value.to_number(), 100 + 3);

    // What only a live suspended generator holds survives the collections
    // that garbage elsewhere brings about, and resumes intact.
    const char* kept =
        "function* g() { var o = {v: 42}; o.self = o; var list = [o]; list.push(list); yield 1;"
        " yield o.v + list[0].v; }"
        "var it = g(); it.next(); for (var i = 0; i < 100000; i++) { var t = {}; t.t = t; }"
        "it.next().value";
    js::EvalResult r = js::eval_in_fresh_realm(kept, with_live_cells());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.to_number(), 84);
  });
}

TEST(Cycles, AThreadsEndFreesTheCyclesItsRealmsHandedOut) {
  // A realm's completion value in a cycle (an object holding itself, two
  // audio nodes feeding each other), dropped after the realm has ended on a
  // thread that runs no realm again: the thread's end collects it. The
  // document hung on the cycle shows from outside whether it went.
  const char* scripts[] = {
      "var o = {}; o.self = o; o",
      "var ctx = new OfflineAudioContext(1, 2, 44100); var a = ctx.createGain(), b = ctx.createGain();"
      " a.connect(b); b.connect(a); a",
  };
  for (const char* s : scripts) {
    std::weak_ptr<dom::SharedDocument::element_type> watched;
    base::run_with_stack(base::kEngineThreadStack, [&] {
      dom::SharedDocument doc = dom::make_shared_document();
      watched = doc;
      js::EvalResult r = js::eval_in_fresh_realm(s);
      ASSERT_TRUE(r.ok) << s << " " << r.error;
      js::set_property(r.value, "doc", js::Value::new_dom_node(doc, doc->borrow()->root()));
    });
    EXPECT_TRUE(watched.expired()) << s;
  }
}

TEST(Cycles, LongChainsReleaseWithoutRecursion) {
  // Ten million linked objects: releasing the head must not recurse once per
  // link (this runs on the test's ordinary stack).
  size_t before = js::live_heap_cells();
  js::Value head = js::Value::new_object();
  for (int i = 0; i < 10'000'000; ++i) {
    std::vector<js::Value> link;
    link.push_back(std::move(head));
    head = js::Value::new_array(std::move(link));
  }
  head = js::Value();
  EXPECT_EQ(js::live_heap_cells(), before);
  // A list built by script, dropped with its realm.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm(
        "var head = null; for (var i = 0; i < 200000; i++) head = {next: head, v: [i]}; 0", with_live_cells());
    EXPECT_TRUE(r.ok) << r.error;
  });
}

}  // namespace cycles_test
