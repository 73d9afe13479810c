/*
 * Checks the commands that run scripts in a tab, above all the two that wait for an answer. A
 * waiting command sends its script to the fake host and leaves the wait to a BlockingRunner, while
 * the test thread drains the fake so that the answer can arrive; whichever comes first, answer or
 * timeout, goes to the callback. Tests queue the script's result and its delay before the call,
 * since the fake uses them when the script is run. Timings are real, so some tests take seconds.
 */
#include "tabs/tab_scripting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/fake_host.h"

namespace {

using namespace std::chrono_literals;

// A tab "tab-1" in "main", and a blocking pool of plain threads: the test
// thread plays the UI thread, draining the fake's posted answers while the
// wait runs elsewhere.
struct ScriptingFixture : ::testing::Test {
  // Declared before the pool, so it is destroyed after it: the jthreads are joined while the fake
  // still exists.
  host::FakeHost fake;
  std::vector<std::jthread> pool;
  // Counts every callback, also one that comes after the first, so a command that answers twice is
  // noticed. Atomic, since callbacks can run on pool threads while the test thread reads it.
  std::atomic<int> answers{0};
  // Makes the runner refuse the task, standing for a pool that cannot run it.
  bool pool_fails = false;

  void SetUp() override {
    ASSERT_TRUE(fake.create_window("main", {}).has_value());
    ASSERT_TRUE(fake.create_window("win-1", {}).has_value());
    host::WebViewOptions tab;
    tab.tab = true;
    ASSERT_TRUE(fake.create_webview("main", "tab-1", tab).has_value());
    ASSERT_TRUE(fake.create_webview("win-1", "tab-2", tab).has_value());
  }

  tabs::BlockingRunner runner() {
    // Each task gets a thread of its own. On refusal the task is dropped unrun and failed is
    // called on the caller's thread, before the runner returns.
    return [this](std::function<void()> task, std::function<void()> failed) {
      if (pool_fails) return failed();
      pool.emplace_back(std::move(task));
    };
  }

  // Runs a waiting command and drains the fake until it answers.
  template <class Start>
  base::Result<std::string> wait_for(Start start) {
    std::mutex m;
    std::optional<base::Result<std::string>> answer;
    // May run on a pool thread or inside start itself, so the answer is guarded by the mutex. Only
    // the first answer is kept; later ones are just counted.
    start([&](base::Result<std::string> r) {
      std::lock_guard lock(m);
      ++answers;
      if (!answer) answer = std::move(r);
    });
    // Well above the commands' own limit of 3 seconds, so a lost callback ends in "no answer" and
    // not in a test that hangs.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      // Done without holding the mutex: a callback run from the drain would lock it again, and
      // std::mutex is not recursive.
      fake.drain();
      {
        std::lock_guard lock(m);
        if (answer) return *answer;
      }
      std::this_thread::sleep_for(1ms);
    }
    return base::fail("no answer");
  }
  base::Result<std::string> eval(std::string_view id, std::string_view js) {
    return wait_for([&](tabs::ScriptDone done) {
      tabs::eval_in_tab_with_result(fake, "main", id, js, runner(), std::move(done));
    });
  }
  base::Result<std::string> capture(std::string_view id) {
    return wait_for([&](tabs::ScriptDone done) { tabs::capture_tab_state(fake, "main", id, runner(), std::move(done)); });
  }
};

TEST_F(ScriptingFixture, EvalAnswersTheValueAsCompactSortedJson) {
  struct Case {
    base::Result<std::string> reported;
    base::Result<std::string> answer;
  };
  // The answer is parsed and written again, which drops spaces and sorts keys at every level, also
  // inside arrays: {"d":1,"c":true} becomes {"c":true,"d":1}. Array elements keep their order.
  for (const Case& c : {Case{std::string(R"({ "b": [2], "a": 1 })"), std::string(R"({"a":1,"b":[2]})")},
                        Case{std::string(R"("text")"), std::string(R"("text")")},
                        Case{std::string(R"({"z":{"y":null,"x":[{"d":1,"c":true}]}})"),
                             std::string(R"({"z":{"x":[{"c":true,"d":1}],"y":null}})")},
                        // Undefined comes back as null; so does a script that throws.
                        Case{std::string("null"), std::string("null")},
                        Case{base::fail("ReferenceError: nope"), std::string("null")}}) {
    fake.script_results.push_back(c.reported);
    EXPECT_EQ(eval("tab-1", "({b:[2],a:1})"), c.answer);
  }
  EXPECT_EQ(fake.view("tab-1")->scripts.back(), "({b:[2],a:1})") << "the script goes as given";
  // A result that is not valid JSON is an error, unlike a script that throws, which answers null.
  // Only the prefix is checked, as the rest is the parser's wording.
  fake.script_results.push_back(std::string("{"));
  auto bad = eval("tab-1", "x");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("json: ")) << bad.error();
}

TEST_F(ScriptingFixture, EvalWaitsThreeSecondsAndDropsALateAnswer) {
  fake.script_results.push_back(std::string("29"));
  // Just inside the limit of 3 seconds, so the value must still arrive.
  fake.script_delays.push_back(2900ms);
  EXPECT_EQ(eval("tab-1", "late"), base::Result<std::string>("29"));

  fake.script_results.push_back(std::string("31"));
  // Just past the limit, so the command has to give up before this answer is delivered.
  fake.script_delays.push_back(3300ms);
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(eval("tab-1", "later"), base::Result<std::string>(base::fail(std::string(tabs::kEvalTimedOut))));
  // Shows that the wait really lasted about 3 seconds; the 50 ms below that allow for timer slack.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 2950ms);
  // The answer still comes, and finds nobody waiting.
  while (fake.pending_timed() > 0) {
    fake.drain();
    std::this_thread::sleep_for(5ms);
  }
  // Joins all waiting threads, so no callback can still be on its way when the count is read.
  pool.clear();
  // One for the value 29 and one for the timeout. A third would mean that the late answer was
  // reported as well.
  EXPECT_EQ(answers.load(), 2);

  // A callback dropped unrun ends the wait at once.
  fake.script_delays.push_back(-1ms);
  const auto dropped = std::chrono::steady_clock::now();
  EXPECT_EQ(eval("tab-1", "gone"), base::Result<std::string>(base::fail(std::string(tabs::kEvalTimedOut))));
  // The error text is the same as for a timeout, so only the time tells the two apart: less than
  // 2.5 seconds means that the limit was not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, 2500ms);
}

TEST_F(ScriptingFixture, CaptureRunsTheFixedScriptWithinOneAndAHalfSeconds) {
  fake.script_results.push_back(std::string(R"({"scrollY":4,"scrollX":0,"forms":[{"value":"a","key":"#q"}]})"));
  EXPECT_EQ(capture("tab-1"),
            base::Result<std::string>(R"({"forms":[{"key":"#q","value":"a"}],"scrollX":0,"scrollY":4})"));
  EXPECT_EQ(fake.view("tab-1")->scripts.back(), tabs::kCaptureStateScript);
  // Past the capture limit of 1.5 seconds but inside the 3 seconds of eval, so it fails if the two
  // limits are mixed up.
  fake.script_delays.push_back(1700ms);
  EXPECT_EQ(capture("tab-1"), base::Result<std::string>(base::fail(std::string(tabs::kCaptureTimedOut))));
}

TEST_F(ScriptingFixture, WaitingCommandsRefuseOtherWindowsTabsAndReportTheWaitsFailure) {
  // "tab-2" is a real tab, but of "win-1"; it must be refused with the same words as an empty or
  // unknown id.
  for (std::string_view id : {"tab-2", "", "nope"}) {
    const auto no_view = base::Result<std::string>(base::fail("no webview " + std::string(id)));
    EXPECT_EQ(eval(id, "1"), no_view);
    EXPECT_EQ(capture(id), no_view);
    EXPECT_EQ(tabs::eval_in_tab(fake, "main", id, "1").error(), no_view.error());
    EXPECT_EQ(tabs::restore_tab_state(fake, "main", id, base::JsonValue{}).error(), no_view.error());
  }
  // The refusal comes before any script is sent, so the other window's tab has run nothing.
  EXPECT_TRUE(fake.view("tab-2")->scripts.empty());
  // The script cannot be sent at all here, and the host's reason reaches the callback unchanged.
  fake.fail_next("evaluate_script_with_result", "runtime error: failed to send message to the webview");
  EXPECT_EQ(eval("tab-1", "1").error(), "runtime error: failed to send message to the webview");
  // Now the wait itself cannot start, and the callback must still be called, or the command would
  // never answer.
  pool_fails = true;
  EXPECT_EQ(eval("tab-1", "1").error(), tabs::kWaitTaskFailed);
}

TEST_F(ScriptingFixture, RestoreWritesTheSnapshotCompactWithSortedKeysIntoItsScript) {
  struct Case {
    std::string_view snapshot, written;
  };
  for (const Case& c : {
           // Spaces go and keys are sorted at both levels, while the forms stay in their order.
           // The checks on content are left to the page script, so a snapshot of any JSON type is
           // accepted.
           Case{R"({"scrollY": 40, "forms": [{"value": "typed", "key": "#q"}, {"key": "~2", "checked": false}], "scrollX": 5})",
                R"({"forms":[{"key":"#q","value":"typed"},{"checked":false,"key":"~2"}],"scrollX":5,"scrollY":40})"},
           Case{R"({"forms": []})", R"({"forms":[]})"},  // scroll keys missing: the top-left corner
           Case{R"({"scrollX": 1})", R"({"scrollX":1})"},  // forms missing: only scrolls
           Case{R"("a string")", R"("a string")"},
           Case{"12", "12"},
           Case{"null", "null"},  // accepted; the page script throws on it
       }) {
    auto snapshot = base::parse_json(c.snapshot);
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_TRUE(tabs::restore_tab_state(fake, "main", "tab-1", *snapshot)) << c.snapshot;
    const std::string& script = fake.view("tab-1")->scripts.back();
    // The JSON stands between two fixed pieces of script as a literal, not as a quoted string; a
    // snapshot that is itself a string keeps its own quotes.
    EXPECT_EQ(script, std::string(tabs::kRestoreStateHead) + std::string(c.written) + std::string(tabs::kRestoreStateTail));
  }
  // Pins the length of the head, because the comparison above uses the same constant and would not
  // notice an edit to it.
  EXPECT_EQ(tabs::kRestoreStateHead.size(), 24u);
}

}  // namespace
