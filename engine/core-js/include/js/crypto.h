#pragma once
// The page's `crypto` object (W3C Web Cryptography API): getRandomValues,
// randomUUID and a small `subtle` object over raw secret keys — SHA
// digests, HMAC signatures and AES in the CBC, CTR and GCM modes — and the
// script engine's names for those primitives, which are thin calls into
// core-security (one implementation of each).
//
// The subtle methods never throw: each answers a promise that is already
// fulfilled with its result or already rejected with an error object
// carrying a DOMException name ("OperationError", "NotSupportedError",
// "InvalidAccessError") and that name's legacy "code". A key is a plain
// object: "type" ("secret"), "extractable", "algorithm", "usages" and the
// hidden "__key_bytes__" (a Uint8Array), "__hmac_hash__" and
// "__extractable__", which script cannot forge or change.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "js/value.h"
#include "security/aes.h"
#include "security/hmac.h"

namespace js {

// ---- primitives (FIPS 197, NIST SP 800-38A/D, FIPS 180-4, RFC 2104) ----

using CryptoBytes = security::Bytes;
using CryptoBytesView = security::ByteView;
using AesKeySchedule = security::AesKeySchedule;
using AesBlock = security::AesBlock;
using DigestFn = security::DigestFn;

// None for a key that is not 16, 24 or 32 bytes long.
std::optional<AesKeySchedule> aes_expand_key(CryptoBytesView key);
AesBlock aes_encrypt_block(const AesKeySchedule& schedule, const AesBlock& block);
// CBC with PKCS #7 padding; decryption refuses an empty or ragged
// ciphertext and bad padding.
std::optional<CryptoBytes> aes_cbc_encrypt(CryptoBytesView key, CryptoBytesView iv, CryptoBytesView plaintext);
std::optional<CryptoBytes> aes_cbc_decrypt(CryptoBytesView key, CryptoBytesView iv, CryptoBytesView ciphertext);
// CTR over the low `counter_bits` bits of the counter block (0 counts as 1,
// more than 128 as 128); encrypts and decrypts alike.
std::optional<CryptoBytes> aes_ctr_apply(CryptoBytesView key, CryptoBytesView counter, uint64_t counter_bits,
                                         CryptoBytesView data);
// GCM with a tag of `tag_bytes` bytes: 4, 8, 12, 13, 14, 15 or 16, anything
// else refused (a shorter tag would let forgeries through). The pair is
// (ciphertext, tag).
std::optional<std::pair<CryptoBytes, CryptoBytes>> aes_gcm_encrypt(CryptoBytesView key, CryptoBytesView iv,
                                                                   CryptoBytesView plaintext,
                                                                   CryptoBytesView additional_data,
                                                                   uint64_t tag_bytes);
// Refuses a tag shorter than 4 bytes and one that does not match, compared
// in constant time; nothing is decrypted then.
std::optional<CryptoBytes> aes_gcm_decrypt(CryptoBytesView key, CryptoBytesView iv, CryptoBytesView ciphertext,
                                           CryptoBytesView additional_data, CryptoBytesView tag);

CryptoBytes sha1(CryptoBytesView message);
CryptoBytes sha256(CryptoBytesView message);
CryptoBytes sha384(CryptoBytesView message);
CryptoBytes sha512(CryptoBytesView message);
// "SHA1", "SHA-1", "SHA256", "SHA-256", "SHA384", "SHA-384", "SHA512" and
// "SHA-512" exactly (letter case included); none for anything else.
std::optional<DigestFn> digest_for_name(std::string_view name);
CryptoBytes hmac(const DigestFn& hash, CryptoBytesView key, CryptoBytesView message);

// ---- the script object ----

// The crypto object of a realm: "subtle", "getRandomValues", "randomUUID".
// The subtle object: "digest", "importKey", "sign", "verify",
// "generateKey", "exportKey", "encrypt", "decrypt".
Value install_crypto();

// The algorithm name as the subtle methods compare it: an Object's "name"
// (else the value itself) in its text form, ASCII upper-cased, without
// spaces.
std::string crypto_algorithm_name(const Value& algorithm);

// getRandomValues(array): fills an integer typed array's window with random
// bytes and answers it. A value that is not a typed array or DataView throws
// TypeError; a float array or a DataView TypeMismatchError; more than 65,536
// bytes QuotaExceededError.
Completion crypto_get_random_values(const Value& self, const Value* args, size_t argc);
inline constexpr uint64_t kMaxRandomValuesBytes = 65536;
// randomUUID(): a version 4 UUID (RFC 9562 §5.4) in lower-case 8-4-4-4-12 form.
Completion crypto_random_uuid(const Value& self, const Value* args, size_t argc);

Completion subtle_digest(const Value& self, const Value* args, size_t argc);
Completion subtle_import_key(const Value& self, const Value* args, size_t argc);
Completion subtle_export_key(const Value& self, const Value* args, size_t argc);
Completion subtle_sign(const Value& self, const Value* args, size_t argc);
Completion subtle_verify(const Value& self, const Value* args, size_t argc);
Completion subtle_generate_key(const Value& self, const Value* args, size_t argc);
Completion subtle_encrypt(const Value& self, const Value* args, size_t argc);
Completion subtle_decrypt(const Value& self, const Value* args, size_t argc);

}  // namespace js
