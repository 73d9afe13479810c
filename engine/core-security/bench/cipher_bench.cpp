// AES-GCM, AES-CBC, AES-CTR, SHA-1 and HMAC over 64 MiB beside OpenSSL's EVP
// on the same input, and the portable block cipher and GHASH on their own.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "aes_blocks.h"
#include "ghash.h"
#include "security/aes.h"
#include "security/hmac.h"

namespace {

// Measures the throughput of the security library's ciphers and hashes by running each over one
// shared buffer, with OpenSSL loops as the yardstick. The buffer is built once and passed around
// as a view, while key, IV and additional data are fixed globals, so paired benchmarks see the
// same bytes. Setup such as making ciphertext for decryption happens before the timed loop. Rates
// come from iterations times the input length; the two portable loops use just the first 1 MiB.
constexpr size_t kCipherInput = 64 << 20;

// The static is filled on the first call and then shared by reference. Because 131 is odd, the
// pattern runs through all 256 byte values before it repeats: it starts 7, 138, 13 (269 mod 256).
const security::Bytes& cipher_input() {
  static const security::Bytes input = [] {
    security::Bytes m(kCipherInput);
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i * 131 + 7);
    return m;
  }();
  return input;
}

security::ByteView cipher_view() { return security::ByteView(cipher_input().data(), cipher_input().size()); }

// The key length selects the AES variant: 16 bytes means AES-128, which has to agree with the
// EVP_aes_128_* ciphers chosen in BM_OpenSslAes.
const security::Bytes kBenchKey(16, 0x42), kBenchIv(16, 0x24), kBenchAad(20, 0x11);
security::ByteView bench_view(const security::Bytes& b) { return security::ByteView(b.data(), b.size()); }

void BM_AesGcmEncrypt(benchmark::State& state) {
  // The IV is cut to 12 bytes because an EVP GCM context reads 12 by default, so both sides start
  // from the same counter block.
  for (auto _ : state)
    benchmark::DoNotOptimize(security::aes_gcm_encrypt(bench_view(kBenchKey), bench_view(kBenchIv).substr(0, 12),
                                                       cipher_view(), bench_view(kBenchAad), 128));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_AesGcmEncrypt)->Unit(benchmark::kMillisecond);

void BM_AesCbcEncrypt(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(security::aes_cbc_encrypt(bench_view(kBenchKey), bench_view(kBenchIv), cipher_view()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_AesCbcEncrypt)->Unit(benchmark::kMillisecond);

void BM_AesCbcDecrypt(benchmark::State& state) {
  // Encrypted once, outside the timing. The input is a whole number of blocks, so padding adds a
  // full one: 67,108,864 bytes become 67,108,880, while the rate below counts the plaintext
  // length.
  const auto sealed = *security::aes_cbc_encrypt(bench_view(kBenchKey), bench_view(kBenchIv), cipher_view());
  for (auto _ : state)
    benchmark::DoNotOptimize(security::aes_cbc_decrypt(bench_view(kBenchKey), bench_view(kBenchIv), bench_view(sealed)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_AesCbcDecrypt)->Unit(benchmark::kMillisecond);

void BM_AesCtr(benchmark::State& state) {
  // With 64 counter bits only the low half of the block counts. OpenSSL increments all 128 bits,
  // but 4,194,304 blocks starting from 0x2424... never carry out of the low half, so the
  // keystreams agree.
  for (auto _ : state)
    benchmark::DoNotOptimize(security::aes_ctr_apply(bench_view(kBenchKey), bench_view(kBenchIv), 64, cipher_view()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_AesCtr)->Unit(benchmark::kMillisecond);

// OpenSSL's EVP over the same input; range 0 GCM, 1 CBC encrypt, 2 CBC decrypt,
// 3 CTR. With a second range of 1 it writes into a new vector each time, as
// the functions above return one (the first touch of 64 MiB is part of it).
void BM_OpenSslAes(benchmark::State& state) {
  const bool fresh_output = state.range(1) == 1;
  const int which = static_cast<int>(state.range(0));
  // Ranges 1 and 2 share the CBC cipher; the direction is set later, by the last argument of
  // EVP_CipherInit_ex.
  const EVP_CIPHER* cipher = which == 0 ? EVP_aes_128_gcm() : which == 3 ? EVP_aes_128_ctr() : EVP_aes_128_cbc();
  // The 32 spare bytes leave room for the padding block that CBC encryption appends.
  security::Bytes out(kCipherInput + 32), input = cipher_input();
  if (which == 2) input = *security::aes_cbc_encrypt(bench_view(kBenchKey), bench_view(kBenchIv), cipher_view());
  for (auto _ : state) {
    // Allocation stays inside the timed loop on purpose of this mode. After the swap the previous
    // buffer is released as `fresh` leaves scope, so each pass writes into newly obtained memory.
    if (fresh_output) {
      security::Bytes fresh;
      fresh.reserve(kCipherInput + 32);
      fresh.resize(kCipherInput + 32);
      out.swap(fresh);
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, cipher, nullptr, kBenchKey.data(), kBenchIv.data(), which == 2 ? 0 : 1);
    int n = 0, tail = 0;
    // A null output pointer marks the bytes as additional data for GCM. The count left in `n` is
    // overwritten by the next update.
    if (which == 0) EVP_CipherUpdate(ctx, nullptr, &n, kBenchAad.data(), int(kBenchAad.size()));
    EVP_CipherUpdate(ctx, out.data(), &n, input.data(), int(input.size()));
    // Writes after the `n` bytes already produced: the padding block for CBC encryption, nothing
    // for CTR or GCM. For GCM this step also completes the tag inside the context.
    EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_OpenSslAes)
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Sha1(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(security::sha1(cipher_view()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_Sha1)->Unit(benchmark::kMillisecond);

void BM_OpenSslSha1(benchmark::State& state) {
  unsigned char out[20];
  for (auto _ : state) {
    EVP_Digest(cipher_input().data(), kCipherInput, out, nullptr, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_OpenSslSha1)->Unit(benchmark::kMillisecond);

// Range 0 HMAC-SHA-1, 1 HMAC-SHA-256.
void BM_Hmac(benchmark::State& state) {
  // The lookup by name is done once, so the loop times the MAC alone.
  const auto hash = security::digest_for_name(state.range(0) == 0 ? "SHA-1" : "SHA-256");
  for (auto _ : state) benchmark::DoNotOptimize(security::hmac(*hash, bench_view(kBenchKey), cipher_view()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_Hmac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenSslHmac(benchmark::State& state) {
  const EVP_MD* md = state.range(0) == 0 ? EVP_sha1() : EVP_sha256();
  unsigned char out[EVP_MAX_MD_SIZE];
  for (auto _ : state) {
    HMAC(md, kBenchKey.data(), int(kBenchKey.size()), cipher_input().data(), kCipherInput, out, nullptr);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCipherInput));
}
BENCHMARK(BM_OpenSslHmac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fallbacks for CPUs without the AES and carry-less multiply instructions.
void BM_AesPortableBlocks(benchmark::State& state) {
  // Expanding the key up front leaves only block encryption in the loop, unlike the one-shot
  // functions, which expand it on every call.
  const auto schedule = *security::aes_expand_key(bench_view(kBenchKey));
  security::Bytes out(1 << 20);
  // 1 MiB of output makes 65,536 blocks per pass, and the rate is based on that size, not on the
  // whole shared buffer.
  for (auto _ : state) security::aes_encrypt_blocks_portable(schedule, cipher_input().data(), out.data(), out.size() / 16);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_AesPortableBlocks)->Unit(benchmark::kMillisecond);

void BM_GhashPortable(benchmark::State& state) {
  security::AesBlock y{}, h{};
  // Any nonzero byte will do here; an all-zero hash key would make every GHASH product zero.
  h[3] = 0x5a;
  for (auto _ : state) security::ghash_update_portable(y, h, cipher_input().data(), 1 << 20);
  benchmark::DoNotOptimize(y);
  state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_GhashPortable)->Unit(benchmark::kMillisecond);

}  // namespace
