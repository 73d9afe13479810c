#pragma once
// Times this engine's decoder and its peers on the same input in the same
// run. The benchmark's own time is ours (manual time); each peer adds the
// counters "<peer>_ms" (its mean time) and "x_<peer>" (ours divided by the
// peer's: lower is better, 1.0 is parity).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace media_bench {

// Large buffers come from the heap and are reused between iterations, for
// this engine's decoders and the peers alike. Left to itself, glibc maps some
// of them afresh on every call and not others (its threshold moves with the
// sizes freed), and on a virtual machine the page faults of a fresh mapping
// can cost as much as the decoding being compared.
inline const bool kHeapBuffersReused = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

struct Peer {
  std::string name;
  std::function<bool()> run;  // false: the peer failed on the input
};

inline void time_against_peers(benchmark::State& state, const std::function<bool()>& ours,
                               const std::vector<Peer>& peers) {
  using Clock = std::chrono::steady_clock;
  double ours_total = 0;
  std::vector<double> peer_totals(peers.size(), 0.0);
  for (auto _ : state) {
    auto start = Clock::now();
    const bool ok = ours();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours_total += seconds;
    if (!ok) {
      state.SkipWithError("decode failed");
      return;
    }
    for (size_t i = 0; i < peers.size(); ++i) {
      start = Clock::now();
      if (!peers[i].run()) {
        state.SkipWithError((peers[i].name + " failed").c_str());
        return;
      }
      peer_totals[i] += std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  const double n = static_cast<double>(state.iterations());
  for (size_t i = 0; i < peers.size(); ++i) {
    state.counters[peers[i].name + "_ms"] = peer_totals[i] / n * 1e3;
    state.counters["x_" + peers[i].name] = ours_total / peer_totals[i];
  }
}

// Runs a shell command of the benchmark's input generation; false on failure.
inline bool run_tool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace media_bench
