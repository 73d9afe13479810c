// GCM, NIST SP 800-38D §7.1 and §7.2: GCTR from inc32(J0) over the data, GHASH
// over the additional data, the ciphertext and their bit lengths, and the tag
// E(K, J0) XOR S cut to the asked length.
#include <algorithm>
#include <bit>
#include <cstring>

#include "aes_blocks.h"
#include "ghash.h"
#include "security/hmac.h"

namespace security {

namespace {

constexpr size_t kGcmChunkBlocks = 256;
// inc32 may not come back to J0's counter: at most 2^32 - 2 blocks.
constexpr uint64_t kGcmMaxData = ((uint64_t{1} << 32) - 2) * 16;

struct GcmKey {
  AesKeySchedule schedule;
  AesBlock h;
  AesBlock j0;
};

void gcm_put_be64(uint8_t* p, uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

base::Result<GcmKey> gcm_key(ByteView key, ByteView iv, size_t data_size) {
  auto schedule = aes_expand_key(key);
  if (!schedule) return std::unexpected(schedule.error());
  if (iv.empty()) return base::fail("aes-gcm iv must not be empty");
  if (data_size > kGcmMaxData) return base::fail("aes-gcm data is too long");
  GcmKey k{*schedule, aes_encrypt_block(*schedule, AesBlock{}), AesBlock{}};
  if (iv.size() == 12) {
    std::memcpy(k.j0.data(), iv.data(), 12);
    k.j0[15] = 1;
  } else {
    ghash_update(k.j0, k.h, iv.data(), iv.size());
    uint8_t lengths[16] = {};
    gcm_put_be64(lengths + 8, uint64_t{iv.size()} * 8);
    ghash_update(k.j0, k.h, lengths, 16);
  }
  return k;
}

// GCTR from inc32(J0): only the last four bytes count, modulo 2^32. The output
// is appended to `out`; with `hash`, each output chunk also goes into GHASH
// while it is still in the cache.
void gcm_gctr(const GcmKey& k, const uint8_t* in, Bytes& out, size_t size, AesBlock* hash) {
  out.reserve(out.size() + size);
  uint8_t counters[16 * kGcmChunkBlocks], stream[16 * kGcmChunkBlocks];
  uint32_t counter = (uint32_t{k.j0[12]} << 24) | (uint32_t{k.j0[13]} << 16) | (uint32_t{k.j0[14]} << 8) | k.j0[15];
  for (size_t b = 0; b < kGcmChunkBlocks; ++b) std::memcpy(counters + 16 * b, k.j0.data(), 12);
  for (size_t at = 0; at < size;) {
    const size_t blocks = std::min(kGcmChunkBlocks, (size - at + 15) / 16);
    for (size_t b = 0; b < blocks; ++b) {
      const uint32_t be = std::byteswap(++counter);
      std::memcpy(counters + 16 * b + 12, &be, 4);
    }
    aes_encrypt_blocks(k.schedule, counters, stream, blocks);
    const size_t n = std::min(blocks * 16, size - at);
    aes_xor_stream(stream, in + at, stream, n);
    if (hash) ghash_update(*hash, k.h, stream, n);
    out.insert(out.end(), stream, stream + n);
    at += n;
  }
}

// E(K, J0) XOR GHASH(A || 0* || C || 0* || len(A) || len(C)), all 16 bytes,
// from the GHASH value after A and C.
AesBlock gcm_finish_tag(const GcmKey& k, AesBlock s, size_t additional_size, size_t ciphertext_size) {
  uint8_t lengths[16];
  gcm_put_be64(lengths, uint64_t{additional_size} * 8);
  gcm_put_be64(lengths + 8, uint64_t{ciphertext_size} * 8);
  ghash_update(s, k.h, lengths, 16);
  const AesBlock mask = aes_encrypt_block(k.schedule, k.j0);
  for (int i = 0; i < 16; ++i) s[i] ^= mask[i];
  return s;
}

}  // namespace

bool gcm_tag_bits_allowed(uint64_t tag_bits) {
  switch (tag_bits) {
    case 32: case 64: case 96: case 104: case 112: case 120: case 128: return true;
    default: return false;
  }
}

base::Result<GcmSealed> aes_gcm_encrypt(ByteView key, ByteView iv, ByteView plaintext, ByteView additional_data,
                                        unsigned tag_bits) {
  if (!gcm_tag_bits_allowed(tag_bits))
    return base::fail("aes-gcm tag length must be 32, 64, 96, 104, 112, 120 or 128 bits");
  auto k = gcm_key(key, iv, plaintext.size());
  if (!k) return std::unexpected(k.error());
  GcmSealed sealed;
  // Room for the tag too: callers that send ciphertext || tag append it in place.
  reserve_cipher_output(sealed.ciphertext, plaintext.size() + 16);
  AesBlock s{};
  ghash_update(s, k->h, additional_data.data(), additional_data.size());
  gcm_gctr(*k, plaintext.data(), sealed.ciphertext, plaintext.size(), &s);
  const AesBlock tag = gcm_finish_tag(*k, s, additional_data.size(), plaintext.size());
  sealed.tag.assign(tag.begin(), tag.begin() + tag_bits / 8);
  return sealed;
}

base::Result<Bytes> aes_gcm_decrypt(ByteView key, ByteView iv, ByteView ciphertext, ByteView additional_data,
                                    ByteView tag) {
  if (tag.size() < 4) return base::fail("aes-gcm tag must be at least 4 bytes");
  auto k = gcm_key(key, iv, ciphertext.size());
  if (!k) return std::unexpected(k.error());
  // The whole ciphertext is authenticated before any of it is decrypted.
  AesBlock s{};
  ghash_update(s, k->h, additional_data.data(), additional_data.size());
  ghash_update(s, k->h, ciphertext.data(), ciphertext.size());
  const AesBlock expected = gcm_finish_tag(*k, s, additional_data.size(), ciphertext.size());
  const size_t compared = std::min<size_t>(tag.size(), 16);
  if (!equal_in_constant_time(ByteView(expected.data(), compared), tag.substr(0, compared)))
    return base::fail("aes-gcm tag does not match");
  Bytes plaintext;
  reserve_cipher_output(plaintext, ciphertext.size());
  gcm_gctr(*k, ciphertext.data(), plaintext, ciphertext.size(), nullptr);
  return plaintext;
}

}  // namespace security
