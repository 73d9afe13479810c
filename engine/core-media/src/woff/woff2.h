#pragma once
// The variable-length numbers of the WOFF 2.0 table directory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace media {

// UIntBase128 of WOFF 2.0 section 4.2 at `position`, which advances.
base::Result<uint32_t> read_uint_base128(std::span<const uint8_t> data, size_t& position);

}  // namespace media
