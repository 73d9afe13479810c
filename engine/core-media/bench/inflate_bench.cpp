// Inflate against zlib and libdeflate on the same streams, timed in one run:
// 52 MB of mixed text and binary gathered from the machine, compressed by
// zlib at its default level; and highly repetitive text, whose output grows
// many times past the first guess.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>

#include "base/file.h"
#include "corpora.h"
#include "media/inflate.h"
#include "peer_clock.h"

namespace {

using media_bench::Bytes;

// Text only, with long repeats: compresses far better than four to one.
Bytes repetitive_corpus() {
  Bytes out;
  std::string dir = std::string(OMBRIX_TESTDATA_DIR) + "/deflate/";
  auto text = base::read_file(dir + "midsummer.txt");
  std::mt19937 rng(7);
  while (text && out.size() < (24u << 20)) {
    out.insert(out.end(), text->begin(), text->end());
    out.push_back(static_cast<uint8_t>(rng()));
  }
  return out;
}

Bytes zlib_compress(const Bytes& plain) {
  uLongf n = compressBound(plain.size());
  Bytes out(n);
  compress2(out.data(), &n, plain.data(), plain.size(), 6);
  out.resize(n);
  return out;
}

struct Corpus {
  Bytes plain, compressed;
};

const Corpus& mixed() {
  static const Corpus c = [] {
    Bytes p = media_bench::mixed_corpus(52u << 20);
    return Corpus{p, zlib_compress(p)};
  }();
  return c;
}

const Corpus& repetitive() {
  static const Corpus c = [] {
    Bytes p = repetitive_corpus();
    return Corpus{p, zlib_compress(p)};
  }();
  return c;
}

void BM_Inflate(benchmark::State& state, const Corpus& (*corpus)()) {
  const Corpus& c = corpus();  // built outside the timed loop
  if (auto first = media::zlib_decompress(c.compressed); !first || *first != c.plain) {
    state.SkipWithError("output differs from the input");
    return;
  }
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  media_bench::time_against_peers(
      state,
      [&] {
        auto out = media::zlib_decompress(c.compressed);
        return out && out->size() == c.plain.size();
      },
      {{"zlib",
        [&] {
          Bytes out(c.plain.size());
          uLongf n = out.size();
          return uncompress(out.data(), &n, c.compressed.data(), c.compressed.size()) == Z_OK;
        }},
       {"libdeflate", [&] {
          Bytes out(c.plain.size());
          size_t n = 0;
          return libdeflate_zlib_decompress(d, c.compressed.data(), c.compressed.size(), out.data(), out.size(),
                                            &n) == LIBDEFLATE_SUCCESS;
        }}});
  libdeflate_free_decompressor(d);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
  state.counters["MB"] = c.plain.size() / 1e6;
  state.counters["ratio"] = double(c.plain.size()) / c.compressed.size();
}

BENCHMARK_CAPTURE(BM_Inflate, mixed, mixed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Inflate, repetitive, repetitive)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
