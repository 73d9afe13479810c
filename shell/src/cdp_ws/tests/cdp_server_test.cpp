// The server over in-memory callbacks, with websocket clients of Boost.Beast.
#include "cdp_ws/cdp_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <mutex>
#include <future>
#include <thread>

#include "engine_bridge/engine_thread.h"
#include "engine_bridge/session_commands.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Client {
  // Declared before the stream that is built on it: members are made in this order and destroyed
  // in reverse.
  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws{io};

  explicit Client(uint16_t port) {
    beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    ws.handshake("127.0.0.1:" + std::to_string(port), "/devtools/page/ombrix");
  }
  // The next text message, or nothing when none comes within the limit (a
  // read still waiting is kept for the next call).
  std::optional<std::string> next(std::chrono::milliseconds limit) {
    // A websocket stream allows one read at a time, so a read left over from a call that timed out
    // is waited for again instead of starting a second.
    if (!pending) {
      pending = true;
      ws.async_read(buffer, [this](beast::error_code ec, size_t) {
        pending = false;
        // Each read error lands here, not just an orderly close, so a test that cares about the
        // reason must look at the close code as well.
        if (ec) {
          closed = true;
          return;
        }
        got = beast::buffers_to_string(buffer.data());
        // async_read appends to the buffer; without this the next message would come back with
        // this one in front.
        buffer.consume(buffer.size());
      });
    }
    // An io_context that ran out of work stays stopped, and run_for would return at once without
    // the restart. The read's handler runs inside run_for on the caller's thread, so the fields
    // need no lock.
    io.restart();
    io.run_for(limit);
    std::optional<std::string> out = std::move(got);
    // A moved-from optional still counts as holding a value; without the reset the next call that
    // times out would return a leftover string instead of nothing.
    got.reset();
    return out;
  }

  beast::flat_buffer buffer;
  bool pending = false;
  bool closed = false;
  std::optional<std::string> got;
};

// The probe's answer, switched by the test.
struct FakeDebugger {
  // The test thread switches the state while the server's side reads it through the probe.
  std::mutex mutex;
  std::optional<std::pair<bool, std::string>> state;
  void set(std::optional<std::pair<bool, std::string>> s) {
    std::lock_guard lock(mutex);
    state = std::move(s);
  }
  std::optional<std::pair<bool, std::string>> get() {
    std::lock_guard lock(mutex);
    return state;
  }
};

TEST(CdpServer, EveryClientSeesOnePauseAndOneResume) {
  auto debugger = std::make_shared<FakeDebugger>();
  cdp_ws::CdpCallbacks callbacks;
  callbacks.forward = [](std::string_view, std::string_view) { return std::string(R"({"result":{}})"); };
  callbacks.navigate = [](std::string_view) -> base::Result<std::monostate> { return std::monostate{}; };
  callbacks.probe = [debugger] { return debugger->get(); };
  // Port 0 lets the system pick a free port, which port() then reports, so tests running side by
  // side do not collide.
  std::unique_ptr<cdp_ws::CdpServer> server = cdp_ws::cdp_listen(0, callbacks, {});
  ASSERT_TRUE(server);
  ASSERT_NE(server->port(), 0);

  Client a(server->port()), b(server->port());
  a.ws.write(asio::buffer(std::string(R"({"id":1,"method":"Page.enable"})")));
  EXPECT_EQ(a.next(std::chrono::seconds(5)), R"({"id":1,"result":{}})");
  // Recorded but not parked: no event.
  debugger->set(std::make_pair(false, std::string(R"({"reason":"other"})")));
  // This also shows that the reply to the first client did not reach the second. The wait has to
  // be longer than the server takes to look at the probe again, or the silence would prove
  // nothing.
  EXPECT_EQ(b.next(std::chrono::milliseconds(400)), std::nullopt);
  debugger->set(std::make_pair(true, std::string(R"({"reason":"other","callFrames":[]})")));
  // The probe's record goes into params unchanged, as JSON and not as a quoted string.
  const std::string paused = R"({"method":"Debugger.paused","params":{"reason":"other","callFrames":[]}})";
  for (Client* c : {&a, &b}) {
    EXPECT_EQ(c->next(std::chrono::seconds(5)), paused);
    EXPECT_EQ(c->next(std::chrono::milliseconds(400)), std::nullopt) << "one pause, one event";
  }
  // A client that connects while parked hears of it too.
  Client late(server->port());
  EXPECT_EQ(late.next(std::chrono::seconds(5)), paused);
  debugger->set(std::nullopt);
  for (Client* c : {&a, &b, &late}) {
    EXPECT_EQ(c->next(std::chrono::seconds(5)), R"({"method":"Debugger.resumed","params":{}})");
    EXPECT_EQ(c->next(std::chrono::milliseconds(400)), std::nullopt);
  }
}

// A client that sends and never reads: once its session holds more than
// 64 MiB of replies, the session is closed as a policy breach (1008).
TEST(CdpServer, AnOutboxPastItsCapClosesTheSession) {
  cdp_ws::CdpCallbacks callbacks;
  // Each reply is 1 MiB plus 12 bytes, so 64 of them already exceed 64 MiB. The 100 requests leave
  // 36 spare for replies that move on into the socket buffers and no longer count as queued.
  const std::string big = R"({"value":")" + std::string(1 << 20, 'x') + "\"}";
  std::atomic<int> answered{0};
  // The callback holds references, so both variables are declared before the server and outlive
  // it.
  callbacks.forward = [&big, &answered](std::string_view, std::string_view) {
    answered.fetch_add(1);
    return big;
  };
  std::unique_ptr<cdp_ws::CdpServer> server = cdp_ws::cdp_listen(0, callbacks, {});
  ASSERT_TRUE(server);
  Client c(server->port());
  constexpr int kRequests = 100;
  for (int i = 0; i < kRequests; ++i) c.ws.write(asio::buffer(std::string(R"({"id":1,"method":"X.y"})")));
  // Nothing is read until the server has stopped answering: on a slow build
  // the replies come slowly, and a client reading early would drain the queue
  // before it ever reached its cap.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // No count equals -1, so the first look cannot be taken for a standstill. With counts of 40, 57
  // and 57 the loop ends at the third look, a second after the last progress.
  int seen = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int now = answered.load();
    if (now == seen || now == kRequests) break;
    seen = now;
  }
  int replies = 0;
  while (!c.closed && replies <= kRequests) {
    // Ten seconds of silence end the loop as well; closed is then still false and the check below
    // fails instead of the test hanging.
    if (!c.next(std::chrono::seconds(10))) break;
    ++replies;
  }
  EXPECT_TRUE(c.closed);
  EXPECT_LT(replies, kRequests);
  EXPECT_EQ(c.ws.reason().code, websocket::close_code::policy_error);
}

// The real engine thread parked at a breakpoint: both clients hear of the
// pause with its record and of the resume; time travel answers meanwhile.
TEST(CdpServer, APauseOfTheEngineThreadReachesEveryClient) {
  // Set before the engine thread starts, since changing the environment while another thread reads
  // it is a data race.
  setenv("OMBRIX_NO_GPU", "1", 1);
  std::unique_ptr<engine_bridge::EngineBridge> bridge = engine_bridge::spawn_engine_thread(std::nullopt);
  // A line that does not decode becomes an error of the same result type, so one assertion covers
  // decoding and running.
  auto run = [&](std::string_view line) {
    auto command = engine_bridge::decode_batch_line(line);
    return command ? engine_bridge::run_engine_command(*bridge, *command) : base::Result<std::string>(base::fail(command.error()));
  };
  std::unique_ptr<cdp_ws::CdpServer> server = cdp_ws::start_cdp_server(*bridge, 0);
  ASSERT_TRUE(server);
  Client a(server->port()), b(server->port());
  ASSERT_TRUE(run(R"({"cmd":"engine_session_debugger_control","args":{"interactive":true,"enable":true,)"
                  R"("resume":false,"clearBreakpoints":false,"setBreakpoint":3}})"));
  // The load gets its answer only after the pause ends, so it waits on a thread of its own; run on
  // this one, it would never reach the step that continues.
  auto load = std::async(std::launch::async, [&] {
    return run(R"({"cmd":"engine_session_load","args":{"css":"","width":100,"html":"<script>\nvar a = 1;\nvar b = a + 1;\nvar c = b + 1;\n</script>"}})");
  });
  std::optional<std::string> paused_a = a.next(std::chrono::seconds(10));
  std::optional<std::string> paused_b = b.next(std::chrono::seconds(10));
  // The record is read directly from the debugger while the thread is parked, so the expected
  // event is built from the engine's own text and not from a copy kept here.
  std::optional<std::pair<bool, std::string>> probe = engine_bridge::debugger_probe();
  ASSERT_TRUE(probe && probe->first);
  const std::string paused = R"({"method":"Debugger.paused","params":)" + probe->second + "}";
  EXPECT_EQ(paused_a, paused);
  EXPECT_EQ(paused_b, paused);
  a.ws.write(asio::buffer(std::string(R"({"id":5,"method":"Debugger.getTimeline"})")));
  std::optional<std::string> timeline = a.next(std::chrono::seconds(5));
  ASSERT_TRUE(timeline);
  EXPECT_TRUE(timeline->starts_with(R"({"id":5,"result":{"timeline":[{"reason":"breakpoint","line":3,)")) << *timeline;
  // This command acts on the debugger's record from the calling thread; one sent through the
  // parked engine thread could not release it.
  ASSERT_TRUE(run(R"({"cmd":"engine_session_debugger_step","args":{"cmd":"continue"}})"));
  ASSERT_TRUE(load.get().has_value());
  for (Client* c : {&a, &b}) EXPECT_EQ(c->next(std::chrono::seconds(5)), R"({"method":"Debugger.resumed","params":{}})");
  (void)run(R"({"cmd":"engine_session_debugger_control","args":{"resume":true,"clearBreakpoints":true,)"
            R"("interactive":false,"enable":false}})");
}

TEST(CdpServer, BindFailureAndThePortInUse) {
  cdp_ws::CdpCallbacks callbacks;
  std::unique_ptr<cdp_ws::CdpServer> first = cdp_ws::cdp_listen(0, callbacks, {});
  ASSERT_TRUE(first);
  // Capture starts after the first server is up, so the text holds what the failing call wrote.
  testing::internal::CaptureStderr();
  std::unique_ptr<cdp_ws::CdpServer> second = cdp_ws::cdp_listen(first->port(), callbacks, {});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(second);
  // Only the beginning is compared, as the rest depends on the system's error text.
  EXPECT_TRUE(err.starts_with("engine: CDP ws bind failed on port " + std::to_string(first->port()) + ": ")) << err;
}

}  // namespace
