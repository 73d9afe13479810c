// Append throughput of the Media Source byte store: a 100 MB fragmented MP4
// stream (one initialization segment, then 1600 moof/mdat pairs of 64 KiB
// media each, one second apart) appended in 1 MiB pieces, indexed as it goes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../../core-demux/tests/mp4_test_bytes.h"
#include "js/mse.h"

namespace {

const std::vector<std::uint8_t>& mse_fragmented_stream() {
  static const std::vector<std::uint8_t> stream = [] {
    using namespace mp4_test;
    BoxRun out = join({ftyp(), moov(1000, 0, {TrakSpec{}})});
    const BoxRun media = mdat(64 * 1024);
    for (std::uint64_t i = 0; out.size() < 100'000'000; ++i) {
      const BoxRun fragment = moof({traf(1, i * 90000, {30000, 30000, 30000})});
      out.insert(out.end(), fragment.begin(), fragment.end());
      out.insert(out.end(), media.begin(), media.end());
    }
    return out;
  }();
  return stream;
}

void BM_MseAppendFragmentedStream(benchmark::State& state) {
  const auto& stream = mse_fragmented_stream();
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  std::size_t segments = 0;
  for (auto _ : state) {
    js::SourceBufferState s;
    for (std::size_t at = 0; at < stream.size(); at += piece)
      js::mse_append_bytes(s, std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
    segments = s.segments.size();
    benchmark::DoNotOptimize(s.bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_MseAppendFragmentedStream)->Arg(1 << 20)->Arg(64 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
