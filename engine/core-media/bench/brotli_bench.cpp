// Brotli decoding speed against libbrotli's decoder on the same streams:
// text and binary inputs encoded by libbrotli at several quality levels.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/brotli.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_input(const std::string& name) {
  std::ifstream in(std::filesystem::path(OMBRIX_TESTDATA_DIR) / "brotli" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A binary input of some size: the concatenated test data files that are not
// text, repeated.
Bytes binary_input() {
  Bytes out;
  Bytes random = read_input("random_org_10k.bin");
  Bytes mixed = read_input("compressed_repeated");
  Bytes bytes = read_input("cp852-utf8");
  for (int i = 0; i < 8; ++i) {
    out.insert(out.end(), random.begin(), random.end());
    out.insert(out.end(), mixed.begin(), mixed.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

struct Stream {
  Bytes plain;
  Bytes compressed;
};

Stream make_stream(const Bytes& plain, int quality) {
  Stream s{plain, Bytes(BrotliEncoderMaxCompressedSize(plain.size()))};
  size_t size = s.compressed.size();
  BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(), plain.data(), &size,
                        s.compressed.data());
  s.compressed.resize(size);
  return s;
}

const Stream& stream_for(int input, int quality) {
  static std::vector<Stream> cache[2][12];
  auto& slot = cache[input][quality];
  if (slot.empty()) {
    Bytes plain = input == 0 ? read_input("lcet10.txt") : binary_input();
    slot.push_back(make_stream(plain, quality));
  }
  return slot[0];
}

void BM_OmbrixBrotli(benchmark::State& state) {
  const Stream& s = stream_for(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    auto out = media::brotli_decompress(s.compressed, s.plain.size());
    if (!out || out->size() != s.plain.size()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}

void BM_LibBrotli(benchmark::State& state) {
  const Stream& s = stream_for(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    Bytes out(s.plain.size());
    size_t size = out.size();
    if (BrotliDecoderDecompress(s.compressed.size(), s.compressed.data(), &size, out.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}

// Arguments: input (0 text, 1 binary), encoder quality.
void corpus(benchmark::internal::Benchmark* b) {
  for (int input : {0, 1})
    for (int quality : {1, 5, 9, 11}) b->Args({input, quality});
}

BENCHMARK(BM_OmbrixBrotli)->Apply(corpus);
BENCHMARK(BM_LibBrotli)->Apply(corpus);

}  // namespace
