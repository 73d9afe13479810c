// Parsing 100,000 varied URLs, absolute and relative, and 100,000 shaped like
// the requests a page makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

// Times url::parse and serialize over lists that are built before the timed loop starts. Two
// generators put absolute URLs together from fixed parts with a constant seed, so repeated runs of
// one build time the same text; the relative references and the list read from a file are prepared
// in their own benchmarks. One iteration walks a whole list, and the item count is iterations
// times list size, which makes the reported rates per URL and comparable between lists of
// different length.
std::vector<std::string> varied_urls(size_t count) {
  // The literal with the two UTF-8 bytes is split in two because a hex escape takes every hex
  // digit after it, and the "c" that follows is one.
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
  // A linear congruential generator whose uint32_t product wraps at 2^32. The low bits of such a
  // generator repeat after short periods, so the upper sixteen are used. The first call turns
  // 12345 into 3554416254, whose upper half is 54236, and 54236 % 7 = 0 picks "http". n must not
  // be zero.
  auto pick = [&](size_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  while (out.size() < count) {
    std::string u = schemes[pick(std::size(schemes))];
    u += "://";
    if (pick(8) == 0) u += "user:pass@";
    u += hosts[pick(std::size(hosts))];
    // One URL in five or so gets a port, from 1000 to 9999.
    if (pick(5) == 0) u += ":" + std::to_string(1000 + pick(9000));
    u += paths[pick(std::size(paths))];
    u += queries[pick(std::size(queries))];
    u += fragments[pick(std::size(fragments))];
    out.push_back(std::move(u));
  }
  return out;
}

// The result goes through DoNotOptimize so that the compiler cannot drop a parse whose value
// nobody reads.
void BM_ParseAbsolute(benchmark::State& state) {
  const std::vector<std::string> urls = varied_urls(100000);
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
// The time shown is for one pass over the whole list: 100 ms for 100,000 URLs is 1 microsecond
// each.
BENCHMARK(BM_ParseAbsolute)->Unit(benchmark::kMillisecond);

// Request URLs as a page's subresources and trackers ask for them: https
// hosts with subdomains, file paths, key=value queries with encoded values;
// one in ten of another shape (an address, userinfo, a non-ASCII host).
std::vector<std::string> request_urls(size_t count) {
  const char* hosts[] = {"www.google-analytics.com", "cdn.jsdelivr.net", "fonts.gstatic.com", "static.xx.fbcdn.net",
                         "i.ytimg.com", "www.example.org", "pagead2.googlesyndication.com", "ajax.googleapis.com",
                         "cdnjs.cloudflare.com", "connect.facebook.net", "s3.amazonaws.com", "img.news-site.co.uk",
                         "api.weather.example", "tracker.ads-network.io", "static.cdn-host.net", "en.wikipedia.org"};
  const char* words[] = {"static", "js", "css", "img", "v3", "npm", "dist", "assets", "2024", "user_uploads",
                         "thumb-large", "bootstrap@5.3.0", "rsrc.php", "vi", "dQw4w9WgXcQ", "s", "roboto", "v30"};
  const char* files[] = {"app.min.js", "style.css", "logo.png", "hqdefault.jpg", "KFOmCnqEu92Fr1Mu4mxK.woff2",
                         "collect", "pixel.gif", "index.html", "bundle.8f3a2c.js", "sprite.svg"};
  const char* keys[] = {"v", "t", "tid", "cid", "dl", "ul", "sqp", "rs", "_s", "utm_source", "id", "w"};
  const char* values[] = {"1", "pageview", "UA-12345-1", "555.1234567890", "https%3A%2F%2Fexample.com%2Fpage",
                          "en-us", "-oaymwE", "AOn4CLB", "newsletter", "640"};
  // Whole URLs, used as they stand, for the one in ten that leaves the usual shape.
  const char* others[] = {"http://127.0.0.1:8080/status", "https://user:pw@private.example.com/", "http://[::1]/x",
                          "https://b\xC3\xBC" "cher.de/katalog", "https://example.com/a/../b/./c"};
  std::vector<std::string> out;
  out.reserve(count);
  uint32_t seed = 987;
  // The state is local to this call, so changes to varied_urls leave this list alone. Within the
  // list, one more or one fewer pick shifts all the URLs after it, and timings from before and
  // after such a change are not of the same input.
  auto pick = [&](size_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  while (out.size() < count) {
    if (pick(10) == 0) {
      out.emplace_back(others[pick(std::size(others))]);
      continue;
    }
    std::string u = pick(8) == 0 ? "http://" : "https://";
    u += hosts[pick(std::size(hosts))];
    // Adds zero to three directories. pick(4) runs once, when the loop starts, and i counts down
    // from it.
    for (size_t i = pick(4); i > 0; --i) u += std::string("/") + words[pick(std::size(words))];
    u += std::string("/") + files[pick(std::size(files))];
    // Adds zero to five pairs. first is 1 for the first pair only, so two pairs read "?k=v&k=v";
    // with none, no "?" is written.
    for (size_t i = pick(6), first = 1; i > 0; --i, first = 0)
      u += std::string(first ? "?" : "&") + keys[pick(std::size(keys))] + "=" + values[pick(std::size(values))];
    if (pick(10) == 0) u += "#top";
    out.push_back(std::move(u));
  }
  return out;
}

void BM_ParseRequestUrls(benchmark::State& state) {
  const std::vector<std::string> urls = request_urls(100000);
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_ParseRequestUrls)->Unit(benchmark::kMillisecond);

// Uses the same list as BM_ParseRequestUrls, so the difference between the two is the cost of
// serialising. The result is dereferenced without a check, so whatever request_urls returns has to
// parse.
void BM_ParseAndSerializeRequestUrls(benchmark::State& state) {
  const std::vector<std::string> urls = request_urls(100000);
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u)->serialize());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_ParseAndSerializeRequestUrls)->Unit(benchmark::kMillisecond);

void BM_ParseRelative(benchmark::State& state) {
  // Parsed once, outside the timed loop, so only the resolving of references against it is
  // measured.
  const std::optional<url::Url> base = url::parse("https://www.example.com/dir/sub/page.html?x=1");
  const char* inputs[] = {"../up.png", "img/a.png", "/root.css", "?q=2", "#frag", "//cdn.example.net/lib.js",
                          "./x/../y"};
  std::vector<std::string> urls;
  // The seven forms take turns, and the appended index makes each text different: 0 gives
  // "../up.png0", 4 gives "#frag4" and 7 gives "../up.png7".
  for (size_t i = 0; i < 100000; ++i) urls.push_back(std::string(inputs[i % std::size(inputs)]) + std::to_string(i));
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u, base));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_ParseRelative)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  // Holds only the URLs that parsed, which is why the item count below uses its size and not
  // 100,000. Parsing happens before the loop and is not timed.
  std::vector<url::Url> parsed;
  for (const std::string& u : varied_urls(100000))
    if (auto p = url::parse(u)) parsed.push_back(std::move(*p));
  for (auto _ : state)
    for (const url::Url& u : parsed) benchmark::DoNotOptimize(u.serialize());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * parsed.size()));
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

// The URLs of the file named by OMBRIX_URL_LIST, one a line (scripts/bench-url.sh
// gathers real ones and times node's URL over the same list).
void BM_ParseUrlList(benchmark::State& state) {
  const char* path = std::getenv("OMBRIX_URL_LIST");
  // Without the variable the benchmark is marked as skipped; SkipWithError does not leave the
  // function, so the return is needed to keep the loop from running.
  if (!path) {
    state.SkipWithError("OMBRIX_URL_LIST names no file");
    return;
  }
  std::vector<std::string> urls;
  std::ifstream in(path);
  // getline removes the newline, and empty lines are left out, so the item count covers only the
  // lines kept.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) urls.push_back(line);
  for (auto _ : state)
    for (const std::string& u : urls) benchmark::DoNotOptimize(url::parse(u));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_ParseUrlList)->Unit(benchmark::kMillisecond);

}  // namespace
