/*
 * Turns the file names of one family into a ranked list of faces that are known to open.
 * load_family_faces reads the regular file and, where it holds a single face, the style files
 * beside it; the faces of all these files are then listed, ranked, cut to a maximum and opened
 * once as a test. A FaceInfo names its file by position in the `files` list, so that list and the
 * faces must stay in step until parsing is done.
 */
#include <algorithm>

#include "shot/font_faces.h"
#include "shot/font_file_cache.h"

namespace shot {

namespace {

// The folder part of a path, with its trailing '/' ("" for a bare file name).
std::string_view folder_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Sorts before cutting, so that the faces dropped are the least preferred. Weight 400 upright has
// key 0, 400 italic 1 and 600 upright 200 (100 from 700, doubled); equal keys keep the order in
// which the files were read.
std::vector<FaceInfo> rank_family_faces(std::vector<FaceInfo> faces) {
  std::stable_sort(faces.begin(), faces.end(), [](const FaceInfo& a, const FaceInfo& b) {
    return face_preference_key(a.face.weight, a.face.italic) < face_preference_key(b.face.weight, b.face.italic);
  });
  if (faces.size() > kMaxFamilyFaces) faces.resize(kMaxFamilyFaces);
  return faces;
}

void append_file_faces(std::vector<FaceInfo>& faces, size_t file, std::span<const uint8_t> bytes) {
  for (const FontFileFace& face : list_font_faces(bytes)) faces.push_back({file, face});
}

}  // namespace

base::Result<paint::FontFace> SystemFace::open() const { return paint::FontFace::from_shared_bytes(bytes, index); }

std::optional<SystemFace> parse_system_face(const FaceInfo& info, const FamilyFile& file) {
  SystemFace face{file.path, file.bytes, info.face.index, info.face.weight, info.face.italic};
  // A trial opening: its result is dropped, and the SystemFace keeps the bytes and index to open
  // again later.
  if (!face.open()) return std::nullopt;
  return face;
}

std::vector<SystemFace> parse_system_faces(std::span<const FaceInfo> ranked, std::span<const FamilyFile> files) {
  std::vector<SystemFace> out;
  for (const FaceInfo& info : ranked) {
    if (info.file >= files.size()) continue;
    if (auto face = parse_system_face(info, files[info.file])) out.push_back(std::move(*face));
  }
  return out;
}

std::vector<SystemFace> load_family_faces(const FamilyFiles& family) {
  auto regular = read_font_file_cached(family.candidates);
  if (!regular) return {};
  std::vector<FamilyFile> files;
  files.push_back({regular->first, std::make_shared<const std::vector<uint8_t>>(std::move(regular->second))});
  std::vector<FaceInfo> faces;
  append_file_faces(faces, 0, *files[0].bytes);
  // Style files belong to a single-face regular file; a collection carries
  // its styles inside.
  if (faces.size() == 1) {
    const std::string_view folder = folder_of(files[0].path);
    for (const std::string& name : family.style_files) {
      std::string path = std::string(folder) + name;
      auto bytes = read_font_file(path);
      // A style file that cannot be read costs the family that style and nothing else.
      if (!bytes) continue;
      files.push_back({std::move(path), std::make_shared<const std::vector<uint8_t>>(std::move(*bytes))});
      append_file_faces(faces, files.size() - 1, *files.back().bytes);
    }
  }
  return parse_system_faces(rank_family_faces(std::move(faces)), files);
}

}  // namespace shot
