#pragma once
// The row reading shared by the full-text searches and lists: a statement
// that cannot be prepared gives no rows, a bind failure is the error, an
// unreadable row is skipped and a failing step ends the rows.
#include <optional>
#include <vector>

#include "base/result.h"
#include "storage/db.h"

namespace storage {

// `read` gives the row's record, or nothing when its columns cannot be read.
template <class Row, class ReadFn>
base::Result<std::vector<Row>> read_search_rows(base::Result<Stmt>& stmt, ReadFn read) {
  std::vector<Row> rows;
  if (!stmt) return rows;
  if (stmt->bind_error()) return base::fail(*stmt->bind_error());
  for (;;) {
    auto more = stmt->step();
    if (!more || !*more) break;
    if (std::optional<Row> row = read(*stmt)) rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace storage
