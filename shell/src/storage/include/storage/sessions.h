#pragma once
// Window sessions: one snapshot text per window label in the sessions table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

struct SessionBootstrap {
  std::optional<std::string> data;  // the main window's snapshot
  int64_t orphan_count = 0;
  // {"data":…,"orphan_count":…}
  std::string to_json() const;
};

// Stores the snapshot under the label; a saved row is never an orphan.
base::Result<void> session_save(const Storage& db, std::string_view win_label, std::string_view data);
base::Result<void> session_delete(const Storage& db, std::string_view win_label);
// The main snapshot (adopting the newest row when there is no "main" row),
// after deleting blank rows of other windows and marking the rest as orphans.
base::Result<SessionBootstrap> session_bootstrap(const Storage& db);
// Moves the newest orphan's snapshot to the label in one transaction; nothing
// when there is no orphan.
base::Result<std::optional<std::string>> session_claim_orphan(const Storage& db, std::string_view win_label);

// Whether a snapshot holds nothing to restore: not JSON, no "tabs" array, or
// no tab whose "url" is a string other than "ombrix://newtab".
bool session_is_blank(std::string_view snapshot);

}  // namespace storage
