// The feed parser on a 1,000-entry Atom file against what `xmllint --noout`
// does with the same bytes (libxml2's tree parse of the whole document).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "news/feed.h"

namespace {

// Builds the document on the first call and returns the same string from then on, so both
// benchmarks parse identical bytes.
const std::string& atom_file() {
  static const std::string doc = [] {
    std::string d = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:media=\"http://search.yahoo.com/mrss/\">\n"
                    "<title>Bench feed</title><updated>2025-06-03T10:00:00Z</updated>\n";
    // The day of the published date is 1 + i % 9, which stays one digit behind the literal 0:
    // entry 8 gets day 09 and entry 9 starts again at 01.
    for (int i = 0; i < 1000; ++i) {
      const std::string n = std::to_string(i);
      d += "<entry><title type=\"html\">Entry " + n + " &amp; more</title>"
           "<link rel=\"alternate\" href=\"https://bench.test/e/" + n + "\"/>"
           "<id>urn:bench:" + n + "</id><published>2025-06-0" + std::to_string(1 + i % 9) +
           "T10:00:00+02:00</published><updated>2025-06-03T10:00:00Z</updated>"
           "<summary type=\"html\">&lt;p&gt;Summary of entry " + n +
           " with a few words of text to excerpt, as feeds carry.&lt;/p&gt;</summary>"
           "<content type=\"html\">&lt;p&gt;&lt;img src=\"https://img.bench.test/" + n +
           ".jpg\"&gt; The body of the entry, somewhat longer than its summary, with markup.&lt;/p&gt;</content>"
           "<media:group><media:content url=\"https://bench.test/v/" + n + ".mp4\" type=\"video/mp4\"/>"
           "<media:thumbnail url=\"https://img.bench.test/t/" + n + ".jpg\"/></media:group></entry>\n";
    }
    return d + "</feed>\n";
  }();
  return doc;
}

void BM_ParseAtomFeed(benchmark::State& state) {
  // Fetched before the loop, so building the text is not part of the timing.
  const std::string& doc = atom_file();
  for (auto _ : state) {
    auto feed = news::parse_feed(doc);
    // Keeps the optimiser from dropping a parse whose result nothing reads. The feed is also
    // destroyed inside the iteration, so freeing it is timed, as xmlFreeDoc is below.
    benchmark::DoNotOptimize(feed);
  }
  // Bytes over all iterations together, which gives a rate that can be compared between the two
  // benchmarks.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ParseAtomFeed)->Unit(benchmark::kMillisecond);

// The reference: xmllint --noout parses the file into a tree and frees it.
void BM_XmllintNoout(benchmark::State& state) {
  const std::string& doc = atom_file();
  for (auto _ : state) {
    xmlDoc* d = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, 0);
    benchmark::DoNotOptimize(d);
    // The caller owns the tree; without this, each iteration would leak one.
    xmlFreeDoc(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond);

}  // namespace
