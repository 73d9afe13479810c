// Any bytes give a match text that FTS5 accepts: no input character can act as
// FTS5 syntax. (An input without words gives the empty text, which callers do
// not search with, as FTS5 refuses an empty query.)
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/db.h"
#include "storage/fts_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static storage::Db db = [] {
    auto opened = storage::Db::open(":memory:");
    if (!opened || !opened->exec("CREATE VIRTUAL TABLE t USING fts5(title, body, tokenize='porter unicode61');"
                                 "INSERT INTO t VALUES ('red apple', 'fresh 9:30 stra\xC3\x9F" "e');"))
      std::abort();
    return std::move(*opened);
  }();
  const std::string query = storage::fts_query(std::string_view(reinterpret_cast<const char*>(data), size));
  if (query.empty()) return 0;
  auto stmt = db.prepare("SELECT count(*) FROM t WHERE t MATCH ?1");
  if (!stmt) std::abort();
  stmt->bind(1, query);
  auto row = stmt->step();
  if (!row || !*row) std::abort();
  return 0;
}
