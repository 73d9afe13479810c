// The codecs and the structured clone on the sizes of their speed goals:
// base64 of 64 MiB both ways, TextDecoder's UTF-8 decoding of 64 MiB of
// mixed text (ASCII, Latin, CJK and emoji), and structuredClone of an array
// of 10^5 small objects. web_data_reference.js times the same work inside
// node; compare_web_data.sh runs both.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "js/web_data.h"

namespace {

constexpr size_t kInput = size_t{64} << 20;

std::vector<uint8_t> pseudo_random_bytes(size_t n) {
  std::vector<uint8_t> out(n);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (uint8_t& b : out) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    b = static_cast<uint8_t>(x);
  }
  return out;
}

// The text web_data_reference.js repeats too.
std::vector<uint8_t> mixed_utf8(size_t n) {
  const std::string unit = "The quick brown fox jumps over the lazy dog. Größe déjà vu naïve café. "
                           "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 "
                           "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89\n";
  std::vector<uint8_t> out;
  out.reserve(n + unit.size());
  while (out.size() + unit.size() <= n) out.insert(out.end(), unit.begin(), unit.end());
  while (out.size() < n) out.push_back('.');
  return out;
}

void BM_Base64Encode64MiB(benchmark::State& state) {
  const std::vector<uint8_t> input = pseudo_random_bytes(kInput);
  for (auto _ : state) benchmark::DoNotOptimize(js::base64_encode(input));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInput));
}
BENCHMARK(BM_Base64Encode64MiB)->Unit(benchmark::kMillisecond);

void BM_Base64Decode64MiB(benchmark::State& state) {
  const std::string text = js::base64_encode(pseudo_random_bytes(kInput));
  for (auto _ : state) benchmark::DoNotOptimize(js::base64_decode(text));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInput));
}
BENCHMARK(BM_Base64Decode64MiB)->Unit(benchmark::kMillisecond);

void BM_TextDecodeUtf8_64MiB(benchmark::State& state) {
  const std::vector<uint8_t> input = mixed_utf8(kInput);
  for (auto _ : state) {
    js::DecodeState decode_state;
    std::string out;
    js::text_decode(js::TextCodec::Utf8, input, false, false, decode_state, out);
    benchmark::DoNotOptimize(js::Value::from_string(std::move(out)));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInput));
}
BENCHMARK(BM_TextDecodeUtf8_64MiB)->Unit(benchmark::kMillisecond);

// [{id: i, name: "item" + i, ok: i % 2 == 0}, ...], as the node script builds it.
void BM_StructuredClone100kObjects(benchmark::State& state) {
  std::vector<js::Value> items;
  items.reserve(100'000);
  for (int i = 0; i < 100'000; ++i)
    items.push_back(js::Value::object_from_plain_pairs({{"id", js::Value::number(i)},
                                                        {"name", js::Value::from_string("item" + std::to_string(i))},
                                                        {"ok", js::Value::boolean(i % 2 == 0)}}));
  const js::Value array = js::Value::new_array(std::move(items));
  for (auto _ : state) {
    js::CloneMemo memo;
    benchmark::DoNotOptimize(js::structured_clone(array, memo));
  }
}
BENCHMARK(BM_StructuredClone100kObjects)->Unit(benchmark::kMillisecond);

}  // namespace
