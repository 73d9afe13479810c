#include "engine_bridge/call_engine.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine_bridge/session_commands.h"

namespace {

using engine_bridge::EngineBridge;
using engine_bridge::EngineRequest;

base::Result<std::string> run(EngineBridge& bridge, std::string_view line) {
  auto command = engine_bridge::decode_batch_line(line);
  if (!command) return base::fail("decode: " + command.error());
  return engine_bridge::run_engine_command(bridge, *command);
}

constexpr std::string_view kPump = R"({"cmd":"engine_session_pump"})";

TEST(CallEngine, ClosedEngineChannelFailsAtOnceWithThreadGone) {
  auto [tx, rx] = engine_bridge::make_channel<EngineRequest>();
  rx.close();
  EngineBridge bridge(std::move(tx));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(run(bridge, kPump), base::Result<std::string>(base::fail("engine thread gone")));
}

TEST(CallEngine, ARequestLostWithItsThreadGivesReplyLost) {
  auto [tx, rx] = engine_bridge::make_channel<EngineRequest>();
  EngineBridge bridge(std::move(tx));
  // An engine thread that takes one request and ends without answering it;
  // a request still queued behind it is lost as well.
  std::thread engine([rx = std::move(rx)]() mutable {
    std::optional<EngineRequest> taken = rx.recv();
    ASSERT_TRUE(taken.has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rx.close();
  });
  auto first = std::async(std::launch::async, [&] { return run(bridge, kPump); });
  auto second = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return run(bridge, R"({"cmd":"engine_session_inspect"})");
  });
  EXPECT_EQ(first.get(), base::Result<std::string>(base::fail("engine reply lost")));
  const auto second_answer = second.get();
  ASSERT_FALSE(second_answer.has_value());
  // Queued before the end: lost; sent after it: the channel is gone.
  EXPECT_TRUE(second_answer.error() == "engine reply lost" || second_answer.error() == "engine thread gone")
      << second_answer.error();
  engine.join();
}

TEST(CallEngine, ABuilderThatThrowsBreaksTheLockForGood) {
  auto [tx, rx] = engine_bridge::make_channel<EngineRequest>();
  EngineBridge bridge(std::move(tx));
  bool called = false;
  EXPECT_THROW(engine_bridge::call_engine<std::string>(
                   bridge,
                   [](engine_bridge::ReplyTo<std::string>) -> EngineRequest { throw std::runtime_error("builder"); },
                   [&](base::Result<std::string>) { called = true; }),
               std::runtime_error);
  EXPECT_FALSE(called);
  EXPECT_EQ(run(bridge, kPump), base::Result<std::string>(base::fail("engine lock")));
  EXPECT_EQ(rx.recv_for(std::chrono::milliseconds(1)).has_value(), false);  // nothing was sent
}

TEST(CallEngine, AWaitThePoolNeverRunsGivesReplyTaskFailed) {
  auto [tx, rx] = engine_bridge::make_channel<EngineRequest>();
  EngineBridge bridge(std::move(tx));
  std::promise<base::Result<std::string>> answer;
  {
    engine_bridge::Runtime runtime(1, 1);
    runtime.stop();
    engine_bridge::call_engine<std::string>(
        bridge, [](engine_bridge::ReplyTo<std::string> reply) { return engine_bridge::InspectRequest{std::move(reply)}; },
        [&](base::Result<std::string> r) { answer.set_value(std::move(r)); }, runtime);
  }
  EXPECT_EQ(answer.get_future().get(), base::Result<std::string>(base::fail("engine reply task failed")));
  // The request itself was sent.
  EXPECT_TRUE(rx.recv_for(std::chrono::milliseconds(1)).has_value());
}

TEST(CallEngine, CommandsAreServedInTheOrderTheyWereSent) {
  auto [tx, rx] = engine_bridge::make_channel<EngineRequest>();
  EngineBridge bridge(std::move(tx));
  std::vector<std::string> served;
  std::thread engine([&, rx = std::move(rx)]() mutable {
    while (auto r = rx.recv()) {
      auto* key = std::get_if<engine_bridge::KeyRequest>(&*r);
      ASSERT_NE(key, nullptr);
      served.push_back(key->key);
      (void)std::move(key->reply).send(base::fail("served " + key->key));
    }
  });
  std::vector<std::future<base::Result<std::string>>> answers;
  std::mutex order;
  for (const char* k : {"a", "b", "c"}) {
    std::promise<base::Result<std::string>> p;
    answers.push_back(p.get_future());
    engine_bridge::engine_session_key(bridge, k, [p = std::make_shared<decltype(p)>(std::move(p))](auto r) {
      p->set_value(std::move(r));
    });
  }
  EXPECT_EQ(answers[0].get().error(), "served a");
  EXPECT_EQ(answers[1].get().error(), "served b");
  EXPECT_EQ(answers[2].get().error(), "served c");
  bridge.drop_sender();
  engine.join();
  EXPECT_EQ(served, (std::vector<std::string>{"a", "b", "c"}));
}

// Decoded arguments reach the request unchanged; refused ones send nothing.
TEST(EngineCommandArgs, DecodeToTheRequestOrRefuseBeforeSending) {
  auto [tx, rx] = engine_bridge::make_channel<EngineRequest>();
  EngineBridge bridge(std::move(tx));
  auto sent = [&](std::string_view line) -> std::optional<EngineRequest> {
    auto command = engine_bridge::decode_batch_line(line);
    EXPECT_TRUE(command.has_value()) << line << ": " << (command ? "" : command.error());
    if (!command) return std::nullopt;
    (*command)(bridge, [](base::Result<std::string>) {});
    return rx.recv_for(std::chrono::seconds(5));
  };
  auto url = sent(R"({"cmd":"engine_session_load_url","args":{"url":"u","width":0}})");
  EXPECT_EQ(std::get<engine_bridge::LoadUrlRequest>(*url).viewport_h, 0u);
  EXPECT_EQ(std::get<engine_bridge::LoadUrlRequest>(*url).width, 0u);
  url = sent(R"({"cmd":"engine_session_load_url","args":{"url":"u","width":4294967295,"viewportH":null}})");
  EXPECT_EQ(std::get<engine_bridge::LoadUrlRequest>(*url).viewport_h, 0u);
  EXPECT_EQ(std::get<engine_bridge::LoadUrlRequest>(*url).width, 4294967295u);
  auto resize = sent(R"({"cmd":"engine_session_resize","args":{"width":0,"height":5}})");
  EXPECT_EQ(std::get<engine_bridge::ResizeRequest>(*resize).band_h, std::nullopt);
  EXPECT_EQ(std::get<engine_bridge::ResizeRequest>(*resize).width, 0u);
  resize = sent(R"({"cmd":"engine_session_resize","args":{"width":1,"height":5,"bandH":0}})");
  EXPECT_EQ(std::get<engine_bridge::ResizeRequest>(*resize).band_h, std::optional<uint32_t>(0));
  auto scroll = sent(R"({"cmd":"engine_session_scroll","args":{"y":10}})");
  EXPECT_EQ(std::get<engine_bridge::ScrollRequest>(*scroll).band_y, std::nullopt);
  EXPECT_EQ(std::get<engine_bridge::ScrollRequest>(*scroll).y, 10.0f);
  scroll = sent(R"({"cmd":"engine_session_scroll","args":{"y":1.5,"bandY":-2.25}})");
  EXPECT_EQ(std::get<engine_bridge::ScrollRequest>(*scroll).band_y, std::optional<float>(-2.25f));
  auto input = sent(R"({"cmd":"engine_session_input","args":{"x":1,"y":2,"value":" keep  "}})");
  EXPECT_EQ(std::get<engine_bridge::InputRequest>(*input).value, " keep  ");
  auto tick = sent(R"({"cmd":"engine_session_tick","args":{"playheadMs":1e3}})");
  EXPECT_EQ(std::get<engine_bridge::TickRequest>(*tick).playhead_ms, 1000.0);

  struct Refused {
    const char* line;
    const char* error;
  };
  const Refused refused[] = {
      {R"({"cmd":"engine_session_load","args":{"html":"","css":"","width":1.5}})",
       "invalid args `width` for command `engine_session_load`: expected u32, found 1.5"},
      {R"({"cmd":"engine_session_load","args":{"html":"","css":"","width":-1}})",
       "invalid args `width` for command `engine_session_load`: expected u32, found -1"},
      {R"({"cmd":"engine_session_load","args":{"html":"","css":"","width":4294967296}})",
       "invalid args `width` for command `engine_session_load`: expected u32, found 4294967296"},
      {R"({"cmd":"engine_session_load","args":{"html":"","css":"","width":5.0}})",
       "invalid args `width` for command `engine_session_load`: expected u32, found 5.0"},
      {R"({"cmd":"engine_session_load","args":{"css":"","width":5}})", "invalid args `html` for command `engine_session_load`: command engine_session_load missing required key html"},
      {R"({"cmd":"engine_session_click","args":{"x":"1","y":1}})", "invalid args `x` for command `engine_session_click`: expected number, found string"},
      {R"({"cmd":"engine_session_devtools_record","args":{"on":1,"clear":true}})",
       "invalid args `on` for command `engine_session_devtools_record`: expected boolean, found 1"},
      {R"({"cmd":"engine_session_scroll","args":{"y":1,"bandY":"2"}})", "invalid args `bandY` for command `engine_session_scroll`: expected number, found string"},
      {R"({"cmd":"engine_session_warp","args":{}})", "unknown command engine_session_warp"},
      {R"({"args":{}})", "missing argument cmd"},
      {R"({"cmd":"engine_session_pump","args":[1]})", "invalid argument args: expected an object"},
      {R"([1,2])", "missing argument cmd"},
  };
  for (const Refused& r : refused) {
    auto command = engine_bridge::decode_batch_line(r.line);
    ASSERT_FALSE(command.has_value()) << r.line;
    EXPECT_EQ(command.error(), r.error) << r.line;
  }
  EXPECT_FALSE(engine_bridge::decode_batch_line("{\"cmd\":").has_value());
  EXPECT_FALSE(rx.recv_for(std::chrono::milliseconds(1)).has_value());
  EXPECT_EQ(engine_bridge::engine_command_names().size(), 27u);
}

}  // namespace
