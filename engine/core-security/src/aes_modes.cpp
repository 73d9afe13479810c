// CBC with PKCS #7 padding (NIST SP 800-38A §6.2, RFC 5652 §6.3) and CTR
// (SP 800-38A §6.5) with the counter confined to its low bits as the Web
// Cryptography API's AES-CTR "length" asks.
#include <algorithm>
#include <bit>
#include <cstring>

#include "aes_blocks.h"

namespace security {

namespace {

// Encrypts and decrypts whole byte strings with AES in CBC and CTR mode, one call per message,
// with no state kept between calls. Each entry point checks the 16-byte IV or counter and expands
// the key before it touches the output, so a bad argument comes back as an error rather than a
// partial result. CBC adds and strips padding, while CTR XORs a key stream in chunks of this many
// blocks, which bounds its stack buffers at 1024 bytes each.
constexpr size_t kAesChunkBlocks = 64;

base::Result<void> check_block_sized(ByteView value, std::string_view what) {
  if (value.size() != 16) return base::fail(std::string(what) + " must be 16 bytes");
  return {};
}

// Reads 16 big-endian bytes as one integer, so the counter can be stepped with plain arithmetic;
// counter_to_bytes is the inverse.
unsigned __int128 counter_from_bytes(const uint8_t* p) {
  uint64_t hi, lo;
  std::memcpy(&hi, p, 8);
  std::memcpy(&lo, p + 8, 8);
  return (static_cast<unsigned __int128>(std::byteswap(hi)) << 64) | std::byteswap(lo);
}

void counter_to_bytes(unsigned __int128 v, uint8_t* p) {
  const uint64_t hi = std::byteswap(static_cast<uint64_t>(v >> 64)), lo = std::byteswap(static_cast<uint64_t>(v));
  std::memcpy(p, &hi, 8);
  std::memcpy(p + 8, &lo, 8);
}

}  // namespace

// Padding is added even when the input is a multiple of 16: 16 bytes give 32, and 20 bytes also
// give 32, the last 12 of them padding before encryption.
base::Result<Bytes> aes_cbc_encrypt(ByteView key, ByteView iv, ByteView plaintext) {
  if (auto ok = check_block_sized(iv, "aes-cbc iv"); !ok) return std::unexpected(ok.error());
  auto schedule = aes_expand_key(key);
  if (!schedule) return std::unexpected(schedule.error());
  const size_t whole = plaintext.size() / 16, rest = plaintext.size() % 16;
  Bytes out;
  reserve_cipher_output(out, (whole + 1) * 16);
  out.resize((whole + 1) * 16);
  uint8_t chain[16];
  std::memcpy(chain, iv.data(), 16);
  aes_cbc_encrypt_blocks(*schedule, chain, plaintext.data(), out.data(), whole);
  // The last block: the remaining bytes, then 16 - rest bytes of value 16 - rest.
  uint8_t last[16];
  std::memset(last, static_cast<int>(16 - rest), 16);
  if (rest > 0) std::memcpy(last, plaintext.data() + 16 * whole, rest);
  // Continues from `chain`, which must hold the last ciphertext block by now, or still the IV if
  // there was no whole block.
  aes_cbc_encrypt_blocks(*schedule, chain, last, out.data() + 16 * whole, 1);
  return out;
}

base::Result<Bytes> aes_cbc_decrypt(ByteView key, ByteView iv, ByteView ciphertext) {
  if (ciphertext.empty() || ciphertext.size() % 16 != 0)
    return base::fail("aes-cbc ciphertext must be a non-empty multiple of 16 bytes");
  if (auto ok = check_block_sized(iv, "aes-cbc iv"); !ok) return std::unexpected(ok.error());
  auto schedule = aes_expand_key(key);
  if (!schedule) return std::unexpected(schedule.error());
  Bytes out;
  reserve_cipher_output(out, ciphertext.size());
  out.resize(ciphertext.size());
  aes_decrypt_blocks(*schedule, ciphertext.data(), out.data(), ciphertext.size() / 16);
  for (size_t i = 0; i < 16; ++i) out[i] ^= iv[i];
  // XORs with the previous ciphertext block, read from the input because `out` already holds
  // decrypted bytes.
  for (size_t i = 16; i < out.size(); ++i) out[i] ^= ciphertext[i - 16];
  const uint8_t pad = out.back();
  // The range check keeps the loop below within the last block.
  if (pad < 1 || pad > 16) return base::fail("aes-cbc padding is invalid");
  for (size_t i = out.size() - pad; i < out.size(); ++i)
    if (out[i] != pad) return base::fail("aes-cbc padding is invalid");
  out.resize(out.size() - pad);
  return out;
}

base::Result<Bytes> aes_ctr_apply(ByteView key, ByteView counter, uint64_t counter_bits, ByteView data) {
  if (auto ok = check_block_sized(counter, "aes-ctr counter"); !ok) return std::unexpected(ok.error());
  auto schedule = aes_expand_key(key);
  if (!schedule) return std::unexpected(schedule.error());
  // Clamps the width to 1..128; a full 128 gets its own mask below, since shifting a 128-bit value
  // by 128 is undefined.
  const unsigned width = counter_bits == 0 ? 1 : counter_bits > 128 ? 128 : static_cast<unsigned>(counter_bits);
  const unsigned __int128 mask = width == 128 ? ~static_cast<unsigned __int128>(0)
                                              : (static_cast<unsigned __int128>(1) << width) - 1;
  unsigned __int128 value = counter_from_bytes(counter.data());
  Bytes out;
  reserve_cipher_output(out, data.size());  // filled chunk by chunk, never zeroed first
  uint8_t counters[16 * kAesChunkBlocks], stream[16 * kAesChunkBlocks];
  for (size_t at = 0; at < data.size();) {
    const size_t blocks = std::min(kAesChunkBlocks, (data.size() - at + 15) / 16);
    for (size_t b = 0; b < blocks; ++b) {
      counter_to_bytes(value, counters + 16 * b);
      // Only the low `width` bits count up, and they wrap without a carry: with width 8, a last
      // byte of ff becomes 00 and the other 15 bytes stay.
      value = (value & ~mask) | ((value + 1) & mask);
    }
    aes_encrypt_blocks(*schedule, counters, stream, blocks);
    // The last chunk may end inside a block: 1030 bytes take 64 blocks, then one block of which 6
    // bytes are used.
    const size_t n = std::min(blocks * 16, data.size() - at);
    aes_xor_stream(stream, data.data() + at, stream, n);
    out.insert(out.end(), stream, stream + n);
    at += n;
  }
  return out;
}

}  // namespace security
