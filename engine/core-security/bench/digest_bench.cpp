// SHA-256 beside OpenSSL's on the same input sizes (scripts and receipts), and
// large messages streamed in pieces.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "security/digest.h"
#include "security/hasher.h"
#include "security/sri.h"

namespace {

// Times hashing of generated messages, both in one call and in pieces, with OpenSSL runs for the
// SHA-256 sizes and for streaming. Each benchmark builds its message here before its loop starts,
// so filling the string is not measured. The registered argument is the message length for the
// one-shot runs, but selects the algorithm for the streaming ones, whose length is fixed.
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
// Padding weighs most on small inputs: 64 bytes need two 64-byte compressions, while 1024 bytes
// need 17 instead of 16.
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
  // The token is made from the same message, so the loop measures the case where the content
  // matches.
  const std::string integrity = security::integrity_token(security::HashAlgorithm::Sha384, m);
  for (auto _ : state) benchmark::DoNotOptimize(security::sri_matches(integrity, m));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SriMatch)->Arg(65536);

// A large message streamed in 1 MiB pieces, as `ombrix-cli digest` reads a
// file, against OpenSSL's streaming digest on the same pieces.
constexpr int64_t kStream = 64 << 20, kPiece = 1 << 20;

void BM_HasherStream(benchmark::State& state) {
  const std::string m = message_of(kStream);
  // The argument is the enumerator's numeric value. BM_OpenSslStream takes 0 as SHA-256 and
  // anything else as SHA-512, so the pair stays comparable only while the enum's numbering agrees
  // with that.
  const auto algorithm = static_cast<security::HashAlgorithm>(state.range(0));
  for (auto _ : state) {
    security::Hasher h(algorithm);
    for (int64_t at = 0; at < kStream; at += kPiece) h.update(std::string_view(m).substr(size_t(at), size_t(kPiece)));
    benchmark::DoNotOptimize(h.finish());
  }
  state.SetBytesProcessed(state.iterations() * kStream);
}
BENCHMARK(BM_HasherStream)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OpenSslStream(benchmark::State& state) {
  const std::string m = message_of(kStream);
  const EVP_MD* md = state.range(0) == 0 ? EVP_sha256() : EVP_sha512();
  unsigned char out[EVP_MAX_MD_SIZE];
  for (auto _ : state) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    // The length is not clamped to the message, so kStream must remain a multiple of kPiece; now
    // it gives exactly 64 updates.
    for (int64_t at = 0; at < kStream; at += kPiece) EVP_DigestUpdate(ctx, m.data() + at, size_t(kPiece));
    EVP_DigestFinal_ex(ctx, out, nullptr);
    EVP_MD_CTX_free(ctx);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * kStream);
}
BENCHMARK(BM_OpenSslStream)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
