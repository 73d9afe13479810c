// FLAC carried in Ogg (RFC 3533 pages, the Ogg FLAC mapping): the payloads of
// the first logical stream joined in page order, less the mapping's 9-byte
// first-packet header, are the native FLAC stream ("fLaC", its metadata
// blocks, then frames), since the mapping puts every metadata block and
// every frame in a packet of its own. A page cut short or a capture pattern
// out of place ends the read with nothing; there is no resynchronisation.
#include <cstring>

#include "js/web_audio.h"

namespace js {

namespace {

constexpr size_t kPageHeader = 27;       // RFC 3533 §6: fixed part of a page header
constexpr size_t kMappingHeader = 9;     // 0x7F "FLAC" major minor, header count (2 bytes)

inline uint32_t ogg_le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

std::optional<std::vector<uint8_t>> ogg_read_packets(const uint8_t* data, size_t size) {
  if (size <= 17 || std::memcmp(data, "OggS", 4) != 0) return std::nullopt;
  const uint32_t serial = ogg_le32(data + 14);
  std::vector<uint8_t> joined;
  size_t at = 0;
  while (size - at >= kPageHeader) {
    const uint8_t* page = data + at;
    if (std::memcmp(page, "OggS", 4) != 0) return std::nullopt;
    const size_t segments = page[26];
    if (size - at - kPageHeader < segments) return std::nullopt;
    size_t payload = 0;
    for (size_t i = 0; i < segments; ++i) payload += page[kPageHeader + i];
    const size_t body = at + kPageHeader + segments;
    if (size - body < payload) return std::nullopt;
    if (ogg_le32(page + 14) == serial) joined.insert(joined.end(), data + body, data + body + payload);
    at = body + payload;
  }
  if (joined.size() <= 12 || joined[0] != 0x7F || std::memcmp(joined.data() + 1, "FLAC", 4) != 0 ||
      std::memcmp(joined.data() + kMappingHeader, "fLaC", 4) != 0)
    return std::nullopt;
  joined.erase(joined.begin(), joined.begin() + kMappingHeader);
  return joined;
}

}  // namespace js
