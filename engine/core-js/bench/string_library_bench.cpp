// The string, URI, Math and Date natives under script load: the kernels of
// bench/scripts that compare_interpreters.sh also times under duk, mujs and
// node --jitless (ten regular expressions replaced over 1 MiB, 10^6 padStart
// and URI encodes, a 10^7-step Math loop, charCodeAt over 1 MB with split
// and replace, 100,000 dates formatted). One iteration runs a kernel in a
// fresh realm; its console line is dropped.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/thread.h"
#include "js/vm.h"

namespace string_library_bench {

std::string kernel_text(const char* name) {
  std::ifstream in(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void run_kernel(benchmark::State& state, const char* name) {
  const std::string source = kernel_text(name);
  if (source.empty()) {
    state.SkipWithError("kernel script is missing");
    return;
  }
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::EvalResult r = js::eval_in_fresh_realm(source, options);
      (void)js::take_console_lines();
      if (!r.ok) state.SkipWithError(r.error.c_str());
    }
  });
}

void BM_ReplaceTenPatterns1MiB(benchmark::State& state) { run_kernel(state, "string_replace.js"); }
void BM_PadStartAndUriEncode1e6(benchmark::State& state) { run_kernel(state, "string_pad_uri.js"); }
void BM_MathKernel1e7(benchmark::State& state) { run_kernel(state, "math_kernel.js"); }
void BM_CharCodeAtSplitReplace1MB(benchmark::State& state) { run_kernel(state, "string_char_codes.js"); }
void BM_DateFormat1e5(benchmark::State& state) { run_kernel(state, "date_format.js"); }

BENCHMARK(BM_ReplaceTenPatterns1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PadStartAndUriEncode1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MathKernel1e7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharCodeAtSplitReplace1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateFormat1e5)->Unit(benchmark::kMillisecond);

}  // namespace string_library_bench
