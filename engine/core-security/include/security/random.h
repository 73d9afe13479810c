#pragma once
// Unpredictable bytes from the kernel (getrandom(2)): keys, identifiers,
// masks and the random values pages ask for.
#include <cstdint>
#include <span>

namespace security {

// Fills `out`; aborts the process when the kernel cannot give randomness,
// since every caller relies on the bytes being unguessable.
void random_bytes(std::span<uint8_t> out);

}  // namespace security
