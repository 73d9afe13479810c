// The debugger's engine side with real scripts: a test thread plays the
// DevTools side (it watches for a parked engine thread and answers with step
// commands, rewinds and step backs), exceptions recorded by mode, the pause
// limit on an injected clock, the frame descriptions against golden files,
// breakpoint tables across scripts and the session natives.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/thread.h"
#include "js/debugger_engine.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace debugger_engine_test {

using js::DebugCommand;

// The defaults describe an interactive session: the engine thread parks at a stop and waits for a
// command. exceptions is a bare pointer, so it has to point at text that outlives the run, such as
// a literal.
struct EngineSetup {
  std::vector<uint32_t> breakpoints;
  bool interactive = true;
  bool armed = false;
  const char* exceptions = "none";
};

// Runs `source` with the engine side installed and the script noted as the
// page runner notes it; gives the completion text.
std::string run_debugged(const std::string& source, const EngineSetup& setup) {
  // The callback holds copies of setup and source, so it does not depend on the caller's
  // variables. It reads vm.compiler.code->lines, so the source must already be compiled when the
  // callback is called.
  return js_test::script_outcome(source, js::kDefaultStepLimit, [setup, source](js::Vm& vm) {
    js::install_debugger_engine();
    js::debugger_begin_realm();
    // Clearing comes before the adds below; otherwise lines set earlier would remain beside those
    // of this setup.
    js::debugger_clear_breakpoints();
    js::debugger_set_armed(setup.armed);
    js::set_pause_on_exceptions(setup.exceptions);
    // Switched on without resetting the shared record: a rewind's replay
    // queue must reach this run.
    js::debugger_thread_state().debugger_interactive = setup.interactive;
    js::debugger_note_script(vm.compiler.code->lines, source);
    // A breakpoint line is turned into code positions through the line table noted just above.
    for (uint32_t line : setup.breakpoints) js::debugger_add_breakpoint(line);
    js::debugger_begin_run();
  });
}

// The DevTools side: at each stop it reads the stop and answers with the
// next action ("over", "into", "out", "resume"); it gives up after `stops`.
class DevtoolsThread {
 public:
  explicit DevtoolsThread(std::vector<std::string> actions) : actions_(std::move(actions)) {
    // The thread starts in the constructor body, when all members are initialized, because play()
    // uses them at once.
    thread_ = std::thread([this] { play(); });
  }
  // A std::thread that is still joinable when destroyed ends the process, so the destructor joins
  // unless seen() already has.
  ~DevtoolsThread() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Call this after the debugged run has returned. It ends the answering thread, so a later stop
  // would find nobody to resume it. The join also makes it possible to read seen_ without a lock.
  std::vector<std::string> seen() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void play() {
    size_t next = 0;
    while (!done_) {
      std::optional<js::DebuggerSnapshot> snap = js::debugger_snapshot();
      if (!snap || !snap->paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      std::vector<js::ParkedFrame> frames = js::debugger_frames();
      // The list holds one entry per recorded stop, oldest first, not the call stack: four stops
      // in the first test leave four entries. The last entry is the current stop.
      const js::ParkedFrame& last = frames.back();
      seen_.push_back(last.reason + " " + std::to_string(last.line) + " " + last.function);
      // Once the listed actions are used up, further stops are resumed so that the script can
      // finish.
      js::debugger_resume(next < actions_.size() ? actions_[next] : "resume");
      ++next;
      // Wait until the stop has ended before looking again.
      while (!done_) {
        std::optional<js::DebuggerSnapshot> now = js::debugger_snapshot();
        // The engine may already be parked at the next stop when this looks again, so paused alone
        // would seem unchanged; the grown list shows that the stop is a new one. Leaving this loop
        // too early would report one stop twice and post a second command.
        if (!now || !now->paused || js::debugger_frames().size() != frames.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  std::vector<std::string> actions_;
  std::vector<std::string> seen_;
  // Atomic because the owning thread sets it while play() reads it.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

const char* const kCallScript =
    "function callee() {\n"   // 1
    "  var a = 1;\n"          // 2
    "  return a;\n"           // 3
    "}\n"                     // 4
    "var x = 0;\n"            // 5
    "x = callee();\n"         // 6
    "x = x + 1;\n"            // 7
    "x";                      // 8

// Top-level code has an empty function name, so its entries end in a space before the newline.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(DebuggerEngine, DevtoolsThreadStepsRewindsAndStepsBack) {
  js::debugger_reset_state();
  EngineSetup setup;
  setup.breakpoints = {6};
  {
    DevtoolsThread devtools({"into", "over", "out", "resume"});
    EXPECT_EQ(run_debugged(kCallScript, setup), "2");
    EXPECT_EQ(joined(devtools.seen()), "breakpoint 6 \nstep 2 callee\nstep 3 callee\nstep 7 \n");
  }
  EXPECT_EQ(js::debugger_frames().size(), 4u);
  // The history holds the commands given, one for each of the four stops. A rewind replays from
  // it.
  EXPECT_EQ(js::debugger_history_size(), 4u);
  // Stops are numbered from 1, so with four stops 0 and 5 are out of range; a refused rewind
  // changes nothing.
  EXPECT_FALSE(js::debugger_rewind_to(0));
  EXPECT_FALSE(js::debugger_rewind_to(5));
  EXPECT_EQ(js::debugger_frames().size(), 4u);

  // Back to the third stop: the next run replays the first two commands
  // without waiting and parks at the third.
  ASSERT_TRUE(js::debugger_rewind_to(3));
  // A rewind drops the recorded stops and the snapshot; the next run records them again as it
  // replays.
  EXPECT_TRUE(js::debugger_frames().empty());
  EXPECT_FALSE(js::debugger_snapshot());
  {
    DevtoolsThread devtools({"resume"});
    EXPECT_EQ(run_debugged(kCallScript, setup), "2");
    // The replayed "into" and "over" pass stops one and two without parking, so the test thread
    // sees just the third.
    EXPECT_EQ(joined(devtools.seen()), "step 3 callee\n");
  }
  // Replayed stops are recorded as well: two replayed and one parked make three.
  EXPECT_EQ(js::debugger_frames().size(), 3u);

  // Step back from three stops goes to the second.
  ASSERT_TRUE(js::debugger_step_back());
  {
    DevtoolsThread devtools({"resume"});
    EXPECT_EQ(run_debugged(kCallScript, setup), "2");
    EXPECT_EQ(joined(devtools.seen()), "step 2 callee\n");
  }
  js::debugger_reset_state();
  // With no recorded stop there is nothing to step back to, so the call is refused.
  EXPECT_FALSE(js::debugger_step_back());
}

TEST(DebuggerEngine, CommandTextsAndMailbox) {
  EXPECT_EQ(js::debug_command_of("over"), DebugCommand::Over);
  EXPECT_EQ(js::debug_command_of("into"), DebugCommand::Into);
  EXPECT_EQ(js::debug_command_of("out"), DebugCommand::Out);
  // Command words match by exact case, and a text that matches none of them means Continue.
  EXPECT_EQ(js::debug_command_of("OVER"), DebugCommand::Continue);
  EXPECT_EQ(js::debug_command_of("resume"), DebugCommand::Continue);
  // A command posted while nobody is parked is discarded by the next stop,
  // which then waits (here: until the test thread answers).
  js::debugger_reset_state();
  js::debugger_resume("into");
  EngineSetup setup;
  setup.breakpoints = {7};
  DevtoolsThread devtools({"resume"});
  EXPECT_EQ(run_debugged(kCallScript, setup), "2");
  EXPECT_EQ(joined(devtools.seen()), "breakpoint 7 \n");
}

// A clock whose time moves only when the test says so.
class ManualClock final : public js::DebuggerClock {
 public:
  // Waits for a single wake and then reports whether the manual time has reached the deadline. The
  // deadline is computed anew on each call, so a wait begun at 29000 ms ends at 29000 plus its
  // limit. A spurious wake returns false unless time has moved far enough.
  bool wait_timed_out(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::chrono::milliseconds limit) override {
    const uint64_t deadline = now_ms_ + static_cast<uint64_t>(limit.count());
    // Set just before the wait while the lock is held; the test polls it to learn that the engine
    // thread has come to its wait.
    waiting_ = true;
    cv.wait(lock);
    waiting_ = false;
    return now_ms_ >= deadline;
  }
  void advance(std::chrono::milliseconds by) {
    // Time has to move before the wake, or the woken thread could read the old time and park
    // again.
    now_ms_ += static_cast<uint64_t>(by.count());
    js::debugger_wake_waiters();
  }
  std::atomic<bool> waiting_{false};

 private:
  std::atomic<uint64_t> now_ms_{0};
};

TEST(DebuggerEngine, PauseLimitReleasesTheEngineThread) {
  js::debugger_reset_state();
  ManualClock clock;
  js::debugger_set_clock(&clock);
  EngineSetup setup;
  setup.breakpoints = {7};
  std::string outcome;
  // outcome is written on this thread and read after the join, so it needs no lock.
  std::thread engine([&] { outcome = run_debugged(kCallScript, setup); });
  while (!clock.waiting_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Short of the limit the thread stays parked.
  clock.advance(std::chrono::milliseconds(29'000));
  // Gives the woken thread time to leave its stop, so that a release before the limit would show
  // in the checks below.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(js::debugger_snapshot());
  EXPECT_TRUE(js::debugger_snapshot()->paused);
  while (!clock.waiting_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A full limit is added on top of the 29 seconds, so the deadline passes even if the second wait
  // counts its limit from the start.
  clock.advance(js::kDebuggerPauseLimit);
  engine.join();
  // clock is a local variable, so the debugger has to let go of it before the test returns; the
  // engine thread that used it has been joined.
  js::debugger_set_clock(nullptr);
  EXPECT_EQ(outcome, "2");
  EXPECT_EQ(js::debugger_frames().size(), 1u);
  EXPECT_EQ(js::debugger_history_size(), 0u);  // a time-out is no command
  // The snapshot outlives the stop, but no longer says paused.
  EXPECT_FALSE(js::debugger_snapshot()->paused);
}

// The first error is caught and the second leaves f uncaught, so "all" counts two and "uncaught"
// one.
const char* const kThrowScript =
    "try { throw new Error('caught one'); } catch (e) {}\n"
    "function f() { throw new TypeError('left \"alone\"'); }\n"
    "f();";

TEST(DebuggerEngine, ExceptionsRecordedByMode) {
  struct Case {
    const char* mode;
    uint32_t hits;
    const char* reason;
  };
  // "Uncaught" with a capital is not a known mode and records nothing.
  for (const Case& c : {Case{"none", 0, nullptr}, Case{"uncaught", 1, "uncaught exception"},
                        Case{"all", 2, "uncaught exception"}, Case{"Uncaught", 0, nullptr}}) {
    EngineSetup setup;
    setup.interactive = false;
    setup.armed = true;
    setup.exceptions = c.mode;
    uint32_t hits = 0;
    std::optional<std::string> text;
    js_test::script_outcome(kThrowScript, js::kDefaultStepLimit, [&](js::Vm& vm) {
      js::install_debugger_engine();
      js::debugger_set_armed(true);
      js::set_pause_on_exceptions(c.mode);
      js::debugger_set_enabled(false);
      // script_outcome hands back only the completion text, so the record is fetched by a
      // destructor. A thread_local is destroyed when its thread ends, which is after the script
      // has run. The references point at locals of this test, so that thread must have ended
      // before script_outcome returns.
      struct ReadBack {
        uint32_t& hits;
        std::optional<std::string>& text;
        ~ReadBack() {
          hits = js::debug_record_value();
          text = js::debug_record_text();
          // Resets the mode after reading, so that it does not carry over to a later run.
          js::set_pause_on_exceptions("none");
        }
      };
      thread_local std::optional<ReadBack> read_back;
      read_back.emplace(hits, text);
    });
    EXPECT_EQ(hits, c.hits) << c.mode;
    // Rows without a reason recorded no exception, so there is no text to compare.
    if (!c.reason) continue;
    ASSERT_TRUE(text) << c.mode;
    // In mode "all" the text is that of the second exception, so a later record replaces an
    // earlier one. The check stops at the start of the scopes, whose content is left to the golden
    // files.
    EXPECT_TRUE(text->starts_with(std::string("{\"reason\":\"") + c.reason + "\",\"function\":\"f\","
                                  "\"description\":\"TypeError: left \\\"alone\\\"\",\"scopes\":["))
        << *text;
  }
}

// Trailing newlines are stripped because the pause text has none. A missing file gives an empty
// string, so the comparison fails instead of passing unnoticed.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/debugger/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The pause text of the first `debugger;` stop of a script, not interactive.
std::string pause_text_of(const std::string& source) {
  std::string text;
  js_test::script_outcome(source, js::kDefaultStepLimit, [&text](js::Vm&) {
    js::install_debugger_engine();
    // Not enabled, so a stop does not park the thread; armed, so it is still recorded.
    js::debugger_set_enabled(false);
    js::debugger_set_armed(true);
    struct ReadBack {
      std::string& text;
      // "(none)" makes a script that recorded no stop distinct from one whose text is empty.
      ~ReadBack() { text = js::debug_record_text().value_or("(none)"); }
    };
    thread_local std::optional<ReadBack> read_back;
    read_back.emplace(text);
  });
  return text;
}

TEST(DebuggerEngine, FrameJsonGoldenFiles) {
  struct Case {
    const char* file;
    const char* source;
  };
  // The sources hold quotes, backslashes, a tab, a newline and a control character as values, so
  // the files also pin the escaping. The names b and ba share a prefix, and the last case covers a
  // method's this and an undefined argument.
  const std::vector<Case> cases = {
      {"top_level.json", "let c = 3; let b = 'q\"uote'; { let ba = 1.5; debugger; }"},
      {"function_block.json",
       "var outer = 1;\nfunction g(p) { var c = 'q\"uote\\\\'; var b = [1, 2]; var ba = null;\n"
       "  { let inner = 't\\tab\\n\\u0001'; debugger; } }\n"
       "var o = { m: function () { g(7); } }; o.m();"},
      {"method_this.json", "var obj = { name: 'n', run: function (q) { var n = this.name; debugger; return q; } }; obj.run(undefined);"},
  };
  for (const Case& c : cases) EXPECT_EQ(pause_text_of(c.source), golden(c.file)) << c.file;
}

TEST(DebuggerEngine, EscapeKeepsTextAndMarksControlsAndLoneSurrogates) {
  EXPECT_EQ(js::debug_json_escape("a\"b\\c\td\ne\rf\x01g\x1f\xc3\xa9/"), "a\\\"b\\\\c\\td\\ne\\rf\\u0001g\\u001f\xc3\xa9/");
  EXPECT_EQ(js::debug_json_escape("\b\f"), "\\u0008\\u000c");
  // Lone surrogates in their generalized UTF-8 form, and an ill-formed byte.
  EXPECT_EQ(js::debug_json_escape("x\xed\xa0\x80y\xed\xbf\xbfz"), "x\\ud800y\\udfffz");
  // A byte that cannot be part of UTF-8 becomes U+FFFD, whose three bytes are expected here, and
  // the text after it goes on unchanged.
  EXPECT_EQ(js::debug_json_escape("\xff!"), "\xef\xbf\xbd!");
  // U+2028 is above the control range and passes through as it is.
  EXPECT_EQ(js::debug_json_escape("\xe2\x80\xa8"), "\xe2\x80\xa8");
}

TEST(DebuggerEngine, BreakpointTableRebuiltAsScriptsAreAdded) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::DebuggerThreadState& s = js::debugger_thread_state();
    js::debugger_begin_realm();
    js::debugger_clear_breakpoints();
    const std::vector<js::LineEntry> first = {{0, 1}, {4, 3}, {9, 5}};
    const std::vector<js::LineEntry> second = {{20, 2}, {25, 4}, {30, 4}};
    js::debugger_note_script(first, "a");
    js::debugger_add_breakpoint(4);  // resolves to line 5 of the first script
    EXPECT_EQ(s.breakpoint_positions, (std::unordered_set<uint64_t>{9}));
    js::debugger_note_script(second, "b");  // and to line 4 of the second
    EXPECT_EQ(s.breakpoint_positions, (std::unordered_set<uint64_t>{9, 25, 30}));
    EXPECT_TRUE(s.has_breakpoint_positions);
    js::debugger_add_breakpoint(6);  // past the last line of both: nothing
    EXPECT_EQ(s.breakpoint_positions.size(), 3u);
    js::debugger_remove_breakpoint(4);
    EXPECT_TRUE(s.breakpoint_positions.empty());
    EXPECT_FALSE(s.has_breakpoint_positions);
    js::debugger_clear_breakpoints();
    js::debugger_begin_realm();
  });
}

TEST(DebuggerEngine, RecordedSourceAndPossibleLinesWhileArmed) {
  const std::string source = "var a = 1; var b = 2;\n\nfor (var i = 0; i < 2; i++) {\n  a++;\n}\na";
  std::string lines;
  js_test::script_outcome(source, js::kDefaultStepLimit, [&](js::Vm& vm) {
    js::install_debugger_natives(vm);
    js::debugger_begin_realm();
    // A note made while disarmed must not keep its text, or the slot would not match source below.
    js::debugger_note_script(vm.compiler.code->lines, "not recorded: disarmed");
    js::debugger_set_armed(true);
    js::debugger_note_script(vm.compiler.code->lines, source);
    js::Completion c = js::call_function(vm, vm.globals.at(js::BindingKey("__debug_possible_lines")), js::Value(),
                                         nullptr, 0);
    // On a mismatch the slot's own text goes into the result, so the failure message shows what
    // was kept.
    lines = c.value.to_string() + "|" + (js::debug_text_slot() == source ? "source kept" : js::debug_text_slot());
    js::debugger_set_armed(false);
  });
  EXPECT_EQ(lines, "1,3,4,6|source kept");
}

TEST(DebuggerEngine, SessionNatives) {
  auto with_natives = [](const std::string& source) {
    return js_test::script_outcome(source, js::kDefaultStepLimit, [](js::Vm& vm) {
      js::install_debugger_natives(vm);
      js::debugger_set_enabled(false);
      js::debugger_clear_saved_values();
    });
  };
  // join prints null or undefined as nothing, so the leading comma means that __debug_paused()
  // gives no value when nothing is parked. Each call of __debug_frame_scope() makes a new object,
  // hence the false.
  EXPECT_EQ(with_natives("[__debug_paused(), __debug_hits(), __debug_eval_frame('1'), "
                         "typeof __debug_frame_scope(), __debug_frame_scope() === __debug_frame_scope(), "
                         "__debug_possible_lines().length].join()"),
            ",0,<not paused>,object,false,0");
  // A promise's state and result, which no property of the promise shows.
  EXPECT_EQ(with_natives("var r = Promise.reject('e'); r.catch(() => 0);"
                         "[__debug_promise_state(Promise.resolve(4)), __debug_promise_state(r),"
                         " __debug_promise_state(new Promise(() => {})), __debug_promise_state({ _state: 1 }),"
                         " __debug_promise_state(7), __debug_promise_state()].map(String).join('|')"),
            "1,4|2,e|0,|null|null|null");
  // Lines come only from numbers, clamped and cut toward zero.
  EXPECT_EQ(with_natives("__debug_clear_breakpoints(); __debug_set_breakpoint(12.9); __debug_set_breakpoint(-5);"
                         "__debug_set_breakpoint(1e12); __debug_set_breakpoint('13'); __debug_set_breakpoint(NaN);"
                         "__debug_clear_breakpoint(0); 1"),
            "1");
  std::vector<uint32_t> lines;
  js_test::script_outcome("__debug_clear_breakpoints(); __debug_set_breakpoint(12.9); __debug_set_breakpoint(-5);"
                          "__debug_set_breakpoint(1e12); __debug_set_breakpoint('13'); 1",
                          js::kDefaultStepLimit, [&lines](js::Vm& vm) {
                            js::install_debugger_natives(vm);
                            (void)js::debugger_thread_state();  // made before the read-back, so it outlives it
                            struct ReadBack {
                              std::vector<uint32_t>& lines;
                              // Runs as the script's thread ends, after the script has set its
                              // breakpoints; it copies them out and then clears the table.
                              ~ReadBack() {
                                lines = js::debugger_breakpoint_lines();
                                js::debugger_clear_breakpoints();
                              }
                            };
                            thread_local std::optional<ReadBack> read_back;
                            read_back.emplace(lines);
                          });
  // 12.9 is cut to 12, -5 clamps to 0, 1e12 clamps to the largest 32-bit value, and the string
  // '13' is ignored. The lines come back in ascending order, not in the order they were set.
  EXPECT_EQ(lines, (std::vector<uint32_t>{0, 12, 4294967295u}));
  // Exception modes are exact words.
  for (auto [mode, want] : {std::pair{"'uncaught'", 1}, {"'all'", 2}, {"'UNCAUGHT'", 0}, {"", 0}}) {
    // 9 is none of the expected modes, so a read-back that did not run would fail the check.
    uint8_t got = 9;
    js_test::script_outcome(std::string("__debug_pause_exceptions(") + mode + ")", js::kDefaultStepLimit,
                            [&got](js::Vm& vm) {
                              js::install_debugger_natives(vm);
                              (void)js::debugger_thread_state();  // made before the read-back, so it outlives it
                              struct ReadBack {
                                uint8_t& got;
                                ~ReadBack() {
                                  // The modes are stored as 0 for none, 1 for uncaught and 2 for
                                  // all; a call without an argument gives 0.
                                  got = js::debugger_thread_state().debug_record.pause_on_exceptions;
                                  js::set_pause_on_exceptions("none");
                                }
                              };
                              thread_local std::optional<ReadBack> read_back;
                              read_back.emplace(got);
                            });
    EXPECT_EQ(got, want) << mode;
  }
}

TEST(DebuggerEngine, EvaluationInTheStoppedFrame) {
  // Not interactive: the stop is recorded and the script runs on; the scope
  // stays for evaluation afterwards.
  std::string result = js_test::script_outcome(
      "function h() { var v = 2; var w = 'x'; debugger; return v; }\n"
      "h(); [__debug_eval_frame('v + 1'), __debug_eval_frame('w + typeof Math'), __debug_eval_frame('v = 9'),"
      " __debug_eval_frame('v'), __debug_eval_frame('nope'), __debug_eval_frame(')')].join('|')",
      js::kDefaultStepLimit, [](js::Vm& vm) {
        js::install_debugger_natives(vm);
        js::debugger_set_enabled(false);
        js::debugger_set_armed(true);
      });
  // v is 2 at the stop, so v + 1 is 3. The assignment v = 9 writes to the kept scope, so the next
  // read gives 9 although h has already returned. Errors come back as text and are not thrown into
  // the calling script.
  EXPECT_TRUE(result.starts_with("3|xobject|9|9|ReferenceError: nope is not defined|SyntaxError")) << result;
}

}  // namespace debugger_engine_test
