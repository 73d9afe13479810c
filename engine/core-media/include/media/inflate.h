#pragma once
// One-shot decoders for DEFLATE (RFC 1951), zlib (RFC 1950) and gzip (RFC 1952)
// streams held whole in memory. Every decoder takes an output limit: a stream
// that would produce more bytes fails with "inflate output exceeds limit of N
// bytes" instead of growing without bound.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace media {

// The limit used when the caller names none (512 MiB, as for Brotli bodies).
inline constexpr std::size_t kDefaultInflateLimit = 0x20000000;

// Decodes the raw DEFLATE stream that starts at the first bit of `data`.
// Bytes after the final block are ignored.
base::Result<std::vector<uint8_t>> inflate(std::span<const uint8_t> data,
                                           std::size_t limit = kDefaultInflateLimit);

// Decodes a zlib stream: steps over the two-byte header (only the compression
// method is checked) and the four-byte trailer (the Adler-32 is not compared).
base::Result<std::vector<uint8_t>> zlib_decompress(std::span<const uint8_t> data,
                                                   std::size_t limit = kDefaultInflateLimit);

// Like zlib_decompress, but stops successfully once `wanted` bytes have been
// produced and ignores the rest of the stream. For callers that know the exact
// size they need (PNG scanlines): extra data is neither decoded nor kept.
// With `capacity` (at least `wanted`) the result's buffer is allocated that
// large at once, so the caller can widen the data in place afterwards.
base::Result<std::vector<uint8_t>> zlib_decompress_prefix(std::span<const uint8_t> data,
                                                          std::size_t wanted, std::size_t capacity = 0);
// The same for a stream stored in pieces (a PNG's IDAT chunk bodies), read in
// turn as one stream without being joined in memory.
base::Result<std::vector<uint8_t>> zlib_decompress_prefix(std::vector<std::span<const uint8_t>> pieces,
                                                          std::size_t wanted, std::size_t capacity = 0);

// Decodes a gzip file: one or more members, each header stepped over (FEXTRA,
// FNAME, FCOMMENT, FHCRC), the DEFLATE data inflated and the CRC-32/ISIZE
// trailer skipped. Bytes after the last member that do not start a new member
// are ignored. The limit applies to the total output.
base::Result<std::vector<uint8_t>> gunzip(std::span<const uint8_t> data,
                                          std::size_t limit = kDefaultInflateLimit);

}  // namespace media
