#pragma once
// SHA-256 without the CPU's SHA extensions, so tests can check both paths.
#include "security/digest.h"

namespace security {

std::array<uint8_t, 32> sha256_portable(ByteView message);

}  // namespace security
