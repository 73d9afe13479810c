#pragma once
// The chrome's files, stored as Brotli streams in the program's data, looked
// up by exact path ("/index.html", "/assets/...").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui_assets {

// Every get decodes afresh into its own buffer, refusing more than this.
inline constexpr size_t kMaxDecodedAsset = size_t{16} << 20;

struct AssetEntry {
  std::string_view path;
  const uint8_t* data = nullptr;  // one whole Brotli stream
  size_t size = 0;
  std::span<const uint8_t> compressed() const { return {data, size}; }
};

// The hash sources of one document's own inline scripts.
struct DocumentHashes {
  std::string_view path;
  std::span<const std::string_view> hashes;
};

struct EmbeddedTable {
  std::span<const AssetEntry> entries;          // sorted by path, byte order
  std::span<const std::string_view> script_hashes;  // one per JavaScript file, by path
  std::span<const DocumentHashes> documents;
};

class ChromeAssets {
 public:
  explicit ChromeAssets(const EmbeddedTable& table) : table_(table) {}
  // The set built into the program from the front end's build.
  static ChromeAssets embedded();

  // The decoded bytes of the entry at exactly `path`; nothing when there is no
  // such entry or its stream does not decode within kMaxDecodedAsset.
  std::optional<std::vector<uint8_t>> get(std::string_view path) const;
  bool contains(std::string_view path) const { return find(path) != nullptr; }
  // Every entry with its compressed bytes, in path order.
  std::span<const AssetEntry> entries() const { return table_.entries; }
  // The script hash list followed by the path's own document hashes.
  std::vector<std::string> script_hashes(std::string_view path) const;

 private:
  const AssetEntry* find(std::string_view path) const;
  EmbeddedTable table_;
};

}  // namespace ui_assets
