// SHA-256 beside OpenSSL's on the same input sizes (scripts and receipts).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "security/digest.h"
#include "security/sri.h"

namespace {

std::string message_of(int64_t size) {
  std::string m(static_cast<size_t>(size), '\0');
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<char>(i * 131 + 7);
  return m;
}

void BM_Sha256(benchmark::State& state) {
  const std::string m = message_of(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(security::sha256(std::string_view(m)));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20);

void BM_OpenSslSha256(benchmark::State& state) {
  const std::string m = message_of(state.range(0));
  unsigned char out[32];
  for (auto _ : state) {
    EVP_Digest(m.data(), m.size(), out, nullptr, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSslSha256)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20);

void BM_Sha384(benchmark::State& state) {
  const std::string m = message_of(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(security::digest(security::HashAlgorithm::Sha384, m));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha384)->Arg(16384);

void BM_SriMatch(benchmark::State& state) {
  const std::string m = message_of(state.range(0));
  const std::string integrity = security::integrity_token(security::HashAlgorithm::Sha384, m);
  for (auto _ : state) benchmark::DoNotOptimize(security::sri_matches(integrity, m));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SriMatch)->Arg(65536);

}  // namespace
