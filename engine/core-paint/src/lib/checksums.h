// CRC-32 (ISO 3309 / ITU-T V.42, the one PNG prescribes) and Adler-32
// (RFC 1950), both as running values over consecutive pieces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace paint {

// Start with 0; the value after each call is the CRC of everything so far.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size);
// Start with 1.
uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t size);

}  // namespace paint
