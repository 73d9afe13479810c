// The script engine's names for the AES modes, the SHA digests and HMAC:
// each calls core-security's one implementation and drops its refusal text,
// since the script layer chooses its own messages.
#include "js/crypto.h"
#include "security/digest.h"

namespace js {

namespace {

// Takes the result by value so that the bytes or schedule can be moved out instead of copied. A
// caller learns only that the operation was refused, not why.
template <class T>
std::optional<T> value_or_none(base::Result<T> result) {
  if (!result) return std::nullopt;
  return std::move(*result);
}

}  // namespace

// Pairs with aes_encrypt_block: expand a key once, then reuse the schedule for each block under
// that key.
std::optional<AesKeySchedule> aes_expand_key(CryptoBytesView key) {
  return value_or_none(security::aes_expand_key(key));
}

// Returns a plain block, not an optional, because a refusal can only come earlier, when the key is
// expanded.
AesBlock aes_encrypt_block(const AesKeySchedule& schedule, const AesBlock& block) {
  return security::aes_encrypt_block(schedule, block);
}

std::optional<CryptoBytes> aes_cbc_encrypt(CryptoBytesView key, CryptoBytesView iv, CryptoBytesView plaintext) {
  return value_or_none(security::aes_cbc_encrypt(key, iv, plaintext));
}

std::optional<CryptoBytes> aes_cbc_decrypt(CryptoBytesView key, CryptoBytesView iv, CryptoBytesView ciphertext) {
  return value_or_none(security::aes_cbc_decrypt(key, iv, ciphertext));
}

// The one function serves both directions, since counter mode XORs the data with a keystream. The
// counter width is passed on unchecked, and a refusal comes back as nullopt.
std::optional<CryptoBytes> aes_ctr_apply(CryptoBytesView key, CryptoBytesView counter, uint64_t counter_bits,
                                         CryptoBytesView data) {
  return value_or_none(security::aes_ctr_apply(key, counter, counter_bits, data));
}

std::optional<std::pair<CryptoBytes, CryptoBytes>> aes_gcm_encrypt(CryptoBytesView key, CryptoBytesView iv,
                                                                   CryptoBytesView plaintext,
                                                                   CryptoBytesView additional_data,
                                                                   uint64_t tag_bytes) {
  // Without this test a tag_bytes of 2^61 would become 0 after the multiplication by 8. Lengths up
  // to 16 pass through as bits, so 12 becomes 96, and the implementation decides whether to accept
  // them.
  if (tag_bytes > 16) return std::nullopt;  // also keeps tag_bytes * 8 from wrapping
  auto sealed = security::aes_gcm_encrypt(key, iv, plaintext, additional_data, static_cast<unsigned>(tag_bytes * 8));
  if (!sealed) return std::nullopt;
  // The tag stays apart from the ciphertext, so a caller that wants one joined buffer appends it.
  return std::pair{std::move(sealed->ciphertext), std::move(sealed->tag)};
}

// Takes the tag apart from the ciphertext, as aes_gcm_encrypt returns it; a joined buffer must be
// split first.
std::optional<CryptoBytes> aes_gcm_decrypt(CryptoBytesView key, CryptoBytesView iv, CryptoBytesView ciphertext,
                                           CryptoBytesView additional_data, CryptoBytesView tag) {
  return value_or_none(security::aes_gcm_decrypt(key, iv, ciphertext, additional_data, tag));
}

// The four digests cannot be refused, so they return bytes directly: 20 for SHA-1, then 32, 48 and
// 64.
CryptoBytes sha1(CryptoBytesView message) { return security::sha1(message); }
CryptoBytes sha256(CryptoBytesView message) { return security::digest(security::HashAlgorithm::Sha256, message); }
CryptoBytes sha384(CryptoBytesView message) { return security::digest(security::HashAlgorithm::Sha384, message); }
CryptoBytes sha512(CryptoBytesView message) { return security::digest(security::HashAlgorithm::Sha512, message); }

// The function found here is what hmac takes as its hash; an unknown name gives nullopt.
std::optional<DigestFn> digest_for_name(std::string_view name) { return security::digest_for_name(name); }

CryptoBytes hmac(const DigestFn& hash, CryptoBytesView key, CryptoBytesView message) {
  return security::hmac(hash, key, message);
}

}  // namespace js
