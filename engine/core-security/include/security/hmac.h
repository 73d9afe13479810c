#pragma once
// SHA-1 (FIPS 180-4 §6.1) beside the SHA-2 digests, and HMAC (RFC 2104) over
// any of them.
#include <optional>
#include <string_view>

#include "security/digest.h"

namespace security {

Bytes sha1(ByteView message);

// A digest function with the block size HMAC pads its key to.
struct DigestFn {
  Bytes (*digest)(ByteView message);
  size_t block_size;   // 64 or 128
  size_t output_size;  // 20, 32, 48 or 64
};

// "SHA1", "SHA-1", "SHA256", "SHA-256", "SHA384", "SHA-384", "SHA512" and
// "SHA-512", matched whole and letter case included; none for anything else.
std::optional<DigestFn> digest_for_name(std::string_view name);

Bytes hmac(const DigestFn& hash, ByteView key, ByteView message);

// Equal sizes and bytes, in time that depends on the sizes only.
bool equal_in_constant_time(ByteView a, ByteView b);

}  // namespace security
