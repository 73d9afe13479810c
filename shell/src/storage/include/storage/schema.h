#pragma once
// The tables and indexes of browser.db. Every statement uses IF NOT EXISTS, so
// applying the schema again changes nothing.
#include "base/result.h"
#include "storage/db.h"

namespace storage {

// The two batches of plain tables and indexes (the first failure is returned),
// then the two full-text tables, whose failures are ignored.
base::Result<void> apply_schema(Db& db);

}  // namespace storage
