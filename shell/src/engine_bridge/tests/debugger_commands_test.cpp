#include "engine_bridge/debugger_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "base/json.h"
#include "joined_engine.h"

namespace {

using engine_bridge::EngineBridge;

TEST(DebuggerTexts, StepStateWithoutAPauseIsTheFixed39Characters) {
  const std::string text = engine_bridge::step_state_text(std::nullopt);
  EXPECT_EQ(text, R"({"parked":false,"line":0,"paused":null})");
  EXPECT_EQ(text.size(), 39u);
  js::DebuggerSnapshot s{R"({"reason":"breakpoint"})", 7, true, 12};
  EXPECT_EQ(engine_bridge::step_state_text(s), R"({"parked":true,"depth":7,"line":12,"paused":{"reason":"breakpoint"}})");
}

TEST(DebuggerTexts, TimelineEscapesItsTextsAndStaysJson) {
  EXPECT_EQ(engine_bridge::timeline_text({}), "[]");
  const std::vector<js::ParkedFrame> frames = {
      {"breakpoint", "f\"1\"", 3, 1},
      {"step", "line\nfeed\ttab\\\x01", 4, 18446744073709551615ull},
  };
  const std::string text = engine_bridge::timeline_text(frames);
  EXPECT_EQ(text, R"([{"reason":"breakpoint","line":3,"function":"f\"1\"","depth":1},)"
                  R"({"reason":"step","line":4,"function":"line\nfeed\ttab\\\u0001","depth":18446744073709551615}])");
  auto parsed = base::parse_json(text);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->array[1].find("function")->string, "line\nfeed\ttab\\\x01");
}

// One live engine thread whose page is parked at a breakpoint: the direct
// commands answer meanwhile and release it; the engine-road ones wait.
struct ParkedEngine : ::testing::Test {
  engine_bridge_test::JoinedEngine engine;
  EngineBridge* bridge = engine.bridge();

  base::Result<std::string> run(std::string_view line) {
    auto command = engine_bridge::decode_batch_line(line);
    if (!command) return base::fail("decode: " + command.error());
    return engine_bridge::run_engine_command(*bridge, *command);
  }
  std::future<base::Result<std::string>> start(std::string line) {
    return std::async(std::launch::async, [this, line] { return run(line); });
  }
  // Polls the step state (a direct command) until `parked` is as wanted.
  base::JsonValue wait_parked(bool parked) {
    for (int i = 0; i < 2000; ++i) {
      auto state = run(R"({"cmd":"engine_session_debugger_step_state"})");
      auto text = base::parse_json(state.value_or("\"\""));
      auto record = base::parse_json(text ? text->string : "");
      if (record && record->find("parked") && record->find("parked")->boolean == parked) return *record;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "never parked=" << parked;
    return {};
  }
  std::vector<uint32_t> timeline_lines() {
    auto text = base::parse_json(base::parse_json(*run(R"({"cmd":"engine_session_debugger_timeline"})"))->string);
    std::vector<uint32_t> lines;
    for (const auto& e : text->array) lines.push_back(static_cast<uint32_t>(e.find("line")->number));
    return lines;
  }
  void TearDown() override {
    (void)run(R"({"cmd":"engine_session_debugger_control","args":{"resume":true,"clearBreakpoints":true,)"
              R"("interactive":false,"enable":false}})");
  }
};

constexpr std::string_view kPausingPage =
    R"({"cmd":"engine_session_load","args":{"css":"","width":100,"html":"<script>\nvar a = 1;\nvar b = a + 1;\nvar c = b + 1;\nvar d = c + 1;\n</script>"}})";

TEST_F(ParkedEngine, DirectCommandsAnswerWhileTheEngineThreadIsParked) {
  ASSERT_EQ(run(R"({"cmd":"engine_session_debugger_control","args":{"interactive":true,"enable":true,)"
                R"("resume":false,"clearBreakpoints":false,"setBreakpoint":3}})"),
            base::Result<std::string>("null"));
  auto load = start(std::string(kPausingPage));
  base::JsonValue state = wait_parked(true);
  EXPECT_EQ(state.find("line")->number, 3);
  EXPECT_EQ(state.find("paused")->find("reason")->string, "breakpoint");
  EXPECT_EQ(timeline_lines(), std::vector<uint32_t>{3});
  // An engine-road command waits behind the parked load.
  auto sources = start(R"({"cmd":"engine_session_debugger_sources"})");
  EXPECT_EQ(sources.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // Step over twice, then continue; the load then finishes and the queue moves on.
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step","args":{"cmd":"over"}})"), base::Result<std::string>("null"));
  for (int i = 0; i < 400 && timeline_lines().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(timeline_lines(), (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step","args":{"cmd":"OVER"}})"), base::Result<std::string>("null"));
  auto frame = load.get();
  ASSERT_TRUE(frame.has_value()) << frame.error();
  auto src = sources.get();
  ASSERT_TRUE(src.has_value()) << src.error();
  EXPECT_NE(base::parse_json(*src)->string.find("var d = c + 1;"), std::string::npos);
  EXPECT_EQ(timeline_lines(), (std::vector<uint32_t>{3, 4}));  // "OVER" is a plain continue
}

TEST_F(ParkedEngine, StepToAndStepBackReplayARecordedRun) {
  ASSERT_TRUE(run(R"({"cmd":"engine_session_debugger_control","args":{"interactive":true,"enable":true,)"
                  R"("resume":false,"clearBreakpoints":false,"setBreakpoint":2}})"));
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step_back"})"), base::Result<std::string>("false"));
  auto load = start(std::string(kPausingPage));
  wait_parked(true);
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step_back"})"), base::Result<std::string>("false"));  // one pause
  for (int step = 0; step < 2; ++step) {
    const size_t before = timeline_lines().size();
    ASSERT_TRUE(run(R"({"cmd":"engine_session_debugger_step","args":{"cmd":"over"}})"));
    for (int i = 0; i < 400 && timeline_lines().size() == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(timeline_lines(), (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step_to","args":{"k":0}})"), base::Result<std::string>("false"));
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step_to","args":{"k":4}})"), base::Result<std::string>("false"));
  EXPECT_EQ(timeline_lines().size(), 3u);
  // Three pauses: step back lands on the second; the run finishes without parking.
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step_back"})"), base::Result<std::string>("true"));
  ASSERT_TRUE(load.get().has_value());
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step_state"})"),
            base::Result<std::string>(base::json_string(engine_bridge::kNoPauseStepState)));
  EXPECT_EQ(timeline_lines(), std::vector<uint32_t>{});
  // The next run replays the first step and parks at pause 2.
  auto again = start(std::string(kPausingPage));
  EXPECT_EQ(wait_parked(true).find("line")->number, 3);
  EXPECT_EQ(run(R"({"cmd":"engine_session_debugger_step","args":{"cmd":"continue"}})"),
            base::Result<std::string>("null"));
  ASSERT_TRUE(again.get().has_value());
}

TEST(DebuggerControlArgs, ResumeAndClearBreakpointsAreRequired) {
  struct Case {
    const char* line;
    const char* error;  // nullptr: decodes
  };
  const Case cases[] = {
      {R"({"cmd":"engine_session_debugger_control","args":{"clearBreakpoints":false}})", "invalid args `resume` for command `engine_session_debugger_control`: command engine_session_debugger_control missing required key resume"},
      {R"({"cmd":"engine_session_debugger_control","args":{"resume":false}})", "invalid args `clearBreakpoints` for command `engine_session_debugger_control`: command engine_session_debugger_control missing required key clearBreakpoints"},
      {R"({"cmd":"engine_session_debugger_control","args":{"resume":false,"clearBreakpoints":false,"setBreakpoint":-1}})",
       "invalid args `setBreakpoint` for command `engine_session_debugger_control`: expected u32, found -1"},
      {R"({"cmd":"engine_session_debugger_control","args":{"resume":false,"clearBreakpoints":false,"enable":null,"pauseExceptions":null}})",
       nullptr},
      {R"({"cmd":"engine_session_debugger_step"})", "invalid args `cmd` for command `engine_session_debugger_step`: command engine_session_debugger_step missing required key cmd"},
      {R"({"cmd":"engine_session_debugger_step_to","args":{"k":4294967296}})",
       "invalid args `k` for command `engine_session_debugger_step_to`: expected u32, found 4294967296"},
  };
  for (const Case& c : cases) {
    auto decoded = engine_bridge::decode_batch_line(c.line);
    if (!c.error) {
      EXPECT_TRUE(decoded.has_value()) << c.line;
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.line;
      EXPECT_EQ(decoded.error(), c.error);
    }
  }
  // Both false still makes one engine request, answered null.
  auto [tx, rx] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
  EngineBridge bridge(std::move(tx));
  auto control = engine_bridge::decode_batch_line(
      R"({"cmd":"engine_session_debugger_control","args":{"resume":false,"clearBreakpoints":false}})");
  std::promise<base::Result<std::string>> answer;
  (*control)(bridge, [&](base::Result<std::string> r) { answer.set_value(std::move(r)); });
  auto request = rx.recv_for(std::chrono::seconds(5));
  ASSERT_TRUE(request.has_value());
  auto* r = std::get_if<engine_bridge::DebuggerControlRequest>(&*request);
  ASSERT_NE(r, nullptr);
  const engine_bridge::DebuggerControl& c = r->control;
  EXPECT_FALSE(c.resume || c.clear_breakpoints || c.enable || c.interactive || c.pause_exceptions);
  base::Result<std::monostate> done{std::in_place};
  (void)std::move(r->reply).send(std::move(done));
  EXPECT_EQ(answer.get_future().get(), base::Result<std::string>("null"));
}

}  // namespace
