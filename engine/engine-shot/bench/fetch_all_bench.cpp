// shot::fetch_all over 200 small files from a loopback nginx, against
// libcurl's multi interface fetching the same URLs eight at a time, as
// `curl --parallel --parallel-max 8` does. Files of 2 to 40 KB, on one host
// and spread over four loopback hosts (a page's sub-resources usually come
// from several); both keep their connections between iterations.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "loopback.h"
#include "shot/fetch_all.h"

namespace {

constexpr int kBenchFiles = 200;

struct FetchAllSite {
  loopback::TempDir dir;
  loopback::Peer peer;
  uint16_t port = 0;
  bool ready = false;
  FetchAllSite() {
    std::filesystem::create_directories(dir.path() / "www");
    for (int i = 0; i < kBenchFiles; ++i)
      std::ofstream(dir.file("www/r" + std::to_string(i))) << std::string(2048 + (i * 1931) % 38912, 'a' + i % 26);
    port = loopback::free_port();
    std::string listens;
    for (int host = 1; host <= 4; ++host)
      listens += "listen 127.0.0." + std::to_string(host) + ":" + std::to_string(port) + "; ";
    ready = loopback::start_nginx(peer, dir,
                                  "  server { " + listens + "root " + dir.path().string() + "/www; }\n", port);
  }
  // The URLs on one host, or spread over four.
  std::vector<std::string> urls(int hosts) const {
    std::vector<std::string> out;
    for (int i = 0; i < kBenchFiles; ++i)
      out.push_back("http://127.0.0." + std::to_string(1 + i % hosts) + ":" + std::to_string(port) + "/r" +
                    std::to_string(i));
    return out;
  }
};

FetchAllSite& fetch_all_site() {
  static FetchAllSite site;
  return site;
}

void BM_FetchAll(benchmark::State& state) {
  FetchAllSite& site = fetch_all_site();
  if (!site.ready) return state.SkipWithError("nginx did not start");
  std::vector<shot::IndexedUrl> urls;
  for (const std::string& text : site.urls(static_cast<int>(state.range(0))))
    urls.emplace_back(urls.size(), *url::parse(text));
  for (auto _ : state) {
    auto results = shot::fetch_all(urls, std::chrono::steady_clock::now() + std::chrono::seconds(60), {});
    if (results.size() != urls.size()) return state.SkipWithError("a fetch failed");
    benchmark::DoNotOptimize(results);
  }
  state.SetItemsProcessed(state.iterations() * kBenchFiles);
}
BENCHMARK(BM_FetchAll)->Arg(1)->Arg(4)->ArgName("hosts")->Unit(benchmark::kMillisecond)->UseRealTime();

size_t fetch_all_bench_collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// The reference: one multi handle kept across iterations (its connection
// cache too), at most eight transfers at once.
void BM_CurlParallel8(benchmark::State& state) {
  FetchAllSite& site = fetch_all_site();
  if (!site.ready) return state.SkipWithError("nginx did not start");
  const std::vector<std::string> urls = site.urls(static_cast<int>(state.range(0)));
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 8L);
  std::vector<CURL*> easy(urls.size());
  std::vector<std::string> bodies(urls.size());
  for (size_t i = 0; i < urls.size(); ++i) {
    easy[i] = curl_easy_init();
    curl_easy_setopt(easy[i], CURLOPT_URL, urls[i].c_str());
    curl_easy_setopt(easy[i], CURLOPT_WRITEFUNCTION, fetch_all_bench_collect);
    curl_easy_setopt(easy[i], CURLOPT_WRITEDATA, &bodies[i]);
    curl_easy_setopt(easy[i], CURLOPT_ACCEPT_ENCODING, "");
  }
  for (auto _ : state) {
    for (size_t i = 0; i < urls.size(); ++i) {
      bodies[i].clear();
      curl_multi_add_handle(multi, easy[i]);
    }
    int running = 0;
    do {
      curl_multi_perform(multi, &running);
      if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    } while (running);
    int left = 0;
    bool failed = false;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->data.result != CURLE_OK) failed = true;
    for (CURL* e : easy) curl_multi_remove_handle(multi, e);
    if (failed) return state.SkipWithError("curl failed");
  }
  for (CURL* e : easy) curl_easy_cleanup(e);
  curl_multi_cleanup(multi);
  state.SetItemsProcessed(state.iterations() * kBenchFiles);
}
BENCHMARK(BM_CurlParallel8)->Arg(1)->Arg(4)->ArgName("hosts")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
