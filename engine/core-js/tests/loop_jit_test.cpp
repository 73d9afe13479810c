// The loop JIT: loop programs give the interpreter's output with the JIT off
// and on, the translation's listings, the tier-up count, and the baseline
// tier's hand-backs, budgets and write-backs run directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/jit.h"
#include "js/object.h"
#include "js/parser.h"
#include "js/vm.h"
#include "jit/baseline.h"
#include "jit/loop_ir.h"
#include "jit_script_run.h"

namespace {

using namespace js;

using ScriptRun = js_test::JitScriptRun;

// The console lines and the outcome of a script, with the JIT on or off for
// the running thread, and what the loop tiers did meanwhile.
ScriptRun run_script(const std::string& source, bool jit, uint64_t step_limit = kDefaultStepLimit) {
  return js_test::run_jit_script(source, jit, step_limit);
}

// What a case must show with the JIT on. Runs needs at least one iteration in the tier and no
// hand-back, HandsBack needs at least one hand-back and says nothing about iterations, and Refused
// needs a refusal and no run at all. The output comparison is the same for all three.
enum class Tier { Runs, HandsBack, Refused };

// The two runs of a case are compared only through their output, so a source has to print, or
// complete with, something that depends on what its loop did.
struct LoopCase {
  const char* name;
  const char* source;
  Tier expect;
};

// A loop tiers up at its 32nd jump back, so a value that turns awkward at i == 40 meets a loop
// already running in the tier. In the nested case both loops make only 30 passes per entry, so the
// inner one gets there because its arrivals add up from one entry to the next. Keep pass counts
// above the threshold when adding a case that expects Runs or HandsBack.
const std::vector<LoopCase> kLoopCases = {
    {"var counter", "var s = 0; for (var i = 0; i < 100; i++) s += i; console.log(s, i);", Tier::Runs},
    {"let counter in a function",
     "function f(n) { let t = 0; for (let k = 0; k < n; k++) t += k * k - (k % 7); return t; } console.log(f(500));",
     Tier::Runs},
    {"number operators",
     "var x = 1, y = 0; for (var i = 0; i < 60; i++) { x = (x * 3 + 1) % 1000003; y ^= (x << 3) | (x >>> 2); y = y & 0xffff;"
     " y += 2 ** 3 / 5; y -= -x % 4; } console.log(x, y, ~y, x >= 10, x <= y, x > y, x != y, x == x);",
     Tier::Runs},
    {"array fill and sum",
     "var a = []; for (var i = 0; i < 80; i++) a[i] = i * i; var s = 0; for (var j = 0; j < a.length; j++) s += a[j];"
     " console.log(s, a.length, a[79], a[80]);",
     Tier::Runs},
    {"writes past the end read back in the same iteration",
     "var a = [1]; var seen = []; for (var i = 0; i < 40; i++) { a[a.length + 2] = i; seen[i] = a.length + ':' + a[a.length - 1]; }"
     " console.log(a.length, seen[0], seen[39], a[2], a[5]);",
     Tier::Runs},
    {"pushes and lengths",
     "var a = [], lens = 0; for (var i = 0; i < 60; i++) { lens += a.push(i, -i); lens += a.length; a[0]; }"
     " console.log(a.length, lens, a[a.length - 1]);",
     Tier::Runs},
    {"object properties",
     "var o = {x: 1, y: 0}; for (var i = 0; i < 70; i++) { o.x += i; o.y = o.x * 2; o['z'] = i; }"
     " console.log(o.x, o.y, o.z, Object.keys(o).join());",
     Tier::Runs},
    {"object literals",
     "var pts = []; for (var i = 0; i < 50; i++) pts.push({x: i, y: -i, x2: i * i}); var t = 0;"
     " for (var j = 0; j < pts.length; j++) t += pts[j].x2 + pts[j].y; console.log(t, JSON.stringify(pts[3]));",
     Tier::Runs},
    {"repeated literal keys", "var o; for (var i = 0; i < 40; i++) o = {a: i, a: -i, b: 1}; console.log(JSON.stringify(o));",
     Tier::Runs},
    {"string building and comparison",
     "var s = '', n = 0; for (var i = 0; i < 50; i++) { s += 'ab' + i; if (s.length > 20 === true) n++; if ('x' + i === 'x7') n += 100; }"
     " console.log(s.length, n, s < 'b', typeof s);",
     Tier::Runs},
    {"character codes",
     "var str = 'h\\u00e9llo w\\u{1F600}rld', h = 0; for (var k = 0; k < 40; k++) for (var q = -1; q <= str.length; q++)"
     " { var c = str.charCodeAt(q); h = (h * 31 + (c === c ? c : 7)) | 0; } console.log(h);",
     Tier::Runs},
    {"nested loops and continue",
     "var s = 0; for (var i = 0; i < 30; i++) { for (var j = 0; j < 30; j++) { if ((i + j) % 3 == 0) { continue; } s += i * j; } }"
     " console.log(s);",
     Tier::Runs},
    {"conditionals and logic",
     "var a = 0, b = 0; for (var i = 0; i < 90; i++) { a += i % 2 ? 1 : -1; b = b || i; b = (b && i) + !i; if (!(i & 4)) a--; }"
     " console.log(a, b);",
     Tier::Runs},
    {"updates in expressions",
     "var a = [0, 0, 0], x = 0, y = 0; for (var i = 0; i < 45; i++) { y += x++; y -= --x; x++; a[i % 3] += i; a[1] *= 1; }"
     " console.log(x, y, a.join());",
     Tier::Runs},
    {"completion value", "var k; for (var i = 0; i < 50; i++) { k = i * 2; }", Tier::Runs},
    {"completion untouched by the body", "7; var i = 0; while (i < 50) i++;", Tier::Runs},
    {"typeof and undefined",
     "var n = 0, u; for (var i = 0; i < 40; i++) { if (typeof (u) === 'undefined') n++; if (u === undefined) n++; u = i > 30 ? 'x' : u; }"
     " console.log(n, u, typeof n);",
     Tier::Refused},
    {"typeof of a value",
     "var n = 0, u, w = [u, 1, 'a', {}]; for (var i = 0; i < 40; i++) { if (typeof w[i % 4] === 'undefined') n++; if (w[i % 4] === undefined) n++; }"
     " console.log(n);",
     Tier::Runs},
    {"a var in the body", "function f() { var t = 0; for (var i = 0; i < 40; i++) { var sq = i * i; t += sq; } return t + sq; } console.log(f());",
     Tier::Runs},
    {"a let in the body", "var t = 0; for (var i = 0; i < 40; i++) { let d = i * 2; const e = d + 1; t += e; } console.log(t);",
     Tier::Runs},
    {"a loop in a called function tiers up",
     "function sum(n) { var t = 0; for (var i = 0; i < n; i++) t += i; return t; }"
     " console.log(sum(100) + sum(50) + sum(1));",
     Tier::Runs},
    // Hand-backs: the interpreter finishes the loop from the last completed iteration.
    {"negation of a string mid-loop",
     "var a = [0], o = {x: 0}, s = 0; for (var i = 0; i < 100; i++) { a[0] = i; o.x = i; s += -(i == 60 ? '7' : i); }"
     " console.log(a[0], o.x, s);",
     Tier::HandsBack},
    {"a getter", "var o = {get v() { return 3; }}, s = 0; for (var i = 0; i < 50; i++) s += o.v; console.log(s);",
     Tier::HandsBack},
    {"an own undefined property", "var o = {v: undefined}, s = 0; for (var i = 0; i < 50; i++) s += o.v === undefined; console.log(s);",
     Tier::HandsBack},
    {"a frozen object",
     "var o = Object.freeze({x: 1}); for (var i = 0; i < 50; i++) o.x = i; console.log(o.x);", Tier::HandsBack},
    {"a frozen object gains no key",
     "var o = Object.freeze({x: 1}); for (var i = 0; i < 50; i++) o.y = i; console.log(o.y, Object.keys(o).join());",
     Tier::HandsBack},
    {"an inherited setter",
     "var log = 0, p = {set v(x) { log += x; }}, o = {__proto__: p}; for (var i = 0; i < 50; i++) o.v = i; console.log(log, o.v);",
     Tier::HandsBack},
    {"the element cap",
     "var a = [], i = 0; try { for (i = 0; i < 50; i++) { a[i] = i; if (i == 40) a[2 ** 27 + i] = 1; } } catch (e) { console.log(e.name, e.message); }"
     " console.log(i, a.length);",
     Tier::HandsBack},
    {"a Math call", "var s = 0; for (var i = 0; i < 50; i++) s += Math.floor(i / 3); console.log(s);", Tier::Runs},
    {"a function call", "function sq(x) { return x * x; } var s = 0; for (var i = 0; i < 50; i++) s += sq(i); console.log(s);",
     Tier::Runs},
    {"a let shadowing a global", "var t = 100, s = 0; for (var i = 0; i < 50; i++) { let t = i; s += t; } console.log(s, t);",
     Tier::HandsBack},
    {"string to number",
     "var s = 0, v = '3', w = {valueOf() { return 2; }}; for (var i = 0; i < 50; i++) { s += v * 1; v = i > 40 ? w : v; }"
     " console.log(s);",
     Tier::HandsBack},
    // Each op that meets a value it does not handle hands back; `w` turns
    // into the awkward value late in the loop.
    {"BitNot of a string", "var s = 0, w = 1; for (var i = 0; i < 50; i++) { s += ~w; if (i == 40) w = '3'; } console.log(s);",
     Tier::HandsBack},
    {"an update of a string", "var s = 0, w = 1; for (var i = 0; i < 50; i++) { w++; if (i == 40) w = '3'; s += w; } console.log(s, w);",
     Tier::HandsBack},
    {"an index into an object",
     "var s = 0, w = [1, 2]; for (var i = 0; i < 50; i++) { s += w[1]; if (i == 40) w = {1: 5}; } console.log(s);", Tier::HandsBack},
    {"an indexed write to an object",
     "var w = [1, 2]; for (var i = 0; i < 50; i++) { w[1] = i; if (i == 40) w = {}; } console.log(w[1]);", Tier::HandsBack},
    {"a push to an object",
     "var w = [], n = 0, alt = {push() { return 100; }}; for (var i = 0; i < 50; i++) { n += w.push(i); if (i == 40) w = alt; }"
     " console.log(n);",
     Tier::HandsBack},
    {"a property of a number",
     "var s = 0, w = {k: 1}; for (var i = 0; i < 50; i++) { s += w.k; if (i == 40) w = 7; } console.log(s);", Tier::HandsBack},
    {"a property write to an array",
     "var w = {k: 1}, alt = [0]; for (var i = 0; i < 50; i++) { w.k = i; if (i == 40) w = alt; } console.log(w.k);", Tier::HandsBack},
    {"the length of a number",
     "var s = 0, w = 'abc'; for (var i = 0; i < 50; i++) { s += w.length; if (i == 40) w = 12; } console.log(s);", Tier::HandsBack},
    {"a character code of a number",
     "var s = 0, w = 'abc'; for (var i = 0; i < 50; i++) { s += w.charCodeAt(1); if (i == 40) w = 12; } console.log(s);",
     Tier::HandsBack},
    {"an object operand",
     "var s = 0, w = 2, alt = {valueOf() { return 9; }}; for (var i = 0; i < 50; i++) { s += w * 2; if (i == 40) w = alt; }"
     " console.log(s);",
     Tier::HandsBack},
    {"a method call", "var o = {f() { return 2; }}, s = 0; for (var i = 0; i < 50; i++) s += o.f(); console.log(s);",
     Tier::Runs},
    // Refusals: the loop stays in the interpreter.
    {"a handler", "var s = 0; for (var i = 0; i < 50; i++) { try { s += i; } catch (e) {} } console.log(s);", Tier::Refused},
    {"a break", "var s = 0; for (var i = 0; i < 50; i++) { if (i == 45) break; s += i; } console.log(s);", Tier::Refused},
    {"a closure", "var fs = []; for (var i = 0; i < 50; i++) fs.push(function () { return i; }); console.log(fs[3]());",
     Tier::Refused},
    {"engine slot names from script are plain keys",
     "var o = {x: 0}; for (var i = 0; i < 50; i++) { o.__frozen__ = true; o.x = i; o['__proto__'] = i; o.__get_y = 5;"
     " o['__sealed__'] = 1; } o.y = 2; console.log(o.x, o.y, o.__get_y, o.__frozen__, Object.keys(o).join());",
     Tier::Runs},
    {"a compound member update", "var o = {n: 0}; for (var i = 0; i < 50; i++) o.n += i; console.log(o.n);", Tier::Runs},
    {"a method of an array literal's element",
     "var st = {items: [], n: {k: 1}}, s = 'abc', t = 0; for (var i = 0; i < 50; i++) { st.items.push(i * 2);"
     " t += st.n.k + [s][0].charCodeAt(i % 3); st.n.k = st.items.length; } console.log(st.items.length, t, st.n.k);",
     Tier::Refused},
    {"pushes through a member receiver",
     "var st = {items: []}, t = 0; for (var i = 0; i < 50; i++) { t += st.items.push(i * 2, i); st.items[0] = t; }"
     " console.log(st.items.length, t, st.items[0]);",
     Tier::Runs},
};

// With OMBRIX_NO_JIT set for the process no tier runs: the tests that count
// on one are skipped (the rest of the suite checks the interpreter alone).
#define SKIP_WITHOUT_JIT() \
  if (!jit_allowed_for_process()) GTEST_SKIP() << "OMBRIX_NO_JIT is set"

// The interpreter's output is the reference, so no expected text is kept with the cases. Matching
// output alone would not show that a tier took part, since a refused loop prints the same text;
// the counters in `stats` settle that for each case.
TEST(LoopJit, LoopProgramsGiveTheInterpretersOutput) {
  SKIP_WITHOUT_JIT();
  for (const LoopCase& c : kLoopCases) {
    ScriptRun off = run_script(c.source, false);
    ScriptRun on = run_script(c.source, true);
    EXPECT_EQ(on.out, off.out) << c.name;
    // Shows that the reference run stayed in the interpreter. Had a tier run here, the comparison
    // above would check the JIT against itself.
    EXPECT_EQ(off.stats.runs, 0u) << c.name;
    switch (c.expect) {
      case Tier::Runs:
        // Counts completed iterations rather than entries, because a loop can be entered and leave
        // at its first test without doing any work.
        EXPECT_GT(on.stats.iterations, 0u) << c.name;
        EXPECT_EQ(on.stats.handed_back, 0u) << c.name;
        break;
      // In the string negation case the iteration with i == 60 cannot finish in the tier, so the
      // interpreter takes it over. The sum ends at -(4950 - 60 + 7) = -4897, which comes out wrong
      // if that iteration is lost or counted twice.
      case Tier::HandsBack: EXPECT_GT(on.stats.handed_back, 0u) << c.name; break;
      case Tier::Refused:
        EXPECT_GT(on.stats.refused, 0u) << c.name;
        EXPECT_EQ(on.stats.runs, 0u) << c.name;
        break;
    }
  }
}

// Pins the threshold from both sides with loops of hot - 1, hot and hot + 5 passes. Only jumps
// back count as arrivals: a loop of 31 passes reaches its head 32 times, counting the first entry,
// and still is not translated.
TEST(LoopJit, TheThirtySecondArrivalTiersUp) {
  SKIP_WITHOUT_JIT();
  // Eager mode tiers up at the first jump back, so the same three checks hold with a threshold of
  // 1.
  const uint64_t hot = jit_eager() ? 1 : 32;
  // The trailing `c` makes the counter the script's completion value, which the run reports as "=>
  // " and the number.
  auto loop_of = [](uint64_t n) { return "var c = 0; for (var i = 0; i < " + std::to_string(n) + "; i++) c++; c"; };
  ScriptRun before = run_script(loop_of(hot - 1), true);
  EXPECT_EQ(before.stats.translated, 0u);
  ScriptRun at = run_script(loop_of(hot), true);
  EXPECT_EQ(at.stats.translated, 1u);
  // With 32 passes the 32nd jump back comes when i is already 32, so the tier is entered once and
  // leaves before completing an iteration.
  EXPECT_EQ(at.stats.runs, 1u);
  EXPECT_EQ(at.stats.iterations, 0u);  // the exit test fails at once
  ScriptRun after = run_script(loop_of(hot + 5), true);
  // With the threshold at 32 the loop has 37 passes. The interpreter does those for i = 0 to 31
  // and the tier does 32 to 36, which makes five.
  EXPECT_EQ(after.stats.iterations, 5u);
  EXPECT_EQ(after.out, "=> " + std::to_string(hot + 5));
}

// One iteration may hold 64 writes waiting for its commit. The loops with 65 are still translated,
// but their iteration is handed back, and the script's result must not change. Property and
// element writes are checked separately.
TEST(LoopJit, PendingWriteLimits) {
  SKIP_WITHOUT_JIT();
  auto writes = [](int n) {
    std::string body;
    // Each assignment goes to a key of its own, so the number of separate writes in an iteration
    // is exactly n.
    for (int k = 0; k < n; ++k) body += "o.p" + std::to_string(k) + " = i; ";
    // Reads the first and the last key written. After the pass with i = 39 both hold 39, hence the
    // 78 expected on either side of the limit.
    return "var o = {}; for (var i = 0; i < 40; i++) { " + body + "} o.p0 + o.p" + std::to_string(n - 1);
  };
  ScriptRun accepted = run_script(writes(64), true);
  EXPECT_EQ(accepted.out, "=> 78");
  EXPECT_EQ(accepted.stats.handed_back, 0u);
  EXPECT_GT(accepted.stats.iterations, 0u);
  ScriptRun refused = run_script(writes(65), true);
  EXPECT_EQ(refused.out, "=> 78");
  // Exactly one, although the loop jumps back several more times after the tier gives up at i =
  // 32: a loop handed back for this reason is not tried again on each arrival.
  EXPECT_EQ(refused.stats.handed_back, 1u);
  auto elements = [](int n) {
    std::string body;
    for (int k = 0; k < n; ++k) body += "a[" + std::to_string(k) + "] = i; ";
    return "var a = []; for (var i = 0; i < 40; i++) { " + body + "} a.length";
  };
  EXPECT_EQ(run_script(elements(64), true).stats.handed_back, 0u);
  EXPECT_EQ(run_script(elements(65), true).stats.handed_back, 1u);
}

// The loop has no exit of its own, so only the step limit can end it. The limit of 20000 leaves
// room for the 32 arrivals, and the error then has to come out of the tier with the same text as
// from the interpreter.
TEST(LoopJit, TheStepLimitStopsBothTheSame) {
  SKIP_WITHOUT_JIT();
  const char* source = "var i = 0; while (true) { i++; }";
  ScriptRun off = run_script(source, false, 20000);
  ScriptRun on = run_script(source, true, 20000);
  EXPECT_EQ(off.out, "Uncaught Error: execution step limit exceeded");
  EXPECT_EQ(on.out, off.out);
  // One entry covers the rest of the run, so the error was raised inside the tier and not after a
  // return to the interpreter.
  EXPECT_EQ(on.stats.runs, 1u);
}

// A realm that ran `setup` with the JIT off, and the translation of the
// first loop of `loop_source` compiled into the same code.
struct DirectLoop {
  std::unique_ptr<Vm> vm = std::make_unique<Vm>();
  Rc<Env> env = Env::new_root();
  // Empty when the translation refuses the loop, or when `loop_source` holds no jump back. Tests
  // must check it before calling run().
  std::optional<TranslatedLoop> loop;

  // Runs `setup` to create the globals, then compiles `loop_source` into the same code without
  // running it. The loop therefore starts from the state `setup` left, and any initializers in
  // `loop_source` have no effect.
  DirectLoop(const std::string& setup, const std::string& loop_source) {
    // Keeps the tiers out of `setup`, so that a later run() is the only tier activity on this
    // realm. The switch belongs to the thread and is set back to false below, whatever it was
    // before.
    set_thread_jit_off(true);
    auto program = parse_program(setup);
    EXPECT_TRUE(program.has_value());
    (void)vm->compiler.compile_program(*program, false, false);
    install_globals(*vm);
    Completion c = enter_interpreter(*vm, vm->compiler.code, 0, {}, env);
    EXPECT_FALSE(c.thrown);
    set_thread_jit_off(false);
    // Compiling appends to the ops already there, so every op from this index on belongs to
    // `loop_source`.
    uint64_t from = vm->compiler.code->ops.size();
    auto body = parse_program(loop_source);
    EXPECT_TRUE(body.has_value());
    (void)vm->compiler.compile_program(*body, false, false);
    const std::vector<Op>& ops = vm->compiler.code->ops;
    for (uint64_t p = from; p < ops.size(); ++p) {
      // A jump to an earlier op closes a loop, while forward jumps, such as those around a branch,
      // fail the first comparison. The lower bound keeps out targets that lie in the ops of
      // `setup`.
      if (ops[p].op == OpCode::Jump && ops[p].n < p && ops[p].n >= from) {
        // The region runs from the jump's target, the loop head, to the jump itself. The search
        // stops here even if the translation is refused, so a refusal is not hidden by a later
        // loop. With nested loops the inner one is found, as its closing jump comes first.
        loop = jit_translate_loop(ops, ops[p].n, p);
        break;
      }
    }
  }
  // Reads the realm's own binding, so a test sees a value only once the tier has written its
  // register back. An array comes out as its elements joined by commas.
  std::string global(const char* name) {
    auto it = vm->globals.find(BindingName(name));
    return it == vm->globals.end() ? "absent" : it->second.to_string();
  }
  // `completion` is the completion value the loop is entered with; it comes back as the outcome's
  // value when no statement in the body replaces it. Dereferences `loop` without a check.
  BaselineOutcome run(Value completion = Value()) { return jit_run_baseline(*loop, *vm, *env, std::move(completion)); }
};

// Iterations 0 to 4 commit. The one with i == 5 writes a[0], writes o.x and pushes to b before it
// reaches -s on a string, so all three effects must be dropped for the interpreter to repeat that
// iteration from its start. This and the tests below call the translator and the baseline
// directly, so they do not need the process switch.
TEST(LoopJit, AHandedBackIterationLeavesTheHeapAsAfterTheLastCommit) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    DirectLoop d("var a = [0, 0], b = [], o = {x: 0}, i = 0, s = 'text', n = 0;",
                 "while (i < 10) { a[0] = i + 100; o.x = i + 100; b.push(i); n = i == 5 ? -s : n; i++; }");
    // ASSERT rather than EXPECT, because run() dereferences the optional. It returns from the
    // lambda alone, which works since the lambda returns void.
    ASSERT_TRUE(d.loop);
    // The 9 stands for a completion from before the loop. It differs from every value the body
    // yields here, so the 4 below can only come from a committed iteration.
    BaselineOutcome out = d.run(Value::number(9));
    EXPECT_EQ(out.status, BaselineOutcome::HandedBack);
    EXPECT_EQ(out.value.to_string(), "4");  // the last committed iteration's i++
    EXPECT_EQ(out.iterations, 5u);
    EXPECT_EQ(d.global("i"), "5");
    // 104 is i + 100 for i = 4. A 105 here would mean that the abandoned iteration's write reached
    // the array.
    EXPECT_EQ(d.global("a"), "104,0");
    EXPECT_EQ(d.global("b"), "0,1,2,3,4");
    auto o = d.vm->globals.find(BindingName("o"));
    EXPECT_EQ(get_own(o->second, "x")->to_string(), "104");
  });
}

// The limit falls in the middle of an iteration, and the error must still leave the globals as the
// last full iteration had them.
TEST(LoopJit, TheStepLimitWritesTheRegistersBack) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    DirectLoop d("var i = 0, a = [0];", "while (i < 1e9) { i++; a[0] = i; }");
    ASSERT_TRUE(d.loop);
    // A count that does not start at zero shows that the tier carries on from the realm's own step
    // count. If it counted from zero, the loop would get about 1000 steps more and i would pass
    // 100.
    d.vm->steps = 1000;
    // 100 iterations of straight-line ops, then 3 more steps.
    d.vm->step_limit = 1000 + d.loop->ops.size() * 100 + 3;
    BaselineOutcome out = d.run();
    EXPECT_EQ(out.status, BaselineOutcome::Threw);
    EXPECT_EQ(out.value.to_string(), "Error: execution step limit exceeded");
    EXPECT_EQ(d.global("i"), "100");
    // The body increments i before storing it, so after 100 full iterations the element holds 100
    // as well. The three extra steps end before the 101st pass changes anything.
    EXPECT_EQ(d.global("a"), "100");
  });
}

// A loop can be entered when its condition is already false. The outcome is then a plain exit,
// with the entry completion passed through and no global touched, including t, which the body
// would have assigned.
TEST(LoopJit, ALoopWhoseFirstTestFailsChangesNothing) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    DirectLoop d("var i = 5, t = 'kept';", "while (i < 3) { i++; t = i; }");
    ASSERT_TRUE(d.loop);
    BaselineOutcome out = d.run(Value::from_str("entry"));
    EXPECT_EQ(out.status, BaselineOutcome::Exit);
    EXPECT_EQ(out.value.to_string(), "entry");
    EXPECT_EQ(d.global("i"), "5");
    EXPECT_EQ(d.global("t"), "kept");
  });
}

// The translation succeeds, and the clash shows only when registers are bound to the realm's
// globals, where t already exists. Binding comes before any op runs, so nothing has to be undone
// and the interpreter starts with i still 0.
TEST(LoopJit, ALetShadowingAGlobalRefusesToBind) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    DirectLoop d("var t = 1, i = 0;", "while (i < 3) { let t = i; i++; }");
    ASSERT_TRUE(d.loop);
    BaselineOutcome out = d.run();
    EXPECT_EQ(out.status, BaselineOutcome::HandedBack);
    EXPECT_EQ(out.iterations, 0u);
    EXPECT_EQ(d.global("i"), "0");
  });
}

// The translation's listing of the first loop of a script.
std::string listing_of(const std::string& source) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    DirectLoop d("", source);
    // Only the translation is examined. The script was compiled but not executed, so it may use
    // names that do not exist.
    out = d.loop ? translated_loop_listing(*d.loop) : "refused";
  });
  return out;
}

// The listings are compared as whole text, so a change to the op names, the numbering or the
// lowering means updating them. Dropped ops become Nop instead of being removed, which keeps the
// later positions unchanged.
TEST(LoopJit, TranslatedLoopListings) {
  // Registers are numbered in order of first use inside the loop, not of declaration: the
  // condition loads i before the body loads s, so i gets 0 and s gets 1.
  EXPECT_EQ(listing_of("var s = 0; for (var i = 0; i < 10; i++) s += i;"),
            "0 LoadReg(0)\n1 PushNum(10.0)\n2 Bin(Lt)\n3 JumpIfFalseExit\n4 Pop\n5 LoadReg(1)\n6 LoadReg(0)\n"
            "7 Bin(Add)\n8 StoreReg(1)\n9 PopCompletion\n10 LoadReg(0)\n11 ToNumeric(2)\n12 StoreReg(0)\n13 Pop\n"
            "14 Back\nregs: \"i\" \"s\"\n");
  // Identifier keys become property ops; a receiver pair before a method
  // call is dropped; a compound member update keeps its Dup.
  EXPECT_EQ(listing_of("var o = {}, a = [], t = 'x'; while (o.n) { o['k'] = a['q']; a.push(t.charCodeAt(0)); o.n -= 1; }"),
            "0 LoadReg(0)\n1 GetProp(0)\n2 JumpIfFalseExit\n3 Pop\n4 LoadReg(0)\n5 Nop\n6 LoadReg(1)\n"
            "7 Nop\n8 GetProp(2)\n9 SetProp(1)\n10 PopCompletion\n11 LoadReg(1)\n12 Nop\n13 Nop\n14 LoadReg(2)\n"
            "15 Nop\n16 Nop\n17 PushNum(0.0)\n18 StrCharCodeAt\n19 ArrayPush(1)\n20 PopCompletion\n21 LoadReg(0)\n"
            "22 Dup\n23 GetProp(0)\n24 PushNum(1.0)\n25 Bin(Sub)\n26 SetProp(0)\n27 PopCompletion\n28 Back\n"
            "regs: \"o\" \"a\" \"t\"\nprops: \"n\" \"k\" \"q\"\n");
  // A let hoisted uninitialized gets its register from its declaration.
  EXPECT_EQ(listing_of("var i = 0, r; while (i < 3) { r = {a: i, b: Math.max(i, 2)}; let d = i; i = i + d + 1; }"),
            "0 LoadReg(0)\n1 PushNum(3.0)\n2 Bin(Lt)\n3 JumpIfFalseExit\n4 Pop\n5 Nop\n6 Nop\n"
            "7 LoadReg(0)\n8 Nop\n9 Nop\n10 Nop\n11 LoadReg(0)\n12 PushNum(2.0)\n"
            "13 MathCall { method: 0, argc: 2 }\n14 MakeObject([\"a\", \"b\"], true)\n15 StoreReg(1)\n"
            "16 PopCompletion\n17 LoadReg(0)\n18 DeclareLetReg(2)\n19 LoadReg(0)\n20 LoadReg(2)\n21 Bin(Add)\n"
            "22 PushNum(1.0)\n23 Bin(Add)\n24 StoreReg(0)\n25 PopCompletion\n26 Nop\n27 Back\n"
            "regs: \"i\" \"r\" \"d\"(let)\nmath: \"max\"\n");
  // A compound write to an element needs the receiver and the index twice, once to read and once
  // to write. Only the presence of the op that copies both is checked.
  EXPECT_NE(listing_of("var a = [1], i = 0; while (i < 2) { a[i] += 2; i++; }").find("Dup2\n"), std::string::npos);
}

// Each source holds one construct that the translator turns down before anything runs. A let
// directly in the body gets a register, but one inside an `if` is refused, as is a name declared
// in an inner block and read again after that block.
TEST(LoopJit, RefusedLoops) {
  for (const char* source : {
           "var i = 0; while (i < 3) { try { i++; } catch (e) {} }",
           "var i = 0; while (i < 3) { i++; if (i == 2) break; }",
           "var i = 0; while (i < 3) { var f = function () {}; i++; }",
           "var i = 0; while (i < 3) { i++; var x = [i]; }",
           "var i = 0; while (i < 3) { i++; typeof nothing; }",
           "var i = 0; while (i < 3) { i++; function g() {} }",
           "var i = 0, o = {}; while (i < 3) { i++; o.__proto__ = null; }",
           "var i = 0, s = ''; while (i < 3) { i++; s = `${i}`; }",
           "var i = 0; while (i < 3) { if (i) { let late = i; } i++; }",
           "var i = 0, s = 0; while (i < 3) { { let w = i; } s += w; i++; }",
       }) {
    EXPECT_EQ(listing_of(source), "refused") << source;
  }
}

// Positions in angle brackets count from the start of the region, while jump targets are absolute.
// Op 0 is therefore op 9 of the code, the exit ->24 is the first op after the region, and the last
// jump goes back to ->9.
TEST(LoopJit, TheRegionDumpOfDebugLevelThree) {
  SKIP_WITHOUT_JIT();
  // The level has to be set before the script runs. The environment is shared by the whole
  // process, so it is unset again before the comparison to keep the dump out of later tests.
  setenv("OMBRIX_JIT_DEBUG", "3", 1);
  testing::internal::CaptureStderr();
  run_script("var n = 0; for (var i = 0; i < 40; i++) n += i;", true);
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("OMBRIX_JIT_DEBUG");
  EXPECT_EQ(err,
            "ombrix core-js: tier-1 region [9..=23]\n"
            "  <  0> Load \"i\"\n"
            "  <  1> PushNum 40\n"
            "  <  2> Bin Lt\n"
            "  <  3> JumpIfFalse ->24\n"
            "  <  4> Pop\n"
            "  <  5> Load \"n\"\n"
            "  <  6> Load \"i\"\n"
            "  <  7> Bin Add\n"
            "  <  8> Store \"n\"\n"
            "  <  9> PopCompletion\n"
            "  < 10> Load \"i\"\n"
            "  < 11> ToNum increment\n"
            "  < 12> Store \"i\"\n"
            "  < 13> Pop\n"
            "  < 14> Jump ->9\n");
}

// Entries are split at commas and trimmed, and those left empty are dropped, so a list of commas
// alone gives no entries.
TEST(LoopJit, SwitchLists) {
  EXPECT_EQ(split_switch_list(",,,"), std::vector<std::string>{});
  EXPECT_EQ(split_switch_list("ads.js,  , tracker "), (std::vector<std::string>{"ads.js", "tracker"}));
  // The spaces around the word, U+3000 and U+00A0, lie outside ASCII, so trimming has to know
  // Unicode white space.
  EXPECT_EQ(split_switch_list("\u3000one\u00a0"), std::vector<std::string>{"one"});
}

}  // namespace
