// The interpreter kernels of bench/scripts and the Octane kernels (the files
// compare_interpreters.sh times against other interpreters), each compiled
// and run in-process in a fresh realm per iteration, to track regressions
// without process start-up. The Octane kernels are read from the build tree,
// where bench/fetch_octane.sh puts them ($OMBRIX_OCTANE_DIR names another
// folder), and run between the harness and the driver of bench/octane.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/vm.h"

namespace {

void run_script(benchmark::State& state, const std::string& text) {
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::ConsoleEvalResult r = js::eval_with_console(text, options);
      benchmark::DoNotOptimize(r.result.ok);
      if (!r.result.ok) state.SkipWithError(r.result.error.c_str());
    }
  });
}

void run_kernel(benchmark::State& state, const char* name) {
  auto text = base::read_file(std::string(OMBRIX_JS_KERNEL_DIR) + "/" + name + ".js");
  if (!text) {
    state.SkipWithError("kernel script not found");
    return;
  }
  run_script(state, *text);
}

// The harness, the kernel and the driver as one script; none when the kernel
// has not been fetched.
std::optional<std::string> octane_script(const char* kernel) {
  const char* env = std::getenv("OMBRIX_OCTANE_DIR");
  std::string dir = env ? env : OMBRIX_JS_OCTANE_DEFAULT_DIR;
  auto harness = base::read_file(std::string(OMBRIX_JS_OCTANE_HARNESS_DIR) + "/harness.js");
  auto body = base::read_file(dir + "/" + kernel + ".js");
  auto driver = base::read_file(std::string(OMBRIX_JS_OCTANE_HARNESS_DIR) + "/driver.js");
  if (!harness || !body || !driver) return std::nullopt;
  return *harness + "\n" + *body + "\n" + *driver;
}

void run_octane(benchmark::State& state, const char* kernel) {
  auto text = octane_script(kernel);
  if (!text) {
    state.SkipWithError("no Octane kernels: run fetch_octane.sh");
    return;
  }
  run_script(state, *text);
}

void BM_KernelFib(benchmark::State& state) { run_kernel(state, "fib"); }
BENCHMARK(BM_KernelFib)->Unit(benchmark::kMillisecond);

void BM_KernelLoop(benchmark::State& state) { run_kernel(state, "loop"); }
BENCHMARK(BM_KernelLoop)->Unit(benchmark::kMillisecond);

void BM_KernelProps(benchmark::State& state) { run_kernel(state, "props"); }
BENCHMARK(BM_KernelProps)->Unit(benchmark::kMillisecond);

// Objects given attributes by Object.defineProperty, then read; its goal is
// to be no slower than duk on the same script (compare_interpreters.sh).
void BM_KernelDefineProps(benchmark::State& state) { run_kernel(state, "define_props"); }
BENCHMARK(BM_KernelDefineProps)->Unit(benchmark::kMillisecond);

void BM_KernelStrings(benchmark::State& state) { run_kernel(state, "strings"); }
BENCHMARK(BM_KernelStrings)->Unit(benchmark::kMillisecond);

// `s += o` over an object with valueOf: one script call per addition.
void BM_KernelCoerce(benchmark::State& state) { run_kernel(state, "coerce"); }
BENCHMARK(BM_KernelCoerce)->Unit(benchmark::kMillisecond);

void BM_OctaneRichards(benchmark::State& state) { run_octane(state, "richards"); }
BENCHMARK(BM_OctaneRichards)->Unit(benchmark::kMillisecond);

void BM_OctaneDeltaBlue(benchmark::State& state) { run_octane(state, "deltablue"); }
BENCHMARK(BM_OctaneDeltaBlue)->Unit(benchmark::kMillisecond);

void BM_OctaneCrypto(benchmark::State& state) { run_octane(state, "crypto"); }
BENCHMARK(BM_OctaneCrypto)->Unit(benchmark::kMillisecond);

void BM_OctaneRayTrace(benchmark::State& state) { run_octane(state, "raytrace"); }
BENCHMARK(BM_OctaneRayTrace)->Unit(benchmark::kMillisecond);

void BM_OctaneEarleyBoyer(benchmark::State& state) { run_octane(state, "earley-boyer"); }
BENCHMARK(BM_OctaneEarleyBoyer)->Unit(benchmark::kMillisecond);

void BM_OctaneRegExp(benchmark::State& state) { run_octane(state, "regexp"); }
BENCHMARK(BM_OctaneRegExp)->Unit(benchmark::kMillisecond);

void BM_OctaneNavierStokes(benchmark::State& state) { run_octane(state, "navier-stokes"); }
BENCHMARK(BM_OctaneNavierStokes)->Unit(benchmark::kMillisecond);

void BM_OctaneSplay(benchmark::State& state) { run_octane(state, "splay"); }
BENCHMARK(BM_OctaneSplay)->Unit(benchmark::kMillisecond);

}  // namespace
