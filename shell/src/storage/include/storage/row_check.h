#pragma once
// Checks the column types of a result row before it is read, so that a row of
// an unexpected shape fails its whole listing instead of reading as defaults.
#include <string_view>

#include "base/result.h"
#include "storage/db.h"

namespace storage {

// One letter per column, in order: 't' text, 'T' text or null, 'i' integer,
// 'I' integer or null. Fails with "unexpected type in result column N".
base::Result<void> check_row_columns(const Stmt& stmt, std::string_view kinds);

}  // namespace storage
