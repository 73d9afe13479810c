// Parsing 100,000 varied URLs, absolute and relative.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "url/url.h"

namespace {

std::vector<std::string> varied_urls(size_t count) {
  const char* hosts[] = {"example.com", "www.Example.org", "cdn.static.example.net", "127.0.0.1", "[2001:db8::1]",
                         "xn--bcher-kva.de", "b\xC3\xBC" "cher.de", "sub.domain.co.uk", "0x7f.1", "localhost"};
  const char* schemes[] = {"http", "https", "HTTPS", "ws", "ftp", "file", "foo"};
  const char* paths[] = {"/", "/index.html", "/a/b/../c/./d", "/search", "/img/logo%20big.png", "/caf\xC3\xA9/menu",
                         "/api/v1/items/12345", "", "/x/y/z/w/v/u"};
  const char* queries[] = {"", "?q=url+parser&lang=en", "?a=1&b=2&c='3'", "?", "?utm_source=x&utm_medium=y"};
  const char* fragments[] = {"", "#top", "#section-2", "#"};
  std::vector<std::string> out;
  out.reserve(count);
  uint32_t seed = 12345;
  auto pick = [&](size_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  while (out.size() < count) {
    std::string u = schemes[pick(std::size(schemes))];
    u += "://";
    if (pick(8) == 0) u += "user:pass@";
    u += hosts[pick(std::size(hosts))];
    if (pick(5) == 0) u += ":" + std::to_string(1000 + pick(9000));
    u += paths[pick(std::size(paths))];
    u += queries[pick(std::size(queries))];
    u += fragments[pick(std::size(fragments))];
    out.push_back(std::move(u));
  }
  return out;
}

void BM_ParseAbsolute(benchmark::State& state) {
  const std::vector<std::string> urls = varied_urls(100000);
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_ParseAbsolute)->Unit(benchmark::kMillisecond);

void BM_ParseRelative(benchmark::State& state) {
  const std::optional<url::Url> base = url::parse("https://www.example.com/dir/sub/page.html?x=1");
  const char* inputs[] = {"../up.png", "img/a.png", "/root.css", "?q=2", "#frag", "//cdn.example.net/lib.js",
                          "./x/../y"};
  std::vector<std::string> urls;
  for (size_t i = 0; i < 100000; ++i) urls.push_back(std::string(inputs[i % std::size(inputs)]) + std::to_string(i));
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u, base));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_ParseRelative)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  std::vector<url::Url> parsed;
  for (const std::string& u : varied_urls(100000))
    if (auto p = url::parse(u)) parsed.push_back(std::move(*p));
  for (auto _ : state)
    for (const url::Url& u : parsed) benchmark::DoNotOptimize(u.serialize());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * parsed.size()));
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

}  // namespace
