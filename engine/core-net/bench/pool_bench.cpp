// The connection pool against libcurl, both fetching from one loopback nginx:
// a 100 MB body (plain and TLS) and runs of 1,000 small keep-alive GETs.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fstream>
#include <string>

#include "../tests/loopback.h"
#include "net/pool.h"
#include "net/seams.h"

namespace {

constexpr size_t kBigBody = 100 << 20;

struct NginxPeer {
  loopback::TempDir dir;
  loopback::Peer peer;
  uint16_t plain_port = 0;
  uint16_t tls_port = 0;
  bool ready = false;

  NginxPeer() {
    const auto& pki = loopback::test_pki();
    std::filesystem::create_directories(dir.path() / "www");
    {
      std::ofstream big(dir.file("www/big"), std::ios::binary);
      const std::string block(1 << 20, 'b');
      for (size_t i = 0; i < kBigBody / block.size(); ++i) big << block;
      std::ofstream(dir.file("www/small")) << "small body\n";
    }
    plain_port = loopback::free_port();
    tls_port = loopback::free_port();
    const std::string d = dir.path().string();
    std::ofstream(dir.file("nginx.conf"))
        << "daemon off; master_process off; worker_processes 1; pid " << d << "/nginx.pid;\n"
        << "error_log " << d << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
        << "  access_log off; keepalive_requests 1000000; sendfile on;\n"
        << "  client_body_temp_path " << d << "; proxy_temp_path " << d << "; fastcgi_temp_path " << d
        << "; uwsgi_temp_path " << d << "; scgi_temp_path " << d << ";\n"
        << "  server { listen 127.0.0.1:" << plain_port << "; root " << d << "/www; }\n"
        << "  server { listen 127.0.0.1:" << tls_port << " ssl; root " << d << "/www;\n"
        << "    ssl_certificate " << pki.server_cert << "; ssl_certificate_key " << pki.server_key << "; }\n}\n";
    ready = peer.start({"/usr/sbin/nginx", "-p", d, "-c", dir.file("nginx.conf"), "-e", dir.file("error.log")},
                       plain_port, dir.file("nginx.out"));
    net::seams::map_host("a.test", "127.0.0.1");
  }
};

NginxPeer& nginx() {
  static NginxPeer peer;
  return peer;
}

net::Bytes get_request(std::string_view path) {
  const std::string text = "GET " + std::string(path) + " HTTP/1.1\r\nHost: a.test\r\nConnection: keep-alive\r\n\r\n";
  return net::Bytes(text.begin(), text.end());
}

// The body is kept in memory, as the pool keeps it.
size_t curl_collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

struct CurlClient {
  CURL* curl = curl_easy_init();
  curl_slist* resolve = nullptr;
  std::string body;
  CurlClient(uint16_t port) {
    resolve = curl_slist_append(nullptr, ("a.test:" + std::to_string(port) + ":127.0.0.1").c_str());
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(curl, CURLOPT_CAINFO, loopback::test_pki().ca.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, curl_collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  }
  ~CurlClient() {
    curl_easy_cleanup(curl);
    curl_slist_free_all(resolve);
  }
  bool get(const std::string& url) {
    body = std::string();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    return curl_easy_perform(curl) == CURLE_OK;
  }
};

void BM_PoolBigBody(benchmark::State& state) {
  auto& peer = nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
  const bool tls = state.range(0) != 0;
  const auto request = get_request("/big");
  for (auto _ : state) {
    auto raw = net::pool::send("a.test", tls ? peer.tls_port : peer.plain_port, tls, request);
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
  CurlClient client(port);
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
    for (int i = 0; i < 1000; ++i) {
      auto raw = net::pool::send("a.test", peer.plain_port, false, request);
      if (!raw) return state.SkipWithError(raw.error().c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PoolSmallGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlSmallGets(benchmark::State& state) {
  auto& peer = nginx();
  if (!peer.ready) return state.SkipWithError("nginx did not start");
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
