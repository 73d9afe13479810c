// The interpreter's pause point and `debugger` statement, with a test thread
// playing the debugger: the engine thread parks at each stop and the test
// thread answers with the next step command.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "js/debugger.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace debugger_hook_test {

using js::DebugCommand;
using js::Value;

struct Stop {
  std::string reason;
  uint32_t line;
  std::string function;
  uint64_t depth;
};

// The debugger's side: stops arrive from the engine thread; each is answered
// by the command the script of replies names (continue once it runs out).
class PlayingDebugger {
 public:
  explicit PlayingDebugger(std::vector<DebugCommand> replies, size_t max_stops = 200)
      : replies_(replies.begin(), replies.end()), max_stops_(max_stops) {
    thread_ = std::thread([this] { serve(); });
  }
  ~PlayingDebugger() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      closed_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Called on the engine thread: parks until the debugger thread answers.
  DebugCommand park(Stop stop) {
    std::unique_lock<std::mutex> lock(mu_);
    parked_.push_back(std::move(stop));
    has_answer_ = false;
    cv_.notify_all();
    cv_.wait(lock, [this] { return has_answer_; });
    return answer_;
  }
  std::vector<Stop> stops() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      cv_.wait(lock, [this] { return closed_ || !parked_.empty(); });
      if (parked_.empty()) return;
      seen_.push_back(std::move(parked_.front()));
      parked_.pop_front();
      answer_ = DebugCommand::Continue;
      if (!replies_.empty() && seen_.size() <= max_stops_) {
        answer_ = replies_.front();
        if (replies_.size() > 1) replies_.pop_front();
        else if (seen_.size() >= max_stops_) replies_.clear();
      }
      has_answer_ = true;
      cv_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<DebugCommand> replies_;
  std::deque<Stop> parked_;
  std::vector<Stop> seen_;
  DebugCommand answer_ = DebugCommand::Continue;
  bool has_answer_ = false, closed_ = false;
  size_t max_stops_;
  std::thread thread_;
};

struct Session {
  std::set<uint32_t> breakpoint_lines;
  bool interactive = true;
  bool armed = false;
  bool every_position_a_statement = false;
  std::optional<js::StepRequest> step_at_start;
  PlayingDebugger* debugger = nullptr;
  // What the engine thread's record held after the run.
  uint32_t hits = 0;
  bool scope_captured = false;
  std::optional<std::string> pause_text;
  js::StepRequest step_after;
  size_t described = 0;
};

// Runs a script with the position tables filled from its line table, as the
// page runner fills them before a run.
std::string run(const std::string& source, Session& s) {
  return js_test::script_outcome(source, js::kDefaultStepLimit, [&s](js::Vm& vm) {
    js::DebuggerThreadState& state = js::debugger_thread_state();
    for (const js::LineEntry& e : vm.compiler.code->lines) {
      state.statement_starts.insert(e.index);
      state.line_of_position[e.index] = e.line;
      if (s.breakpoint_lines.count(e.line)) state.breakpoint_positions.insert(e.index);
    }
    if (s.every_position_a_statement)
      for (uint64_t i = 0; i < 4096; ++i) state.statement_starts.insert(i);
    state.has_breakpoint_positions = !state.breakpoint_positions.empty();
    js::debugger_refresh_position_flags();
    state.debugger_interactive = s.interactive;
    state.debug_record.armed = s.armed;
    if (s.step_at_start) js::set_step_request(static_cast<uint8_t>(s.step_at_start->mode), s.step_at_start->depth);
    js::DebuggerSeam seam;
    seam.frame_json = [&s](js::Env&, const std::vector<js::CallFrame>& frames, std::string_view reason,
                           const Value*) {
      ++s.described;
      std::string json = std::string(reason) + "@" + std::to_string(frames.size());
      return js::FrameDescription{Value::from_str(json), json};
    };
    seam.capture_frame_scope = [](js::Env&, const std::vector<js::CallFrame>&) {
      return Value::object_from_pairs({{"captured", Value::boolean(true)}});
    };
    seam.pause = [&s](std::string_view reason, uint32_t line, std::string_view function, uint64_t depth,
                      std::string) {
      if (!s.debugger) return DebugCommand::Continue;
      return s.debugger->park({std::string(reason), line, std::string(function), depth});
    };
    js::set_debugger_seam(std::move(seam));
    // The record is read back as the engine thread ends (this thread-local
    // is made after the debugger state, so it goes first).
    struct ReadBack {
      Session& s;
      ~ReadBack() {
        js::DebuggerThreadState& st = js::debugger_thread_state();
        s.hits = st.debug_record.hits;
        s.pause_text = st.debug_record.pause_text;
        s.scope_captured = st.frame_scope && st.frame_scope->is_object();
        s.step_after = js::step_request();
      }
    };
    thread_local std::optional<ReadBack> read_back;
    read_back.emplace(ReadBack{s});
  });
}

std::string describe(const std::vector<Stop>& stops) {
  std::string out;
  for (const Stop& st : stops)
    out += st.reason + " " + std::to_string(st.line) + " " + st.function + " " + std::to_string(st.depth) + "\n";
  return out;
}

const char* const kCallScript =
    "function callee() {\n"   // 1
    "  var a = 1;\n"          // 2
    "  return a;\n"           // 3
    "}\n"                     // 4
    "var x = 0;\n"            // 5
    "x = callee();\n"         // 6
    "x = x + 1;\n"            // 7
    "x";                      // 8

TEST(DebuggerHook, StepOverIntoAndOut) {
  struct Case {
    const char* name;
    uint32_t breakpoint;
    std::vector<DebugCommand> replies;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"over does not stop in the callee", 6, {DebugCommand::Over, DebugCommand::Continue},
       "breakpoint 6  0\nstep 7  0\n"},
      {"into stops at the callee's first statement", 6, {DebugCommand::Into, DebugCommand::Continue},
       "breakpoint 6  0\nstep 2 callee 1\n"},
      {"over inside the callee stays there", 2, {DebugCommand::Over, DebugCommand::Continue},
       "breakpoint 2 callee 1\nstep 3 callee 1\n"},
      {"out stops after the return", 2, {DebugCommand::Out, DebugCommand::Continue},
       "breakpoint 2 callee 1\nstep 7  0\n"},
  };
  for (const Case& c : cases) {
    PlayingDebugger debugger(c.replies);
    Session s;
    s.breakpoint_lines = {c.breakpoint};
    s.debugger = &debugger;
    EXPECT_EQ(run(kCallScript, s), "2") << c.name;
    EXPECT_EQ(describe(debugger.stops()), c.want) << c.name;
  }
}

TEST(DebuggerHook, LoopBreakpointStopsEveryIterationAndThePausedStatementRuns) {
  PlayingDebugger debugger({DebugCommand::Continue});
  Session s;
  s.breakpoint_lines = {3};
  s.debugger = &debugger;
  EXPECT_EQ(run("var s = 0;\nfor (var i = 0; i < 3; i++) {\n  s += i + 1;\n}\ns", s), "6");
  EXPECT_EQ(describe(debugger.stops()), "breakpoint 3  0\nbreakpoint 3  0\nbreakpoint 3  0\n");
  EXPECT_EQ(s.hits, 3u);
}

TEST(DebuggerHook, RecordsWithoutParkingWhenNotInteractive) {
  PlayingDebugger debugger({DebugCommand::Into});
  Session s;
  s.breakpoint_lines = {7};
  s.interactive = false;
  s.step_at_start = js::StepRequest{0, DebugCommand::Over};
  s.debugger = &debugger;
  EXPECT_EQ(run(kCallScript, s), "2");
  EXPECT_TRUE(debugger.stops().empty());
  // The pending step stopped once at the first statement, and the hit at
  // line 7 was recorded too; each stop cleared the step.
  EXPECT_EQ(s.hits, 2u);
  EXPECT_EQ(s.pause_text.value_or(""), "breakpoint@0");
  EXPECT_TRUE(s.scope_captured);
  EXPECT_EQ(s.step_after.mode, DebugCommand::Continue);
  EXPECT_EQ(s.step_after.depth, 0u);
}

TEST(DebuggerHook, CalleeOfAnotherCodeVectorComparesAsOutermost) {
  // Every position is a step point; from a breakpoint inside outer
  // (identity 1) "over" is answered at every stop. h runs in this run one frame deeper and is
  // skipped; g, made by eval, runs in a nested run at one frame and stops.
  PlayingDebugger debugger({DebugCommand::Over}, 400);
  Session s;
  s.breakpoint_lines = {4};
  s.every_position_a_statement = true;
  s.debugger = &debugger;
  EXPECT_EQ(run("function h() { var hh = 1; return hh; }\n"
                "var g = eval('var g = function () { var gg = 2; return gg; }; g');\n"
                "function outer() {\n"
                "  var t = h();\n"
                "  return t + g();\n"
                "}\n"
                "var r = outer();\n"
                "r",
                s),
            "3");
  std::set<std::string> functions;
  for (const Stop& st : debugger.stops()) {
    functions.insert(st.function);
    if (st.function == "g") {
      EXPECT_EQ(st.depth, 1u);
    }
  }
  EXPECT_TRUE(functions.count("outer")) << describe(debugger.stops());
  EXPECT_TRUE(functions.count("g")) << describe(debugger.stops());
  EXPECT_FALSE(functions.count("h")) << describe(debugger.stops());
}

TEST(DebuggerHook, DebuggerStatementFollowsTheStatementFlag) {
  const char* script = "function f() {\n  debugger;\n  return 1;\n}\nf() + 1";
  {
    PlayingDebugger debugger({DebugCommand::Continue});
    Session s;
    s.armed = false;
    s.debugger = &debugger;
    EXPECT_EQ(run(script, s), "2");
    EXPECT_TRUE(debugger.stops().empty());
    EXPECT_EQ(s.hits, 0u);
    EXPECT_EQ(s.described, 0u);
  }
  {
    PlayingDebugger debugger({DebugCommand::Over, DebugCommand::Continue});
    Session s;
    s.armed = true;
    s.debugger = &debugger;
    EXPECT_EQ(run(script, s), "2");
    // Line 0 and the top frame's name; the step it returns stops at line 3.
    EXPECT_EQ(describe(debugger.stops()), "debuggerStatement 0 f 1\nstep 3 f 1\n");
    EXPECT_EQ(s.hits, 2u);
  }
  {
    Session s;
    s.armed = true;
    s.interactive = false;
    EXPECT_EQ(run("debugger; 5", s), "5");
    EXPECT_EQ(s.hits, 1u);
    EXPECT_EQ(s.pause_text.value_or(""), "debuggerStatement@0");
  }
}

TEST(DebuggerServices, StepRequestScopeAndRecord) {
  std::thread([] {
    js::set_step_request(2, 9);
    EXPECT_EQ(js::step_request().mode, DebugCommand::Into);
    EXPECT_EQ(js::step_request().depth, 9u);
    for (uint8_t other : {0, 7}) {
      js::set_step_request(other, 9);
      EXPECT_EQ(js::step_request().mode, DebugCommand::Continue);
      EXPECT_EQ(js::step_request().depth, 0u);
    }
    EXPECT_FALSE(js::debug_line_at(3).has_value());
    EXPECT_FALSE(js::is_breakpoint_position(0));
    // A second stop's scope replaces the first, which is released.
    size_t before = js::live_heap_cells();
    js::set_frame_scope(Value::new_object());
    js::set_frame_scope(Value::new_object());
    EXPECT_EQ(js::live_heap_cells(), before + 1);
    js::debugger_record_pause(Value::new_object(), "p");
    EXPECT_EQ(js::debugger_thread_state().debug_record.hits, 1u);
    js::debugger_clear_saved_values();
    EXPECT_FALSE(js::debugger_thread_state().debug_record.paused_object.has_value());
    EXPECT_FALSE(js::debugger_thread_state().debug_record.pause_text.has_value());
    EXPECT_FALSE(js::debugger_thread_state().frame_scope.has_value());
    EXPECT_EQ(js::live_heap_cells(), before);
  }).join();
}

}  // namespace debugger_hook_test
