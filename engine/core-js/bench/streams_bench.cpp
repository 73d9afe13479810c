// The streams pipeline of bench/streams/pipeline.js (64 MiB of 16 KiB
// chunks through a TransformStream and a TextDecoderStream), which
// bench/compare_streams.sh also times under node --jitless. Each iteration
// runs the script and its promise jobs in a fresh realm with the streams
// prelude.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/streams.h"
#include "js/vm.h"

namespace streams_bench {

void BM_StreamsTransformAndDecode64MiB(benchmark::State& state) {
  auto text = base::read_file(std::string(OMBRIX_JS_STREAMS_BENCH_DIR) + "/pipeline.js");
  if (!text) {
    state.SkipWithError("benchmark script not found");
    return;
  }
  // The check runs as the last job: the character count must be 64 Mi.
  const std::string script = *text + "\npipelineDone.then(function (n) { if (n !== 67108864) throw n; });";
  js::EvalOptions options;
  options.step_limit = 0;
  options.prelude = js::streams_prelude_text();
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::EvalResult r = js::eval_in_fresh_realm(script, options);
      benchmark::DoNotOptimize(r.ok);
      if (!r.ok) state.SkipWithError(r.error.c_str());
    }
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 67108864);
}
BENCHMARK(BM_StreamsTransformAndDecode64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace streams_bench
