#pragma once
// The faces inside a font file (weight and italic from each face's OS/2
// table) and the faces of one system family, ranked.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "paint/font_face.h"
#include "shot/system_font_table.h"

namespace shot {

// One face of a font file as its OS/2 table describes it.
struct FontFileFace {
  uint32_t index = 0;     // collection index, 0 in a plain font
  uint16_t weight = 400;  // 1 to 1000
  bool italic = false;
};

// The faces of a file in file order: up to 16 of a collection ('ttcf'), else
// one. Fields that lie outside the bytes keep 400 upright; nothing is read
// outside `bytes`.
std::vector<FontFileFace> list_font_faces(std::span<const uint8_t> bytes);

// Lower is preferred: faces nearest to 400 or 700 first, upright before italic.
uint32_t face_preference_key(uint16_t weight, bool italic);

// A face found in one of a family's files.
struct FaceInfo {
  size_t file = 0;  // position in the family's file list
  FontFileFace face;
};

// One face of a system family. It holds no parsed face: the bytes are shared
// between copies (and threads), and each user opens its own face with open().
struct SystemFace {
  std::string path;
  paint::FontFace::SharedBytes bytes;
  uint32_t index = 0;
  uint16_t weight = 400;
  bool italic = false;

  base::Result<paint::FontFace> open() const;
};

// A family's files: the regular one first, then the style files that read.
struct FamilyFile {
  std::string path;
  paint::FontFace::SharedBytes bytes;
};

// At most this many faces are kept per family.
inline constexpr size_t kMaxFamilyFaces = 6;

// The family's faces, best first (stable by face_preference_key), at most
// kMaxFamilyFaces, those that do not parse left out; empty when no candidate
// reads. The regular file is read through the font-file cache; style files
// are read directly each time, and only when the regular file holds one face.
std::vector<SystemFace> load_family_faces(const FamilyFiles& family);

// One SystemFace per ranked entry whose face parses.
std::vector<SystemFace> parse_system_faces(std::span<const FaceInfo> ranked, std::span<const FamilyFile> files);
// The face, when it parses.
std::optional<SystemFace> parse_system_face(const FaceInfo& info, const FamilyFile& file);

}  // namespace shot
