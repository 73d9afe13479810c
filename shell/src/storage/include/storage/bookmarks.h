#pragma once
// Bookmarks: a tree kept as flat rows, each naming its parent (null at the top
// level) and its position among its siblings. The store does not check the tree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

struct Bookmark {
  std::string id;
  std::optional<std::string> parent_id;
  int64_t idx = 0;
  std::optional<std::string> url;
  std::string title;
  std::optional<std::string> favicon;
  int64_t created_at = 0;
  bool operator==(const Bookmark&) const = default;
  // {"id":…,"parentId":…,"idx":…,"url":…,"title":…,"favicon":…,"createdAt":…}
  std::string to_json() const;
};

std::string to_json(const std::vector<Bookmark>& bookmarks);

// Creates the entry, or replaces every field of an existing one but its
// creation time (nulls included).
base::Result<void> bookmark_put(const Storage& db, std::string_view id, const std::optional<std::string>& parent_id,
                                int64_t idx, const std::optional<std::string>& url, std::string_view title,
                                const std::optional<std::string>& favicon);
// Every entry: top level first, then by parent id, then by position.
base::Result<std::vector<Bookmark>> bookmarks_all(const Storage& db);
// Removes the entry and the entries directly under it; deeper ones stay.
base::Result<void> bookmark_delete(const Storage& db, std::string_view id);

}  // namespace storage
