#pragma once
// The engine's site storage: one text per page origin and storage kind ("local",
// "idb") in engine-sites.db, encrypted under browser.db's key text. Used only
// by the engine thread, without a lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/db.h"

namespace engine_storage {

// The warning target of the site storage's log records.
inline constexpr std::string_view kLogTarget = "browser_lib::engine_storage";

class EngineStorage {
 public:
  // Opens (creating) the file with the key and makes the table. A file the key
  // does not open is moved aside (with its -journal) as
  // engine-sites.db.unreadable-<now_ms> and made afresh. Nothing when the
  // database cannot be made usable. Keeps no copy of the key.
  static std::optional<EngineStorage> open(const std::string& path, std::string_view key, int64_t now_ms);
  static std::optional<EngineStorage> open(const std::string& path, std::string_view key);

  // The stored text for the pair; nothing when there is none or on any failure.
  std::optional<std::string> get(std::string_view origin, std::string_view kind);
  // Stores the text for the pair with the time in whole seconds; failures are silent.
  void put(std::string_view origin, std::string_view kind, std::string_view data);

 private:
  explicit EngineStorage(storage::Db db) : db_(std::move(db)) {}
  storage::Db db_;
};

}  // namespace engine_storage
