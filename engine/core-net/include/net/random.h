#pragma once
// Unpredictable bytes from the kernel (getrandom(2)), for DNS identifiers and
// WebSocket keys and masks.
#include <cstdint>
#include <span>

namespace net {

// Fills `out`; aborts the process when the kernel cannot give randomness,
// since every caller relies on the bytes being unguessable.
void random_bytes(std::span<uint8_t> out);

}  // namespace net
