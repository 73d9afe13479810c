#pragma once
// Keeps a database that no key opens: it is renamed, never deleted.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/result.h"

namespace storage {

// Renames DIR/FILE to DIR/FILE.unreadable-<now> and each existing companion
// DIR/FILE<suffix> (e.g. "-wal") to the new name plus the same suffix, never
// over an existing file (a taken name moves on to the next millisecond).
// Returns the new file name.
base::Result<std::string> move_unreadable_aside(const std::string& dir, std::string_view file,
                                                std::initializer_list<const char*> companion_suffixes, int64_t now);

}  // namespace storage
