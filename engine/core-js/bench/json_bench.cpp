// JSON.parse and JSON.stringify of the three benchmark-shaped documents of
// json/documents.js (twitter-, citm- and canada-like), made once by running
// that script in a fresh realm; compare_json.sh times the same documents in
// script under duk and node --jitless.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/json.h"
#include "js/object.h"
#include "js/vm.h"

namespace json_bench {

// The map is built on the first call and kept for the rest of the process, so both benchmarks read
// the same text. A failed load is kept too: the map stays empty and is not built again.
const std::map<std::string, std::string>& documents() {
  static const std::map<std::string, std::string> docs = [] {
    std::map<std::string, std::string> out;
    auto script = base::read_file(std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/bench/json/documents.js");
    if (!script) return out;
    base::run_with_stack(base::kEngineThreadStack, [&] {
      js::EvalResult r = js::eval_in_fresh_realm(*script + "\nmakeDocuments()");
      // This leaves only the lambda; `out` is then returned empty.
      if (!r.ok) return;
      for (const char* name : {"twitter", "citm", "canada"})
        if (auto text = js::get_own(r.value, name)) out[name] = text->to_string();
    });
    return out;
  }();
  return docs;
}

// `index` must be 0 to 2, the range both registrations pass. A name absent from the map yields the
// empty string, which the callers turn into a skip.
const std::string& document(int index) {
  static const std::string kNames[] = {"twitter", "citm", "canada"};
  static const std::string kNone;
  auto it = documents().find(kNames[index]);
  return it == documents().end() ? kNone : it->second;
}

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  if (text.empty()) return state.SkipWithError("documents.js did not run");
  for (auto _ : state) benchmark::DoNotOptimize(js::json_parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_JsonStringify(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  if (text.empty()) return state.SkipWithError("documents.js did not run");
  // Parsed once before the loop, so the timing covers stringify alone.
  js::Value value = js::json_parse(text).value;
  for (auto _ : state) benchmark::DoNotOptimize(js::json_stringify_value(value));
  // Counts the input text's bytes, not the output's: 10 iterations over a 1,000-byte text report
  // 10,000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonStringify)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace json_bench
