#pragma once
// The settings table: one opaque value text per key.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "storage/storage.h"

namespace storage {

// The value, or nothing when the key has no row.
base::Result<std::optional<std::string>> setting_get(const Storage& db, std::string_view key);
base::Result<void> setting_set(const Storage& db, std::string_view key, std::string_view value);

}  // namespace storage
