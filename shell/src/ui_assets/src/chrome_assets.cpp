/*
 * Finds stored files by binary search over a path-sorted table and decodes them on request. The
 * object holds just views of its table, so copies are cheap and the table's data must outlive
 * them. Nothing is cached between calls.
 */
#include "ui_assets/chrome_assets.h"

#include <algorithm>

#include "asset_table.h"
#include "media/brotli.h"

namespace ui_assets {

ChromeAssets ChromeAssets::embedded() { return ChromeAssets(detail::kChromeAssetTable); }

const AssetEntry* ChromeAssets::find(std::string_view path) const {
  // Needs the table sorted by path in byte order; an entry out of place could be missed.
  auto it = std::lower_bound(table_.entries.begin(), table_.entries.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // lower_bound gives the first path not less than the one asked for, so equality must still be
  // checked.
  if (it == table_.entries.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::vector<uint8_t>> ChromeAssets::get(std::string_view path) const {
  const AssetEntry* entry = find(path);
  if (!entry) return std::nullopt;
  auto decoded = media::brotli_decompress(entry->compressed(), kMaxDecodedAsset);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

// A path without hashes of its own gets just the shared list.
std::vector<std::string> ChromeAssets::script_hashes(std::string_view path) const {
  std::vector<std::string> out(table_.script_hashes.begin(), table_.script_hashes.end());
  for (const DocumentHashes& doc : table_.documents)
    if (doc.path == path) out.insert(out.end(), doc.hashes.begin(), doc.hashes.end());
  return out;
}

}  // namespace ui_assets
