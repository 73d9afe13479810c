#pragma once
// The key file `.dbkey` beside browser.db.
#include <optional>
#include <string>

#include "base/result.h"
#include "storage/key.h"

namespace storage {

// The file's UTF-8 text trimmed of white space; nothing when the file is
// missing, unreadable, not UTF-8 or blank.
std::optional<KeyText> read_key_file(const std::string& path);

// Replaces the file's content with the key text: a fresh 0600 temporary file
// (never following a link), synced, renamed over the file, the directory synced.
base::Result<void> write_key_file(const std::string& dir, const std::string& path, const KeyText& key);

}  // namespace storage
