// EasyList and EasyPrivacy (from the webext-ublock-origin-firefox package):
// compiling the lists, matching requests and gathering a page's hiding sheet.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "adblock/cosmetic.h"
#include "adblock/engine.h"
#include "base/file.h"

namespace {

// Times the blocker's two halves, network rules and element hiding, each once for compiling the
// lists and once for using the result. Every benchmark first passes through have_lists, which
// loads the texts into a shared static, so file reading stays outside the timed loops. The path
// ends in a slash because file names are appended directly.
const char* kListDir =
    "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net/assets/"
    "thirdparties/easylist/";

// The static is filled on the first call and reused by all benchmarks. A file that cannot be read
// is left out, which shows up as a size below two.
const std::vector<std::string>& lists() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const char* name : {"easylist.txt", "easyprivacy.txt"})
      if (auto text = base::read_file(std::string(kListDir) + name)) out.push_back(std::move(*text));
    return out;
  }();
  return texts;
}

// SkipWithError only marks the run as failed, so a caller must return at once on false.
bool have_lists(benchmark::State& state) {
  if (lists().size() == 2) return true;
  state.SkipWithError("EasyList/EasyPrivacy not installed (scripts/install-deps.sh)");
  return false;
}

void BM_CompileNetwork(benchmark::State& state) {
  if (!have_lists(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(adblock::FilterEngine::parse(lists()));
}
// The iteration count is fixed at 4 instead of being chosen by the library.
BENCHMARK(BM_CompileNetwork)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CompileCosmetic(benchmark::State& state) {
  if (!have_lists(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(adblock::CosmeticFilters::parse(lists()));
}
BENCHMARK(BM_CompileCosmetic)->Unit(benchmark::kMillisecond);

// 100,000 requests built from common page and sub-resource shapes.
std::vector<std::string> requests() {
  const char* hosts[] = {"www.example.com", "cdn.jsdelivr.net", "www.google-analytics.com", "static.news.test",
                         "pagead2.googlesyndication.com", "images.shop.test", "api.service.test",
                         "connect.facebook.net", "fonts.gstatic.com", "tracker.metrics.test"};
  const char* paths[] = {"/", "/js/app.min.js", "/analytics.js", "/ads/banner_300x250.png", "/css/site.css",
                         "/pixel.gif?uid=123&ev=view", "/api/v2/items?page=4", "/pagead/js/adsbygoogle.js",
                         "/fonts/roboto.woff2", "/img/logo.svg", "/track/collect?v=1&tid=UA-1"};
  std::vector<std::string> out;
  uint32_t seed = 99;
  for (int i = 0; i < 100000; ++i) {
    // The fixed seed yields the same requests on each run, and unsigned overflow simply wraps. The
    // first step gives 99 * 1664525 + 1013904223 = 1178692198.
    seed = seed * 1664525 + 1013904223;
    out.push_back(std::string("https://") + hosts[(seed >> 8) % std::size(hosts)] +
                  paths[(seed >> 16) % std::size(paths)]);
  }
  return out;
}

void BM_MatchRequests(benchmark::State& state) {
  if (!have_lists(state)) return;
  // Engine and URLs are built before the loop, so only matching is timed. There, i % 11 cycles
  // through the request types, 0 (Script) to 10 (Other).
  const adblock::FilterEngine engine = adblock::FilterEngine::parse(lists());
  const std::vector<std::string> urls = requests();
  for (auto _ : state)
    for (size_t i = 0; i < urls.size(); ++i)
      benchmark::DoNotOptimize(engine.match_request(urls[i], "www.example.com", static_cast<adblock::RequestType>(i % 11)));
  // One iteration covers the whole URL list, so the item count turns the result into requests per
  // second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * urls.size()));
}
BENCHMARK(BM_MatchRequests)->Unit(benchmark::kMillisecond);

void BM_HidingSheet(benchmark::State& state) {
  if (!have_lists(state)) return;
  // Compiled once up front; the loop times selector gathering and the building of the sheet text
  // together.
  const adblock::CosmeticFilters filters = adblock::CosmeticFilters::parse(lists());
  const std::vector<std::string> classes = {"header", "nav", "ad-container", "promo", "content", "sidebar", "footer"};
  const std::vector<std::string> ids = {"main", "ad_frame1", "comments"};
  // Tag names must be lower case, as hiding_selectors expects.
  const std::vector<std::string> tags = {"div", "span", "a", "img", "iframe"};
  for (auto _ : state)
    benchmark::DoNotOptimize(adblock::CosmeticFilters::hiding_css(filters.hiding_selectors("www.example.com", classes, ids, tags)));
}
BENCHMARK(BM_HidingSheet)->Unit(benchmark::kMillisecond);

}  // namespace
