// Finished loads handed to script: 10^4 fetch() promises of a page, each
// answered with a 1 KiB body by an in-process request fetcher (through the
// fetch pool, or at hand on the script thread) and delivered through the
// fetch host's poll to its waiting promise and one then reaction, against
// 10^4 plain then reactions plus 10^4 copies of the body.
//
// Two measures of the fetch side: the whole road (the page, the fetch()
// calls that make the requests, the answers, the delivery), and the
// delivery alone (the page and its fetch() calls made with timing paused,
// every answer already waiting for the poll; timed: the poll taking each
// one, the Response, the promise's resolution and its then reaction).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/page_fetch.h"
#include "js/vm.h"

namespace {

constexpr int kLoads = 10'000;
const std::string kBody(1024, 'x');

js::ScriptFetchResult instant_answer(const js::ScriptFetchRequest&) {
  js::ScriptFetchResult out;
  out.status = 200;
  out.headers = {{"Content-Type", "text/plain"}};
  out.body = kBody;
  return out;
}

struct BenchPage {
  std::unique_ptr<js::Vm> vm = std::make_unique<js::Vm>();
  BenchPage() {
    js::install_globals(*vm);
    vm->step_limit = 0;
  }
  js::Value run(std::string_view source) { return js::compile_and_run(*vm, source, js::Env::new_root()).value; }
};

std::optional<js::ScriptFetchResult> answer_at_hand(const js::ScriptFetchRequest& request) {
  return instant_answer(request);
}

// The engine thread's page URL and request fetcher while it lives: answers
// through the fetch pool's threads (`at_hand` false), or on the script thread
// as a replayed capsule's are.
struct FetchingThread {
  explicit FetchingThread(bool at_hand) {
    js::set_document_url("http://127.0.0.1/page.html");
    js::set_request_fetcher(instant_answer);
    js::set_request_answer_at_hand(at_hand ? answer_at_hand : nullptr);
  }
  ~FetchingThread() {
    js::set_request_fetcher(nullptr);
    js::set_request_answer_at_hand(nullptr);
  }
  FetchingThread(const FetchingThread&) = delete;
  FetchingThread& operator=(const FetchingThread&) = delete;
};

void run_fetch_completions(benchmark::State& state, bool at_hand) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    const FetchingThread fetching(at_hand);
    for (auto _ : state) {
      BenchPage page;
      page.run("var n = 0; for (var i = 0; i < 10000; i++) fetch('/load').then(function (r) { n += r.status; });");
      while (js::fetch_host_outstanding() > 0) {
        js::run_host_events_and_jobs(*page.vm);
        if (js::fetch_host_outstanding() > 0) std::this_thread::yield();
      }
      js::run_host_events_and_jobs(*page.vm);
      if (page.run("n").to_number() != 200.0 * kLoads) state.SkipWithError("missing completions");
    }
  });
}

// The delivery alone: per iteration a page with 10^4 fetch() promises waiting,
// each with its then reaction, and all their answers ready for the poll.
void run_waiting_completions(benchmark::State& state, bool at_hand) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    const FetchingThread fetching(at_hand);
    for (auto _ : state) {
      state.PauseTiming();
      auto page = std::make_unique<BenchPage>();
      page->run("var n = 0; for (var i = 0; i < 10000; i++) fetch('/load').then(function (r) { n += r.status; });");
      while (js::fetch_host_ready() < static_cast<size_t>(kLoads)) std::this_thread::yield();
      state.ResumeTiming();
      js::run_host_events_and_jobs(*page->vm);
      state.PauseTiming();
      if (js::fetch_host_outstanding() != 0 || page->run("n").to_number() != 200.0 * kLoads)
        state.SkipWithError("missing completions");
      page.reset();
      state.ResumeTiming();
    }
  });
}

void BM_WaitingFetchesCompleted(benchmark::State& state) { run_waiting_completions(state, false); }
BENCHMARK(BM_WaitingFetchesCompleted)->Unit(benchmark::kMillisecond);

void BM_WaitingFetchesCompletedAtHand(benchmark::State& state) { run_waiting_completions(state, true); }
BENCHMARK(BM_WaitingFetchesCompletedAtHand)->Unit(benchmark::kMillisecond);

void BM_FetchCompletionsToPromises(benchmark::State& state) { run_fetch_completions(state, false); }
BENCHMARK(BM_FetchCompletionsToPromises)->Unit(benchmark::kMillisecond);

void BM_FetchCompletionsAtHandToPromises(benchmark::State& state) { run_fetch_completions(state, true); }
BENCHMARK(BM_FetchCompletionsAtHandToPromises)->Unit(benchmark::kMillisecond);

void BM_PlainThenReactionsAndBodyCopies(benchmark::State& state) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      BenchPage page;
      page.run("var n = 0; for (var i = 0; i < 10000; i++) Promise.resolve(200).then(function (s) { n += s; });");
      js::run_host_events_and_jobs(*page.vm);
      size_t copied = 0;
      for (int i = 0; i < kLoads; ++i) {
        std::string copy = kBody;
        benchmark::DoNotOptimize(copy.data());
        copied += copy.size();
      }
      if (page.run("n").to_number() != 200.0 * kLoads || copied != kBody.size() * kLoads)
        state.SkipWithError("missing reactions");
    }
  });
}
BENCHMARK(BM_PlainThenReactionsAndBodyCopies)->Unit(benchmark::kMillisecond);

}  // namespace
