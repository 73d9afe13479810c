#include "shot/font_file_cache.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace shot {

namespace {

// Font files larger than this are not read: no system font comes near it, and
// a stray huge file must not be copied into every font set.
constexpr std::streamoff kMaxFontFileBytes = std::streamoff{256} << 20;

struct FontFileCache {
  std::mutex lock;
  // A failed read stays as a null entry.
  std::map<std::string, paint::FontFace::SharedBytes, std::less<>> entries;
};

FontFileCache& font_file_cache() {
  static FontFileCache* cache = new FontFileCache();  // never destroyed: threads may read at exit
  return *cache;
}

}  // namespace

std::optional<std::vector<uint8_t>> read_font_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFontFileBytes) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

std::optional<std::pair<std::string, paint::FontFace::SharedBytes>> read_font_file_shared(
    std::span<const std::string> candidates) {
  FontFileCache& cache = font_file_cache();
  for (const std::string& path : candidates) {
    // The lock stays held while a missing file is read, so two threads asking
    // for one file read it once.
    std::lock_guard<std::mutex> held(cache.lock);
    auto it = cache.entries.find(path);
    if (it == cache.entries.end()) {
      paint::FontFace::SharedBytes bytes;
      if (auto read = read_font_file(path)) bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*read));
      it = cache.entries.emplace(path, std::move(bytes)).first;
    }
    if (it->second) return std::make_pair(path, it->second);
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::vector<uint8_t>>> read_font_file_cached(
    std::span<const std::string> candidates) {
  auto shared = read_font_file_shared(candidates);
  if (!shared) return std::nullopt;
  return std::make_pair(std::move(shared->first), *shared->second);
}

}  // namespace shot
