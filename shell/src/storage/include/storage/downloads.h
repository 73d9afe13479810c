#pragma once
// The download record: a row from the start of a download, completed when it
// ends, removed by a clear once finished.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

struct DownloadRecord {
  std::string id;
  std::string url;
  std::string path;
  int64_t started_at = 0;
  std::optional<int64_t> finished_at;
  std::optional<bool> success;
  bool operator==(const DownloadRecord&) const = default;
  // {"id":…,"url":…,"path":…,"startedAt":…,"finishedAt":…,"success":…}
  std::string to_json() const;
};

std::string to_json(const std::vector<DownloadRecord>& downloads);

// A running download started now; an existing id fails with the uniqueness error.
base::Result<void> download_started(const Storage& db, std::string_view id, std::string_view url,
                                    std::string_view path);
// Marks the download finished now; a path replaces the stored one.
base::Result<void> download_finished(const Storage& db, std::string_view id, const std::optional<std::string>& path,
                                     bool success);
// The newest started downloads first; a negative limit means all.
base::Result<std::vector<DownloadRecord>> downloads_list(const Storage& db, int64_t limit);
// Removes every finished download; running ones stay.
base::Result<void> downloads_clear(const Storage& db);

}  // namespace storage
