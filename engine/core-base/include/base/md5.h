#pragma once
// MD5 message digest (RFC 1321), for checksums of decoded data; not for security.
#include <string>
#include <string_view>

namespace base {

// The 32 lower-case hexadecimal digits of the MD5 digest of `bytes`.
std::string md5_hex(std::string_view bytes);

}  // namespace base
