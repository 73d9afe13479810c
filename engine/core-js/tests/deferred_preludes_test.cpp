// Deferred preludes: a realm runs them the first time script reaches for a
// name they make or for the global object, once, in the order deferred, and
// their steps are not the script's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "js/vm.h"

namespace {

struct Outcome {
  std::vector<std::string> lines;
  std::string error;
  int runs = 0;
};

// Two preludes: the first makes `made` on the global object and counts its
// runs, the second makes `later` from what the first made.
Outcome run_with_deferred(const std::string& script, uint64_t step_limit = js::kDefaultStepLimit) {
  Outcome out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.step_limit = step_limit;
    options.extra_globals = [&out](js::Vm& vm) {
      js::defer_prelude(
          vm,
          [&out](js::Vm& realm) {
            ++out.runs;
            (void)js::compile_and_run(
                realm, "globalThis.made = 7; var n = 0; for (var i = 0; i < 1000; i++) n += i; made2 = n;",
                js::Env::new_root());
          },
          "made made2");
      js::defer_prelude(
          vm,
          [](js::Vm& realm) { (void)js::compile_and_run(realm, "later = made + 1;", js::Env::new_root()); },
          "later");
    };
    js::ConsoleEvalResult r = js::eval_with_console(script, options);
    out.lines = std::move(r.lines);
    if (!r.result.ok) out.error = r.result.error;
  });
  return out;
}

TEST(DeferredPreludes, RunOnceOnTheFirstReachForWhatTheyMake) {
  struct Case {
    const char* script;
    const char* line;  // what the script logs
    int runs;
  };
  const Case cases[] = {
      {"console.log(1 + 1)", "2", 0},
      {"var x = 1; let y = 2; function f() { 'use strict'; return this; } console.log(f())", "undefined", 0},
      {"console.log(typeof nosuch)", "undefined", 0},
      {"console.log(made, made)", "7 7", 1},
      {"console.log(typeof made2, made2)", "number 499500", 1},
      {"console.log(later)", "8", 1},
      {"console.log(Object.keys(globalThis).join())", "made", 1},
      {"console.log(this.made)", "7", 1},
      {"console.log((function () { return this.made; })())", "7", 1},
      {"made = 3; console.log(made, later)", "3 8", 1},
      {"var later; console.log(later)", "8", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Outcome o = run_with_deferred(c.script);
    EXPECT_EQ(o.error, "");
    ASSERT_EQ(o.lines.size(), 1u);
    EXPECT_EQ(o.lines[0], c.line);
    EXPECT_EQ(o.runs, c.runs);
  }
}

TEST(DeferredPreludes, TheirStepsAreNotTheScripts) {
  // The first prelude's loop alone is over 1000 steps.
  Outcome o = run_with_deferred("console.log(made2)", 200);
  EXPECT_EQ(o.error, "");
  ASSERT_EQ(o.lines.size(), 1u);
  EXPECT_EQ(o.lines[0], "499500");
  Outcome endless = run_with_deferred("made; for (;;) {}", 200);
  EXPECT_NE(endless.error.find("execution step limit exceeded"), std::string::npos) << endless.error;
}

}  // namespace
