// The dispatcher's own cost per message, the engine left out (in-memory
// callbacks): a forwarded Runtime.evaluate, a bookkeeping method, and a
// navigation with its ten events.
#include <benchmark/benchmark.h>

#include "cdp_ws/cdp_dispatch.h"

namespace {

// The debugger probe is left unset. The forwarder builds a new string on each call, so that small
// cost is part of the forwarded figure.
cdp_ws::CdpCallbacks memory_callbacks() {
  cdp_ws::CdpCallbacks c;
  c.forward = [](std::string_view, std::string_view) {
    return std::string(R"({"result":{"type":"number","value":2,"description":"2"}})");
  };
  // Navigation must succeed here, because a failed load returns an error reply and queues no
  // events.
  c.navigate = [](std::string_view) -> base::Result<std::monostate> { return std::monostate{}; };
  return c;
}

void run_message(benchmark::State& state, std::string_view text) {
  const cdp_ws::CdpCallbacks callbacks = memory_callbacks();
  cdp_ws::CdpConnState conn;
  cdp_ws::CdpOutbox outbox;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cdp_ws::cdp_dispatch(text, callbacks, conn, outbox));
    // The queue is drained in each round. Left alone it would reach its byte cap and close, and
    // the loop would then time refused sends.
    while (outbox.pop()) {
    }
  }
}

void BM_ForwardedEvaluate(benchmark::State& state) {
  run_message(state, R"({"id":17,"method":"Runtime.evaluate","params":{"expression":"1+1","returnByValue":true},"sessionId":"ombrix-session-1"})");
}
BENCHMARK(BM_ForwardedEvaluate);

void BM_Bookkeeping(benchmark::State& state) {
  run_message(state, R"({"id":3,"method":"Network.setCacheDisabled","params":{"cacheDisabled":true},"sessionId":"ombrix-session-1"})");
}
BENCHMARK(BM_Bookkeeping);

// The reply itself is queued ahead of the events, so cdp_dispatch returns empty text here.
void BM_NavigationEvents(benchmark::State& state) {
  run_message(state, R"({"id":4,"method":"Page.navigate","params":{"url":"https://example.test/page.html"}})");
}
BENCHMARK(BM_NavigationEvents);

}  // namespace
