// HMAC, RFC 2104 §2, and the digest table it is looked up in.
#include "security/hmac.h"

#include <algorithm>

namespace security {

namespace {

Bytes sha256_bytes(ByteView m) {
  const auto d = sha256(m);
  return Bytes(d.begin(), d.end());
}
Bytes sha384_bytes(ByteView m) { return digest(HashAlgorithm::Sha384, m); }
Bytes sha512_bytes(ByteView m) { return digest(HashAlgorithm::Sha512, m); }

struct NamedDigest {
  std::string_view name;
  DigestFn fn;
};

constexpr NamedDigest kNamedDigests[] = {
    {"SHA1", {sha1, 64, 20}},           {"SHA-1", {sha1, 64, 20}},
    {"SHA256", {sha256_bytes, 64, 32}}, {"SHA-256", {sha256_bytes, 64, 32}},
    {"SHA384", {sha384_bytes, 128, 48}}, {"SHA-384", {sha384_bytes, 128, 48}},
    {"SHA512", {sha512_bytes, 128, 64}}, {"SHA-512", {sha512_bytes, 128, 64}},
};

// K0 XOR pad, followed by `tail`.
Bytes padded_key_then(const Bytes& k0, uint8_t pad, ByteView tail) {
  Bytes out(k0.size() + tail.size());
  for (size_t i = 0; i < k0.size(); ++i) out[i] = k0[i] ^ pad;
  std::copy(tail.begin(), tail.end(), out.begin() + static_cast<ptrdiff_t>(k0.size()));
  return out;
}

}  // namespace

std::optional<DigestFn> digest_for_name(std::string_view name) {
  for (const NamedDigest& d : kNamedDigests)
    if (d.name == name) return d.fn;
  return std::nullopt;
}

Bytes hmac(const DigestFn& hash, ByteView key, ByteView message) {
  // A key longer than the block is replaced by its digest; then zeros to the block.
  Bytes k0 = key.size() > hash.block_size ? hash.digest(key) : Bytes(key.begin(), key.end());
  k0.resize(hash.block_size, 0);
  const Bytes inner_input = padded_key_then(k0, 0x36, message);
  const Bytes inner = hash.digest(ByteView(inner_input.data(), inner_input.size()));
  const Bytes outer_input = padded_key_then(k0, 0x5c, ByteView(inner.data(), inner.size()));
  return hash.digest(ByteView(outer_input.data(), outer_input.size()));
}

bool equal_in_constant_time(ByteView a, ByteView b) {
  if (a.size() != b.size()) return false;
  uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= a[i] ^ b[i];
    asm("" : "+r"(difference));  // keeps the compiler from ending the loop early
  }
  return difference == 0;
}

}  // namespace security
