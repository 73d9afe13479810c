#pragma once
// GHASH (NIST SP 800-38D §6.4) as a running value: each update takes a byte
// string and zero-fills its last block, so updating with A, then C, then the
// length block hashes A || 0* || C || 0* || len(A) || len(C).
#include <cstddef>
#include <cstdint>

#include "security/aes.h"

namespace security {

void ghash_update(AesBlock& y, const AesBlock& h, const uint8_t* data, size_t size);

// The two paths by name, so tests can hold one against the other.
void ghash_update_portable(AesBlock& y, const AesBlock& h, const uint8_t* data, size_t size);
void ghash_update_hardware(AesBlock& y, const AesBlock& h, const uint8_t* data, size_t size);

}  // namespace security
