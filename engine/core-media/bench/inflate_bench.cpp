// Inflate against the system zlib on the same streams: ~24 MB of mixed text
// and binary, compressed by zlib at its default level.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>

#include "base/file.h"
#include "media/inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes mixed_corpus() {
  Bytes out;
  std::string dir = std::string(OMBRIX_TESTDATA_DIR) + "/deflate/";
  Bytes text, binary;
  for (const char* name : {"midsummer.txt", "romeo.txt"})
    if (auto f = base::read_file(dir + name)) text.insert(text.end(), f->begin(), f->end());
  if (auto f = base::read_file(dir + "archive.tar")) binary.assign(f->begin(), f->end());
  std::mt19937 rng(42);
  while (out.size() < (24u << 20)) {
    // Text with local edits so matches stay short, noise, and structured binary.
    size_t start = rng() % (text.size() - 4096);
    for (size_t i = 0; i < 4096; ++i) out.push_back(rng() % 97 == 0 ? static_cast<uint8_t>(rng()) : text[start + i]);
    for (int i = 0; i < 512; ++i) out.push_back(static_cast<uint8_t>(rng() & 0x3F));
    for (uint32_t i = 0, v = rng(); i < 1024; ++i, v += rng() % 5) out.push_back(static_cast<uint8_t>(v >> (i % 3)));
    if (!binary.empty()) {
      size_t b = rng() % binary.size();
      size_t n = std::min<size_t>(2048, binary.size() - b);
      out.insert(out.end(), binary.begin() + b, binary.begin() + b + n);
    }
  }
  return out;
}

// Text only, with long repeats: compresses far better than four to one, so
// the output buffer has to grow several times.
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
    Bytes p = mixed_corpus();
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

void BM_OmbrixZlib(benchmark::State& state, const Corpus& (*corpus)()) {
  const Corpus& c = corpus();  // built outside the timed loop
  for (auto _ : state) {
    auto out = media::zlib_decompress(c.compressed);
    if (!out || out->size() != c.plain.size()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * c.plain.size());
  state.counters["ratio"] = double(c.plain.size()) / c.compressed.size();
}

void BM_SystemZlib(benchmark::State& state, const Corpus& (*corpus)()) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    Bytes out(c.plain.size());
    uLongf n = out.size();
    if (uncompress(out.data(), &n, c.compressed.data(), c.compressed.size()) != Z_OK) state.SkipWithError("zlib");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * c.plain.size());
}

BENCHMARK_CAPTURE(BM_OmbrixZlib, mixed, mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SystemZlib, mixed, mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OmbrixZlib, repetitive, repetitive)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SystemZlib, repetitive, repetitive)->Unit(benchmark::kMillisecond);

}  // namespace
