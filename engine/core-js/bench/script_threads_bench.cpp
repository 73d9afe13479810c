// The script threads against the network stack alone, on loopback peers:
// 10^4 fetches of a 1 KiB body through the fetch host (its pool and its
// poll loop) and through net::script_fetch on the calling thread; 10^5 echo
// messages over one WebSocket through the socket host and through
// net::WebSocket alone, in windows of 100 messages sent, then 100 received.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "loopback.h"
#include "net/cookie.h"
#include "net/fetch_pipeline.h"
#include "net/websocket.h"
#include "url/url.h"

namespace {

constexpr int kHostFetches = 10'000;
constexpr int kEchoWindow = 100;
// One benchmark iteration is one whole window, so the reported time covers 100 messages sent and
// received; 1,000 windows x 100 messages give 100,000.
constexpr int kEchoWindows = 1'000;

// Built on the first call and then kept until the process exits, so both fetch benchmarks talk to
// the same peer on the same port. They ask for the URL before their loops, which keeps its start
// out of the timing.
loopback::ScriptedServer& kib_server() {
  static loopback::ScriptedServer server([](const std::string&, int, int) {
    const std::string body(1024, 'x');
    // The declared length has to equal the body's size, and both benchmarks check their totals
    // against the same 1024.
    return loopback::ScriptedServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1024\r\n\r\n" + body};
  });
  return server;
}

std::string kib_url() { return "http://127.0.0.1:" + std::to_string(kib_server().port()) + "/kib"; }

// Kept outside the benchmark because the plain callback function adds to it; zeroed before each
// run so that a repeated run starts its sum afresh.
size_t g_host_bytes = 0;
void count_host_body(const js::Value&, js::ScriptFetchResult& result) { g_host_bytes += result.body.size(); }

void BM_FetchHostLoopback(benchmark::State& state) {
  const std::string url = kib_url();
  js::set_document_url(url);
  js::set_request_fetcher(js::net_script_fetch_request);
  g_host_bytes = 0;
  for (auto _ : state) {
    js::ScriptFetchRequest request;
    request.url = url;
    request.method = "GET";
    js::fetch_host_start(std::move(request), js::Value(), count_host_body);
    // One fetch is in flight at a time: the next starts only when none is pending, so an iteration
    // measures a full round trip through the host. A poll that did nothing gives up the time
    // slice.
    while (js::fetch_host_pending() > 0)
      if (!js::event_hosts().fetch->poll()) std::this_thread::yield();
  }
  js::set_request_fetcher(nullptr);
  // A failed or cut-off fetch shows up here as a smaller sum: 10,000 rounds must give 10,240,000
  // bytes.
  if (g_host_bytes != size_t{1024} * state.iterations()) state.SkipWithError("short bodies");
}
BENCHMARK(BM_FetchHostLoopback)->Iterations(kHostFetches)->Unit(benchmark::kMicrosecond);

void BM_ScriptFetchLoopback(benchmark::State& state) {
  const url::Url url = *url::parse(kib_url());
  net::FetchRequest request;
  size_t bytes = 0;
  for (auto _ : state) {
    // A new jar each round, so no cookies carry over from one fetch to the next.
    net::CookieJar jar;
    auto r = net::script_fetch(url, request, jar);
    if (r) bytes += r->body.size();
  }
  if (bytes != size_t{1024} * state.iterations()) state.SkipWithError("short bodies");
}
BENCHMARK(BM_ScriptFetchLoopback)->Iterations(kHostFetches)->Unit(benchmark::kMicrosecond);

const std::string kEchoText = "message of the echo benchmark";

void BM_SocketHostEcho(benchmark::State& state) {
  loopback::WebSocketEcho peer(1);
  js::set_document_url("http://127.0.0.1/");
  const uint64_t id = js::spawn_websocket(peer.url());
  int received = 0;
  bool open = false;
  // The connection is opened before the timed loop; sending starts only after the event of kind 0.
  while (!open)
    if (auto e = js::ws_host_poll_event()) open = e->kind == 0;
  for (auto _ : state) {
    for (int i = 0; i < kEchoWindow; ++i) js::ws_host_send(id, kEchoText);
    // The count advances in the body, since an empty poll must not pass for a message.
    for (int got = 0; got < kEchoWindow;) {
      std::optional<js::SocketEvent> e = js::ws_host_poll_event();
      if (!e) {
        std::this_thread::yield();
        continue;
      }
      if (e->kind != 1) {
        state.SkipWithError("socket ended");
        return;
      }
      ++got;
      ++received;
    }
  }
  js::ws_host_close(id);
  // Events still queued are drained up to kind 3 before the id is removed.
  while (true)
    if (auto e = js::ws_host_poll_event(); e && e->kind == 3) break;
  js::ws_host_remove(id);
  state.counters["messages"] = received;
}
BENCHMARK(BM_SocketHostEcho)->Iterations(kEchoWindows)->Unit(benchmark::kMicrosecond);

void BM_WebSocketAloneEcho(benchmark::State& state) {
  loopback::WebSocketEcho peer(1);
  auto socket = net::WebSocket::connect(*url::parse(peer.url()));
  if (!socket) {
    state.SkipWithError(socket.error().c_str());
    return;
  }
  socket->set_read_timeout(std::chrono::milliseconds(150));
  int received = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEchoWindow; ++i) (void)socket->send_text(kEchoText);
    // Each read yields one outcome and any but Text ends the run, so the header can count.
    for (int got = 0; got < kEchoWindow; ++got) {
      if (socket->read_message().kind != net::WsRead::Kind::Text) {
        state.SkipWithError("socket ended");
        return;
      }
      ++received;
    }
  }
  (void)socket->send_close(1000);
  (void)socket->read_message();
  state.counters["messages"] = received;
}
BENCHMARK(BM_WebSocketAloneEcho)->Iterations(kEchoWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
