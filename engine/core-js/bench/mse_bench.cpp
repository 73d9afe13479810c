// Append throughput of the Media Source byte store: a 100 MB fragmented MP4
// stream (one initialization segment, then 1600 moof/mdat pairs of 64 KiB
// media each, one second apart) appended in 1 MiB pieces, indexed as it goes;
// and 100 WebM clusters of 1 MiB appended one a call, with the time of the
// first ten and the last ten appends (flat when an append costs the same
// however large the store has grown).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "../../core-demux/tests/mp4_test_bytes.h"
#include "../../core-demux/tests/webm_test_bytes.h"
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

// One 1 MiB cluster a second apart: 16 key blocks of 64 KiB.
const std::vector<std::vector<std::uint8_t>>& mse_webm_segments() {
  static const std::vector<std::vector<std::uint8_t>> segments = [] {
    using namespace webm_test;
    std::vector<ByteRun> out;
    const ByteRun frame(64 * 1024 - 16, 0x5A);
    for (std::uint64_t i = 0; i < 100; ++i) {
      ByteRun body = uint_el(0xE7, i * 1000);
      for (std::int16_t b = 0; b < 16; ++b) body = cat({body, simple_block(1, static_cast<std::int16_t>(b * 60), 0x80, frame)});
      out.push_back(el(0x1F43B675, body));
    }
    return out;
  }();
  return segments;
}

void BM_MseAppendWebmSegments(benchmark::State& state) {
  const auto& segments = mse_webm_segments();
  const std::vector<std::uint8_t> init = webm_test::init_segment();
  double first_us = 0, last_us = 0;
  for (auto _ : state) {
    js::SourceBufferState s;
    js::mse_append_bytes(s, init);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      js::mse_append_bytes(s, segments[i]);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      if (i < 10) first_us += us;
      if (i >= segments.size() - 10) last_us += us;
    }
    benchmark::DoNotOptimize(s.segments.data());
  }
  const double n = static_cast<double>(state.iterations()) * 10;
  state.counters["first10_us_per_append"] = first_us / n;
  state.counters["last10_us_per_append"] = last_us / n;
}
BENCHMARK(BM_MseAppendWebmSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
