#pragma once
// The page command's storage host: every origin's stored areas kept in one
// JSON file, {"ORIGIN": {"AREA": "TEXT", ...}, ...}, so that a later run of
// the command sees what an earlier one stored.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "js/web_storage.h"

namespace cli {

class StorageFileHost final : public js::StorageHost {
 public:
  // Reads the file; a missing one is an empty store, one that is not such
  // a JSON object is an error.
  static base::Result<std::unique_ptr<StorageFileHost>> open(std::string path);

  std::optional<std::string> get(std::string_view origin, std::string_view kind) override;
  // Replaces the area's text and writes the whole file again.
  void put(std::string_view origin, std::string_view kind, std::string_view text) override;

 private:
  explicit StorageFileHost(std::string path) : path_(std::move(path)) {}
  std::string path_;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> areas_;
};

}  // namespace cli
