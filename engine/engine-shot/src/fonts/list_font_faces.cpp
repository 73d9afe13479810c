#include <algorithm>

#include "fonts/font_bytes.h"
#include "shot/font_faces.h"

namespace shot {

namespace {

// Collections name at most this many faces here, and each face's table
// directory is scanned for at most this many records.
constexpr uint32_t kMaxCollectionFaces = 16;
constexpr uint16_t kMaxScannedTables = 64;

// Face offsets of the file (OpenType 'ttcf' header: tag, version, numFonts,
// offsets): a collection's listed faces while their entries lie in the file,
// any other file's one face at 0.
std::vector<uint32_t> face_offsets(std::span<const uint8_t> bytes) {
  if (!font_tag_at(bytes, 0, "ttcf")) return {0};
  const uint32_t count = std::min(font_u32_at(bytes, 8).value_or(0), kMaxCollectionFaces);
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < count; ++i) {
    auto offset = font_u32_at(bytes, 12 + uint64_t{4} * i);
    if (!offset) break;
    offsets.push_back(*offset);
  }
  return offsets;
}

// The offset of the face's OS/2 table, from the face's table directory.
std::optional<uint32_t> os2_offset(std::span<const uint8_t> bytes, uint64_t face) {
  auto tables = font_u16_at(bytes, face + 4);
  if (!tables) return std::nullopt;
  const uint16_t scanned = std::min(*tables, kMaxScannedTables);
  for (uint16_t i = 0; i < scanned; ++i) {
    const uint64_t record = face + 12 + uint64_t{16} * i;
    if (!font_tag_at(bytes, record, "OS/2")) continue;
    return font_u32_at(bytes, record + 8);
  }
  return std::nullopt;
}

// OS/2 usWeightClass (offset 4) and fsSelection's italic bit (bit 0 of its
// low byte, offset 63).
void read_os2_style(std::span<const uint8_t> bytes, uint64_t os2, FontFileFace& face) {
  if (auto weight = font_u16_at(bytes, os2 + 4)) face.weight = std::clamp<uint16_t>(*weight, 1, 1000);
  if (auto selection = font_u8_at(bytes, os2 + 63)) face.italic = (*selection & 1) != 0;
}

}  // namespace

std::vector<FontFileFace> list_font_faces(std::span<const uint8_t> bytes) {
  std::vector<FontFileFace> faces;
  const std::vector<uint32_t> offsets = face_offsets(bytes);
  for (uint32_t i = 0; i < offsets.size(); ++i) {
    FontFileFace face;
    face.index = i;
    if (auto os2 = os2_offset(bytes, offsets[i])) read_os2_style(bytes, *os2, face);
    faces.push_back(face);
  }
  return faces;
}

uint32_t face_preference_key(uint16_t weight, bool italic) {
  const int w = weight;
  const int distance = std::min(w > 400 ? w - 400 : 400 - w, w > 700 ? w - 700 : 700 - w);
  return 2 * static_cast<uint32_t>(distance) + (italic ? 1 : 0);
}

}  // namespace shot
