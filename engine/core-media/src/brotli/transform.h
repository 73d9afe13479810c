#pragma once
// Dictionary word transforms of RFC 7932 Appendix B.
#include <cstddef>
#include <cstdint>

namespace media {

// Upper bound of the bytes one transformed word can take.
inline constexpr size_t kBrotliMaxTransformedWord = 16 + 24 + 16;

// Writes prefix, transformed word and suffix at `out` (room for
// kBrotliMaxTransformedWord bytes); returns the number of bytes written.
size_t brotli_apply_transform(const uint8_t* word, size_t length, unsigned transform, uint8_t* out);

}  // namespace media
