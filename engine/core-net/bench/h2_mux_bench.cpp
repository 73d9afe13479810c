// The pool's HTTP/2 path against libcurl's HTTP/2, both fetching from one
// loopback nginx over TLS: a 100 MB body, and 1,000 small GETs sharing one
// connection (the pool from 8 threads, libcurl multiplexing on one handle set).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "nginx_peer.h"
#include "net/pool.h"

namespace {

constexpr int kSmallGets = 1000;
constexpr int kGetThreads = 8;

// The pool is handed HTTP/1.1 text even for the HTTP/2 port. The blank line ends the head, and no
// body follows.
net::Bytes h2_bench_request(std::string_view path) {
  const std::string text = "GET " + std::string(path) + " HTTP/1.1\r\nHost: a.test\r\n\r\n";
  return net::Bytes(text.begin(), text.end());
}

// The port is picked when nginx starts, so the URL can only be built at run time.
std::string h2_bench_url(std::string_view path) {
  return "https://a.test:" + std::to_string(nginx_bench::nginx().h2_port) + std::string(path);
}

void BM_H2PoolBigBody(benchmark::State& state) {
  auto& peer = nginx_bench::nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  const auto request = h2_bench_request("/big");
  for (auto _ : state) {
    auto raw = net::pool::send("a.test", peer.h2_port, true, request);
    // The rate below credits 104,857,600 bytes to each iteration, so a shorter reply has to end
    // the run as an error.
    if (!raw || raw->size() < nginx_bench::kBigBody) {
      return state.SkipWithError(raw ? "short body" : raw.error().c_str());
    }
    benchmark::DoNotOptimize(raw->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nginx_bench::kBigBody));
}
// Wall-clock time is measured because waiting on sockets is part of a fetch, and CPU time would
// leave it out.
BENCHMARK(BM_H2PoolBigBody)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlH2BigBody(benchmark::State& state) {
  auto& peer = nginx_bench::nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  // One client serves all iterations, so libcurl can reuse its connection instead of repeating the
  // TLS handshake.
  nginx_bench::CurlClient client(peer.h2_port, CURL_HTTP_VERSION_2TLS);
  const std::string url = h2_bench_url("/big");
  for (auto _ : state) {
    if (!client.get(url)) return state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nginx_bench::kBigBody));
}
BENCHMARK(BM_CurlH2BigBody)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_H2PoolSmallGets(benchmark::State& state) {
  auto& peer = nginx_bench::nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  const auto request = h2_bench_request("/small");
  // This GET runs before the timed loop, which keeps the setup it causes out of the first
  // measurement.
  if (!net::pool::send("a.test", peer.h2_port, true, request)) return state.SkipWithError("first GET failed");
  for (auto _ : state) {
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kGetThreads; ++t) {
      threads.emplace_back([&] {
        // Each thread claims a request by raising the shared counter. Values 0 to 999 give exactly
        // 1,000 GETs, and each of the 8 threads then draws one value too many and stops, leaving
        // the counter at 1008.
        while (next++ < kSmallGets) {
          if (!net::pool::send("a.test", peer.h2_port, true, request)) ++failed;
        }
      });
    }
    // The threads refer to this iteration's counters, so they must be joined before the counters
    // go out of scope and before the failure count is final.
    for (auto& thread : threads) thread.join();
    if (failed) return state.SkipWithError("a GET failed");
  }
  state.SetItemsProcessed(state.iterations() * kSmallGets);
}
BENCHMARK(BM_H2PoolSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl's multi interface with every transfer multiplexed on one connection.
void BM_CurlH2MultiplexedGets(benchmark::State& state) {
  auto& peer = nginx_bench::nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  // Without this cap libcurl may open further connections once the server's limit on concurrent
  // streams is reached.
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 1L);
  curl_slist* resolve = nginx_bench::curl_resolve(peer.h2_port);
  const std::string url = h2_bench_url("/small");
  std::vector<CURL*> handles(kSmallGets);
  // Sized up front because each handle keeps a pointer to its string, and growing the vector later
  // would move the strings.
  std::vector<std::string> bodies(kSmallGets);
  for (int i = 0; i < kSmallGets; ++i) {
    handles[i] = curl_easy_init();
    nginx_bench::curl_set_common(handles[i], resolve, &bodies[i], CURL_HTTP_VERSION_2TLS);
    curl_easy_setopt(handles[i], CURLOPT_URL, url.c_str());
    // Makes a transfer wait to learn whether a pending connection can multiplex, rather than open
    // its own.
    curl_easy_setopt(handles[i], CURLOPT_PIPEWAIT, 1L);
  }
  // A first transfer opens the connection, as the pool's first GET does.
  CURL* opener = handles[0];
  curl_multi_add_handle(multi, opener);
  // Starting at 1 only gets the loop going; each perform call then stores the number of unfinished
  // transfers. The poll sleeps until there is activity, for 100 ms at most.
  for (int running = 1; running;) {
    curl_multi_perform(multi, &running);
    if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // The opener is also handles[0], and a handle still in the multi cannot be added again by the
  // timed loop.
  curl_multi_remove_handle(multi, opener);
  bool ok = true;
  for (auto _ : state) {
    for (CURL* handle : handles) curl_multi_add_handle(multi, handle);
    for (int running = 1; running;) {
      curl_multi_perform(multi, &running);
      if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    int queued = 0;
    // Results are read before the handles are removed, because removing a handle discards its
    // pending message.
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK) ok = false;
    }
    for (CURL* handle : handles) curl_multi_remove_handle(multi, handle);
  }
  // The handles go first, and the resolve list last because they point to it. Failure is reported
  // only after this, so that path frees everything too.
  for (CURL* handle : handles) curl_easy_cleanup(handle);
  curl_multi_cleanup(multi);
  curl_slist_free_all(resolve);
  if (!ok) return state.SkipWithError("a curl transfer failed");
  state.SetItemsProcessed(state.iterations() * kSmallGets);
}
BENCHMARK(BM_CurlH2MultiplexedGets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
