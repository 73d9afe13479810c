#pragma once
// AES (FIPS 197) with the CBC and CTR modes (NIST SP 800-38A) and GCM (NIST
// SP 800-38D), using the Web Cryptography API's parameters: PKCS #7 padding
// for CBC, the counter width in bits for CTR, the tag length in bits for GCM.
// One-shot functions over whole messages; the key is expanded on every call.
// A refusal is a short text; callers that must not say why may drop it.
#include <array>
#include <cstdint>

#include "base/result.h"
#include "security/digest.h"

namespace security {

// Round keys in the AES state's byte order, round key r at bytes 16r..16r+15.
struct AesKeySchedule {
  alignas(16) std::array<uint8_t, 240> round_keys{};
  unsigned rounds = 0;  // 10, 12 or 14
};

using AesBlock = std::array<uint8_t, 16>;

// Refuses a key that is not 16, 24 or 32 bytes long.
base::Result<AesKeySchedule> aes_expand_key(ByteView key);
AesBlock aes_encrypt_block(const AesKeySchedule& schedule, const AesBlock& block);
AesBlock aes_decrypt_block(const AesKeySchedule& schedule, const AesBlock& block);

// CBC with PKCS #7 padding: the ciphertext is always 1..16 bytes longer.
base::Result<Bytes> aes_cbc_encrypt(ByteView key, ByteView iv, ByteView plaintext);
base::Result<Bytes> aes_cbc_decrypt(ByteView key, ByteView iv, ByteView ciphertext);

// CTR over the low `counter_bits` bits of the 16-byte counter block (0 counts
// as 1, more than 128 as 128); the rest of the block never changes and the
// counter wraps silently. Encrypts and decrypts alike.
base::Result<Bytes> aes_ctr_apply(ByteView key, ByteView counter, uint64_t counter_bits, ByteView data);

struct GcmSealed {
  Bytes ciphertext;  // as long as the plaintext
  Bytes tag;         // tag_bits / 8 bytes
};
// `tag_bits` is one of 32, 64, 96, 104, 112, 120 and 128; the IV may have any
// length but none.
base::Result<GcmSealed> aes_gcm_encrypt(ByteView key, ByteView iv, ByteView plaintext, ByteView additional_data,
                                        unsigned tag_bits);
// Refuses a tag shorter than 4 bytes and one that does not match (compared in
// constant time over min(tag size, 16) bytes); nothing is decrypted then.
base::Result<Bytes> aes_gcm_decrypt(ByteView key, ByteView iv, ByteView ciphertext, ByteView additional_data,
                                    ByteView tag);

// True when the tag length in bits is one GCM allows here.
bool gcm_tag_bits_allowed(uint64_t tag_bits);

}  // namespace security
