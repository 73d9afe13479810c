#pragma once
// The known table tags of WOFF 2.0 section 5.1, by flags index 0..62.
#include <cstdint>

namespace media {

extern const uint8_t kWoff2KnownTags[63][4];

}  // namespace media
