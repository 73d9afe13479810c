// The connection pool against libcurl, both fetching from one loopback nginx:
// a 100 MB body (plain and TLS) and runs of 1,000 small keep-alive GETs.
#include <benchmark/benchmark.h>

#include <string>

#include "nginx_peer.h"
#include "net/pool.h"

namespace {

using nginx_bench::CurlClient;
using nginx_bench::kBigBody;
using nginx_bench::nginx;

// Builds a request without a body; the keep-alive header asks the server to leave the connection
// open for the next one.
net::Bytes get_request(std::string_view path) {
  const std::string text = "GET " + std::string(path) + " HTTP/1.1\r\nHost: a.test\r\nConnection: keep-alive\r\n\r\n";
  return net::Bytes(text.begin(), text.end());
}

void BM_PoolBigBody(benchmark::State& state) {
  auto& peer = nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  // The argument is 0 for plain and 1 for TLS, and it selects the port and the pool's TLS flag
  // together, since each port speaks only one of the two.
  const bool tls = state.range(0) != 0;
  const auto request = get_request("/big");
  for (auto _ : state) {
    auto raw = net::pool::send("a.test", tls ? peer.tls_port : peer.plain_port, tls, request);
    // The reply must hold at least the body's 104,857,600 bytes, because that amount is credited
    // to each iteration below.
    if (!raw || raw->size() < kBigBody) return state.SkipWithError(raw ? "short body" : raw.error().c_str());
    benchmark::DoNotOptimize(raw->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigBody));
}
BENCHMARK(BM_PoolBigBody)->Arg(0)->Arg(1)->ArgName("tls")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlBigBody(benchmark::State& state) {
  auto& peer = nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  const bool tls = state.range(0) != 0;
  const uint16_t port = tls ? peer.tls_port : peer.plain_port;
  // The default version keeps libcurl on HTTP/1.1, matching the pool's request. The client
  // outlives the loop, so its connection can be reused.
  CurlClient client(port);
  // The scheme must agree with the port, or libcurl would speak plain HTTP to the TLS port or the
  // reverse.
  const std::string url = std::string(tls ? "https" : "http") + "://a.test:" + std::to_string(port) + "/big";
  for (auto _ : state) {
    if (!client.get(url)) return state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigBody));
}
BENCHMARK(BM_CurlBigBody)->Arg(0)->Arg(1)->ArgName("tls")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PoolSmallGets(benchmark::State& state) {
  auto& peer = nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  const auto request = get_request("/small");
  for (auto _ : state) {
    // The GETs run one after another on this thread, so the figure reflects the cost of a single
    // round trip, not of parallel requests.
    for (int i = 0; i < 1000; ++i) {
      auto raw = net::pool::send("a.test", peer.plain_port, false, request);
      if (!raw) return state.SkipWithError(raw.error().c_str());
    }
  }
  // One iteration is 1,000 requests, so the reported rate is in single GETs: 5 iterations count as
  // 5,000 items.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PoolSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlSmallGets(benchmark::State& state) {
  auto& peer = nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  // Made once outside the loop so that the GETs can share its kept-alive connection.
  CurlClient client(peer.plain_port);
  const std::string url = "http://a.test:" + std::to_string(peer.plain_port) + "/small";
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      if (!client.get(url)) return state.SkipWithError("curl failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CurlSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
