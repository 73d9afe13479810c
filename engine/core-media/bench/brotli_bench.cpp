// Brotli decoding against libbrotli's decoder on the same streams, timed in
// one run: 25 MB of text and 25 MiB of binary gathered from the machine,
// compressed by the `brotli` tool (package brotli) at qualities 5, 9 and 11.
// BM_BrotliCommand runs the steps of `ombrix-cli brotli FILE` as a process
// meets them, against libbrotlidec decoding into a growing buffer.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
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

// The command's default output bound (the network stack's for "br" bodies):
// the decoder does not know the output's size up front.
constexpr size_t kCommandLimit = 0x20000000;

// The command's steps: the file read whole, decoded under the default bound,
// the output written through stdio in one call.
bool decode_as_command(const std::string& path, std::FILE* sink) {
  auto input = base::read_file(path);
  if (!input) return false;
  auto out = media::brotli_decompress(std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size()),
                                      kCommandLimit);
  return out && std::fwrite(out->data(), 1, out->size(), sink) == out->size();
}

// The same steps with libbrotlidec's streaming decoder into a malloc'd buffer
// that realloc doubles when full, as a C tool that does not know the size
// writes it (glibc moves a large block by remapping it, without copying).
bool decode_with_libbrotli_growing(const std::string& path, std::FILE* sink) {
  auto input = base::read_file(path);
  if (!input) return false;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return false;
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(input->data());
  size_t avail_in = input->size();
  size_t capacity = size_t{1} << 16, total = 0;
  auto* out = static_cast<uint8_t*>(std::malloc(capacity));
  BrotliDecoderResult result = out ? BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT : BROTLI_DECODER_RESULT_ERROR;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    if (total == capacity) {
      auto* grown = static_cast<uint8_t*>(std::realloc(out, capacity * 2));
      if (!grown) break;
      out = grown;
      capacity *= 2;
    }
    uint8_t* next_out = out + total;
    size_t avail_out = capacity - total;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    total = capacity - avail_out;
  }
  BrotliDecoderDestroyInstance(state);
  const bool ok = result == BROTLI_DECODER_RESULT_SUCCESS && std::fwrite(out, 1, total, sink) == total;
  std::free(out);
  return ok;
}

// glibc's settings of a fresh process while the command benchmark runs: its
// large buffers are mapped afresh and returned, so page faults count as they
// do in the process; the others' heap reuse comes back after.
struct FreshProcessHeap {
  FreshProcessHeap() { set(65536, 128 * 1024, 128 * 1024); }
  ~FreshProcessHeap() { set(0, 1 << 30, 128 * 1024); }
  static void set(int mmap_max, int trim, int mmap_threshold) {
    mallopt(M_MMAP_MAX, mmap_max);
    mallopt(M_TRIM_THRESHOLD, trim);
    mallopt(M_MMAP_THRESHOLD, mmap_threshold);
  }
};

void BM_BrotliCommand(benchmark::State& state) {
  const Stream& s = stream_for(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (s.compressed.empty()) {
    state.SkipWithError("the brotli tool (package brotli) could not compress the corpus");
    return;
  }
  const std::string path = (media_bench::scratch_dir() / "brotli-command.br").string();
  std::FILE* sink = std::fopen("/dev/null", "wb");
  if (!media_bench::write_bytes(path, s.compressed) || !sink) {
    if (sink) std::fclose(sink);
    state.SkipWithError("cannot write the stream or open /dev/null");
    return;
  }
  {
    FreshProcessHeap heap;
    media_bench::time_against_peers(state, [&] { return decode_as_command(path, sink); },
                                    {{"libbrotlidec", [&] { return decode_with_libbrotli_growing(path, sink); }}});
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.plain.size()));
}

void brotli_cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"binary", "quality"});
  for (int input : {0, 1})
    for (int quality : {5, 9, 11}) b->Args({input, quality});
}

BENCHMARK(BM_BrotliDecode)->Apply(brotli_cases)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrotliCommand)->Apply(brotli_cases)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
