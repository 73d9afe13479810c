// The page's crypto.subtle over 64 MiB against the primitive it calls: a
// SHA-256 digest and an AES-128-GCM encryption of a Uint8Array from a fresh
// realm (the array's allocation, the copy of its bytes and the result
// buffer included), beside js::sha256 and js::aes_gcm_encrypt on the same
// bytes, which tells the script layer's cost from the primitive's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "js/crypto.h"
#include "script_bench.h"

namespace {

constexpr int64_t kInput = 64 << 20;

void BM_SubtleDigestSha256(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state, "crypto.subtle.digest('SHA-256', new Uint8Array(64 << 20))");
  state.SetBytesProcessed(int64_t(state.iterations()) * kInput);
}
BENCHMARK(BM_SubtleDigestSha256)->Unit(benchmark::kMillisecond);

void BM_Sha256Primitive(benchmark::State& state) {
  const std::vector<uint8_t> input(kInput);
  for (auto _ : state) benchmark::DoNotOptimize(js::sha256(js::CryptoBytesView(input.data(), input.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * kInput);
}
BENCHMARK(BM_Sha256Primitive)->Unit(benchmark::kMillisecond);

void BM_SubtleEncryptAesGcm(benchmark::State& state) {
  js_bench::run_in_fresh_realm(
      state,
      "crypto.subtle.importKey('raw', new Uint8Array(16), 'AES-GCM').then(function (key) {"
      " return crypto.subtle.encrypt({name: 'AES-GCM', iv: new Uint8Array(12)}, key, new Uint8Array(64 << 20)); })");
  state.SetBytesProcessed(int64_t(state.iterations()) * kInput);
}
BENCHMARK(BM_SubtleEncryptAesGcm)->Unit(benchmark::kMillisecond);

void BM_AesGcmPrimitive(benchmark::State& state) {
  const std::vector<uint8_t> input(kInput), key(16), iv(12);
  for (auto _ : state)
    benchmark::DoNotOptimize(js::aes_gcm_encrypt(js::CryptoBytesView(key.data(), 16), js::CryptoBytesView(iv.data(), 12),
                                                 js::CryptoBytesView(input.data(), input.size()),
                                                 js::CryptoBytesView(), 16));
  state.SetBytesProcessed(int64_t(state.iterations()) * kInput);
}
BENCHMARK(BM_AesGcmPrimitive)->Unit(benchmark::kMillisecond);

}  // namespace
