#pragma once
// SHA-2 digests (FIPS 180-4) and base64 (RFC 4648 §4), one-shot over whole messages.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace security {

// In order of strength: the strongest algorithm has the largest value.
enum class HashAlgorithm : uint8_t { Sha256 = 0, Sha384 = 1, Sha512 = 2 };

using Bytes = std::vector<uint8_t>;
using ByteView = std::basic_string_view<uint8_t>;

inline ByteView as_bytes(std::string_view text) {
  return ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::array<uint8_t, 32> sha256(ByteView message);
inline std::array<uint8_t, 32> sha256(std::string_view message) { return sha256(as_bytes(message)); }

// Compresses the padded message from `state`; the caller picks the initial
// values (SHA-384 or SHA-512) and how many words it keeps.
std::array<uint64_t, 8> sha512_core(const std::array<uint64_t, 8>& state, ByteView message);

// 32, 48 or 64 bytes; any algorithm value other than 0 and 1 gives SHA-512.
Bytes digest(HashAlgorithm algorithm, ByteView message);
inline Bytes digest(HashAlgorithm algorithm, std::string_view message) {
  return digest(algorithm, as_bytes(message));
}
size_t digest_size(HashAlgorithm algorithm);

std::string base64_encode(ByteView bytes);
// Appends the encoding to `out` (its spare capacity is used first).
void base64_append(std::string& out, ByteView bytes);
inline std::string base64_encode(std::string_view bytes) { return base64_encode(as_bytes(bytes)); }
// None when a character outside the alphabet (and not tab, LF, CR or space)
// stands before the first "="; decoding ends at the first "=".
std::optional<Bytes> base64_decode(std::string_view text);
// The value of one base64 digit ("A".."Z", "a".."z", "0".."9", "+", "/"),
// or -1 for any other character.
int base64_digit_value(char c);

// Lower-case hexadecimal text of bytes.
std::string hex_encode(ByteView bytes);
// Bytes of hexadecimal text (either case); none for an odd length or a
// character that is not a hex digit.
std::optional<Bytes> hex_decode(std::string_view text);
// The value of one hex digit (either case), or -1 for any other character.
int hex_digit_value(char c);

}  // namespace security
