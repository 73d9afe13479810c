// Brotli decoding against libbrotli's decoder on the same streams, timed in
// one run: 25 MB of text and 25 MiB of binary gathered from the machine,
// compressed by the `brotli` tool (package brotli) at qualities 5, 9 and 11.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "corpora.h"
#include "media/brotli.h"
#include "peer_clock.h"

namespace {

using media_bench::Bytes;

struct Stream {
  Bytes plain;
  Bytes compressed;
};

// Arguments: input (0 text, 1 binary), quality.
const Stream& stream_for(int input, int quality) {
  static std::map<std::pair<int, int>, Stream> cache;
  Stream& s = cache[{input, quality}];
  if (s.plain.empty()) {
    s.plain = input == 0 ? media_bench::text_corpus(25'000'000) : media_bench::binary_corpus(25u << 20);
    const auto dir = media_bench::scratch_dir();
    const auto plain = dir / ("brotli-in-" + std::to_string(input)), packed = dir / "brotli-out.br";
    media_bench::write_bytes(plain, s.plain);
    if (media_bench::run_tool("brotli -f -q " + std::to_string(quality) + " -o " + packed.string() + " " +
                              plain.string()))
      s.compressed = media_bench::read_bytes(packed);
  }
  return s;
}

void BM_BrotliDecode(benchmark::State& state) {
  const Stream& s = stream_for(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (s.compressed.empty()) {
    state.SkipWithError("the brotli tool (package brotli) could not compress the corpus");
    return;
  }
  if (auto first = media::brotli_decompress(s.compressed, s.plain.size()); !first || *first != s.plain) {
    state.SkipWithError("output differs from the input");
    return;
  }
  media_bench::time_against_peers(
      state,
      [&] {
        auto out = media::brotli_decompress(s.compressed, s.plain.size());
        return out && out->size() == s.plain.size();
      },
      {{"libbrotlidec", [&] {
          Bytes out(s.plain.size());
          size_t size = out.size();
          return BrotliDecoderDecompress(s.compressed.size(), s.compressed.data(), &size, out.data()) ==
                 BROTLI_DECODER_RESULT_SUCCESS;
        }}});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
  state.counters["ratio"] = double(s.plain.size()) / s.compressed.size();
}

void brotli_cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"binary", "quality"});
  for (int input : {0, 1})
    for (int quality : {5, 9, 11}) b->Args({input, quality});
}

BENCHMARK(BM_BrotliDecode)->Apply(brotli_cases)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
