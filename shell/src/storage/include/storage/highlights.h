#pragma once
// Highlights: passages the user selected and saved, with a little context,
// kept in the full-text table `highlight_text`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

struct Highlight {
  std::string id;
  std::string url;
  std::string title;
  std::string text;
  std::string context;
  std::optional<std::string> favicon;
  int64_t created_at = 0;
  bool operator==(const Highlight&) const = default;
  // {"id":…,"url":…,"title":…,"text":…,"context":…,"favicon":…,"createdAt":…}
  std::string to_json() const;
};

std::string to_json(const std::vector<Highlight>& highlights);

// The highlights matching the query by rank, or (no query, or one without
// letters and digits) the newest first; at most `limit`.
base::Result<std::vector<Highlight>> highlight_list(const Storage& db, const std::optional<std::string>& query,
                                                    int64_t limit);
// Saves the selection trimmed of white space and cut to 5,000 characters (the
// context to 1,200) and returns its identifier; the same cut text on the same
// URL returns the stored identifier. "nothing selected" for an empty selection.
base::Result<std::string> highlight_save(const Storage& db, std::string_view url, std::string_view title,
                                         std::string_view text, std::string_view context,
                                         const std::optional<std::string>& favicon);
// Removes one highlight. Never fails.
void highlight_delete(const Storage& db, std::string_view id);

// 16 random bytes as 32 lower-case hexadecimal digits.
std::string new_highlight_id();

}  // namespace storage
