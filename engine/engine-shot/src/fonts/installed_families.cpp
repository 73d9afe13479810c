/*
 * Indexes the font files under a root by family name, weight and slant, and answers family lookups
 * from that index. The first lookup for a root walks its folders, reads a few small pieces of each
 * listed file through a FileReader, and stores the result; later lookups search the stored list.
 * Since a stored index is not changed or freed, the views and pointers into it stay valid after
 * the lock is released. The files named by installed_family_files are not loaded here.
 */
#include "fonts/installed_families.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "base/ascii.h"
#include "base/utf8.h"
#include "fonts/font_bytes.h"

namespace shot {

namespace {

// Bounds of the walk and of what is read of each file.
constexpr size_t kMaxIndexedFiles = 4096;
constexpr int kMaxFolderDepth = 8;
constexpr uint16_t kMaxTables = 64;
constexpr uint16_t kMaxNameRecords = 512;
constexpr uint32_t kMaxNameTableBytes = 64 * 1024;

// One file's first face. Weight 400 and upright stand when the file has no readable OS/2 table.
struct InstalledFace {
  std::string family;  // as the file writes it
  std::string lower;   // ASCII lower case, for matching
  std::string path;
  uint16_t weight = 400;
  bool italic = false;
};

class FileReader final : public FontFileReader {
 public:
  explicit FileReader(const std::string& path) : in_(path, std::ios::binary) {}
  std::optional<std::vector<uint8_t>> read(uint64_t offset, uint32_t length) override {
    if (!in_) return std::nullopt;
    std::vector<uint8_t> out(length);
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), length);
    // A short read counts as a failure. It also leaves the stream in an error state, which must be
    // cleared or the next read, at a valid offset, would fail too.
    if (in_.gcount() != static_cast<std::streamsize>(length)) {
      in_.clear();
      return std::nullopt;
    }
    return out;
  }

 private:
  std::ifstream in_;
};

struct TableRecord {
  uint32_t offset = 0, length = 0;
};

// The first face's offset: a collection ('ttcf') lists its faces' offsets.
std::optional<uint64_t> first_face_offset(FontFileReader& reader) {
  // 16 bytes reach just past the first face offset of a collection, which sits at 12. A shorter
  // file is refused, whatever its kind.
  auto head = reader.read(0, 16);
  if (!head) return std::nullopt;
  if (!font_tag_at(*head, 0, "ttcf")) return 0;
  return font_u32_at(*head, 12);
}

// Looks a table up by tag in the face's directory: a 12-byte header with the table count at 4,
// then 16-byte records holding the offset at 8 and the length at 12. The third record thus starts
// at byte 32 of `records`, with its offset at 40.
std::optional<TableRecord> find_table(FontFileReader& reader, uint64_t face, const char (&tag)[5]) {
  auto directory = reader.read(face, 12);
  if (!directory) return std::nullopt;
  const uint16_t tables = std::min(font_u16_at(*directory, 4).value_or(0), kMaxTables);
  auto records = reader.read(face + 12, uint32_t{16} * tables);
  if (!records) return std::nullopt;
  for (uint16_t i = 0; i < tables; ++i) {
    if (!font_tag_at(*records, uint64_t{16} * i, tag)) continue;
    // Table offsets count from the start of the file, in a collection too, so `face` is not added.
    return TableRecord{font_u32_at(*records, uint64_t{16} * i + 8).value_or(0),
                       font_u32_at(*records, uint64_t{16} * i + 12).value_or(0)};
  }
  return std::nullopt;
}

// UTF-16BE (Windows records) to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16be_to_utf8(std::span<const uint8_t> bytes) {
  std::u16string units;
  // A last odd byte is dropped, since it makes no full unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) units += static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]);
  return base::utf16_to_utf8(units);
}

// The family name is required, because lookups match on it. The style is optional: a failed step
// below keeps the defaults.
std::optional<InstalledFace> read_installed_face(const std::string& path) {
  FileReader reader(path);
  auto family = font_family_name(reader);
  if (!family || family->empty()) return std::nullopt;
  InstalledFace face{*family, base::to_ascii_lower(*family), path};
  // OS/2 usWeightClass (offset 4) and fsSelection's italic bit (offset 63).
  if (auto face_at = first_face_offset(reader))
    if (auto os2 = find_table(reader, *face_at, "OS/2"))
      if (auto fields = reader.read(os2->offset, 64)) {
        // Out-of-range weights are pulled in: 0 becomes 1, and 1200 becomes 1000.
        face.weight = std::clamp<uint16_t>(font_u16_at(*fields, 4).value_or(400), 1, 1000);
        face.italic = (font_u8_at(*fields, 63).value_or(0) & 1) != 0;
      }
  return face;
}

bool is_font_file(const std::filesystem::path& path) {
  const std::string ext = base::to_ascii_lower(path.extension().string());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Works with error codes instead of exceptions. A folder that cannot be opened adds nothing, and
// an error during the walk ends it with the paths found so far.
void list_font_files(const std::filesystem::path& folder, std::vector<std::string>& paths) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (paths.size() >= kMaxIndexedFiles) break;
    // Files directly in the folder have depth 0. A folder met at depth 8 is not entered, while a
    // file at that depth is still taken.
    if (it.depth() >= kMaxFolderDepth) it.disable_recursion_pending();
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error) || !is_font_file(it->path())) continue;
    paths.push_back(it->path().string());
  }
}

// The user's own fonts beside the system's: $XDG_DATA_HOME/fonts, else
// ~/.local/share/fonts (the XDG Base Directory data home, where fontconfig
// looks too). Absolute paths only, as the Base Directory rules ask.
std::optional<std::filesystem::path> user_font_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
    return std::filesystem::path(data) / "fonts";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".local/share/fonts";
  return std::nullopt;
}

std::vector<InstalledFace> index_font_root(std::string_view root) {
  std::vector<std::string> paths;
  list_font_files(std::filesystem::path(root), paths);
  // Directory order is unspecified, and nearest() settles ties by index order, so sorting keeps
  // the choice the same from run to run.
  std::sort(paths.begin(), paths.end());
  if (root == kSystemFontRoot)
    if (auto user = user_font_folder()) {
      // After the system's, so that a system family keeps its own files.
      std::vector<std::string> own;
      list_font_files(*user, own);
      std::sort(own.begin(), own.end());
      for (std::string& p : own)
        if (paths.size() < kMaxIndexedFiles) paths.push_back(std::move(p));
    }
  std::vector<InstalledFace> faces;
  for (const std::string& path : paths)
    if (auto face = read_installed_face(path)) faces.push_back(std::move(*face));
  return faces;
}

// One index per font root, made on the first lookup and never changed after.
const std::vector<InstalledFace>& installed_faces(std::string_view root) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<const std::vector<InstalledFace>>, std::less<>> indexes;
  // Held while an index is built, so a second thread waits for it instead of walking the same
  // folders again.
  std::lock_guard guard(lock);
  auto at = indexes.find(root);
  if (at == indexes.end())
    at = indexes.emplace(std::string(root), std::make_unique<const std::vector<InstalledFace>>(index_font_root(root)))
             .first;
  // The reference outlives the lock: the vector is const and its entry is never erased.
  return *at->second;
}

int weight_distance(const InstalledFace& face, int weight) { return std::abs(int{face.weight} - weight); }

// The face of the family nearest the weight with that slant, if any.
const InstalledFace* nearest(const std::vector<const InstalledFace*>& faces, bool italic, int weight) {
  // The comparison is strict, so the earlier face wins a tie: for 700, faces of 600 and 800 are
  // both 100 away and the first in the index stays.
  const InstalledFace* best = nullptr;
  for (const InstalledFace* face : faces)
    if (face->italic == italic && (!best || weight_distance(*face, weight) < weight_distance(*best, weight)))
      best = face;
  return best;
}

}  // namespace

std::optional<std::string> font_family_name(FontFileReader& reader) {
  auto face = first_face_offset(reader);
  if (!face) return std::nullopt;
  auto table = find_table(reader, *face, "name");
  if (!table) return std::nullopt;
  // Text beyond this limit is not loaded, and a record that points there fails the bounds check
  // below.
  auto bytes = reader.read(table->offset, std::min(table->length, kMaxNameTableBytes));
  if (!bytes) return std::nullopt;
  const std::span<const uint8_t> name(*bytes);
  const uint16_t count = std::min(font_u16_at(name, 2).value_or(0), kMaxNameRecords);
  const uint16_t strings = font_u16_at(name, 4).value_or(0);
  // Best record: the typographic family (16) over the family (1); Windows
  // Unicode in US English over other Windows languages over Macintosh Roman.
  int best_rank = -1;
  std::string best;
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t record = 6 + uint64_t{12} * i;
    const auto platform = font_u16_at(name, record), encoding = font_u16_at(name, record + 2),
               language = font_u16_at(name, record + 4), id = font_u16_at(name, record + 6),
               length = font_u16_at(name, record + 8), offset = font_u16_at(name, record + 10);
    // A field past the end means the later records lie past it too, so the scan stops with the
    // best so far.
    if (!platform || !encoding || !language || !id || !length || !offset) break;
    if (*id != 16 && *id != 1) continue;
    const bool windows = *platform == 3 && (*encoding == 1 || *encoding == 10);
    const bool mac = *platform == 1 && *encoding == 0 && *language == 0;
    if (!windows && !mac) continue;
    // For ID 16 the ranks are 6 (US English), 5 (other Windows) and 4 (Macintosh); for ID 1 they
    // are 2, 1 and 0. Any ID 16 record therefore beats any ID 1 record, and among equals the first
    // stays.
    const int rank = (*id == 16 ? 4 : 0) + (windows ? (*language == 0x409 ? 2 : 1) : 0);
    if (rank <= best_rank) continue;
    const uint64_t start = uint64_t{strings} + *offset;
    // Checked before best_rank is raised, so a record with a bad range does not shut out a lower
    // one that can be read.
    if (!font_bytes_hold(name, start, *length)) continue;
    const auto text = name.subspan(start, *length);
    std::string decoded;
    if (windows) {
      decoded = utf16be_to_utf8(text);
    } else {
      // Macintosh Roman: its ASCII half is all a family name here needs.
      for (uint8_t c : text) decoded += c < 0x80 ? static_cast<char>(c) : '?';
    }
    best_rank = rank;
    best = std::move(decoded);
  }
  if (best_rank < 0) return std::nullopt;
  return best;
}

std::optional<std::string_view> installed_family_name(std::string_view css_name, std::string_view root) {
  if (css_name.empty()) return std::nullopt;
  const std::string lower = base::to_ascii_lower(css_name);
  for (const InstalledFace& face : installed_faces(root))
    if (face.lower == lower) return std::string_view(face.family);
  return std::nullopt;
}

std::optional<FamilyFiles> installed_family_files(std::string_view family, std::string_view root) {
  const std::string lower = base::to_ascii_lower(family);
  std::vector<const InstalledFace*> faces;
  for (const InstalledFace& face : installed_faces(root))
    if (face.lower == lower) faces.push_back(&face);
  // The upright face nearest 400 stands as regular. A family with italics alone uses its nearest
  // italic, and no result means that no file carries the name.
  const InstalledFace* regular = nearest(faces, false, 400);
  if (!regular) regular = nearest(faces, true, 400);
  if (!regular) return std::nullopt;
  const std::filesystem::path folder = std::filesystem::path(regular->path).parent_path();
  FamilyFiles files;
  files.candidates.push_back(regular->path);
  // Bold, italic, bold italic: another file of the folder that has the style.
  const InstalledFace* styles[3] = {nearest(faces, false, 700), nearest(faces, true, 400), nearest(faces, true, 700)};
  const bool bold_style[3] = {true, false, true};
  for (int s = 0; s < 3; ++s) {
    const InstalledFace* face = styles[s];
    // Nearest is not always near enough. With uprights of 400 and 500, the face nearest 700 is the
    // 500, which is below 600 and so not bold. In a family with a single face, that face is
    // already the regular one and is not listed again.
    if (!face || face == regular || (bold_style[s] && face->weight < 600)) continue;
    const std::filesystem::path path(face->path);
    // Style files are passed on as bare names and joined to the regular file's folder on loading,
    // so one from another folder could not be found.
    if (path.parent_path() != folder) continue;
    files.style_files.push_back(path.filename().string());
  }
  return files;
}

}  // namespace shot
