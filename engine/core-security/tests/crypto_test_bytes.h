#pragma once
// Byte helpers shared by the cipher and MAC tests.
#include <string>
#include <string_view>

#include "security/digest.h"

namespace crypto_test {

using security::Bytes;
using security::ByteView;

inline Bytes from_hex(std::string_view hex) { return security::hex_decode(hex).value(); }
inline std::string hex_of(const Bytes& b) { return security::hex_encode(ByteView(b.data(), b.size())); }
inline ByteView view(const Bytes& b) { return ByteView(b.data(), b.size()); }
inline ByteView view(std::string_view s) { return security::as_bytes(s); }

}  // namespace crypto_test
