// highlight_list, highlight_save, highlight_delete: saved selections in the
// full-text table `highlight_text`.
#include "storage/highlights.h"

#include "base/unicode.h"
#include "search_rows.h"
#include "shell/json_record.h"
#include "storage/json_list.h"
#include "storage/fts_query.h"
#include "storage/key.h"
#include "storage/text_cut.h"

namespace storage {

namespace {

constexpr size_t kHighlightTextCharacters = 5000;
constexpr size_t kHighlightContextCharacters = 1200;

// FTS5 gives better matches a lower rank, so ascending order puts the best first. The column order
// must stay the same as in kHighlightNewestSql, because read_highlight_row reads both results by
// position.
constexpr const char* kHighlightMatchSql =
    "SELECT id, url, title, text, context, favicon, created_at FROM highlight_text "
    "WHERE highlight_text MATCH ?1 ORDER BY rank LIMIT ?2";
constexpr const char* kHighlightNewestSql =
    "SELECT id, url, title, text, context, favicon, created_at FROM highlight_text "
    "ORDER BY created_at DESC LIMIT ?1";

// Checks the types before building the record: columns 0 to 4 must be text, the favicon may also
// be null, and created_at must be an integer. A mismatch gives nullopt rather than a converted
// value.
std::optional<Highlight> read_highlight_row(const Stmt& row) {
  for (int c = 0; c < 5; ++c)
    if (!row.column_is_text(c)) return std::nullopt;
  if (!row.column_is_null(5) && !row.column_is_text(5)) return std::nullopt;
  if (!row.column_is_integer(6)) return std::nullopt;
  return Highlight{row.column_text(0), row.column_text(1), row.column_text(2),         row.column_text(3),
                   row.column_text(4), row.column_optional_text(5), row.column_int64(6)};
}

}  // namespace

std::string Highlight::to_json() const {
  return shell::JsonRecord()
      .string("id", id)
      .string("url", url)
      .string("title", title)
      .string("text", text)
      .string("context", context)
      .optional_string("favicon", favicon)
      .i64("createdAt", created_at)
      .finish();
}

std::string to_json(const std::vector<Highlight>& highlights) {
  return json_list(highlights);
}

// Takes 16 bytes from fill_random_bytes and writes each as two lower-case hex digits, high half
// first, so an id has 32 characters; the byte 0x3f becomes "3f".
std::string new_highlight_id() {
  unsigned char bytes[16];
  fill_random_bytes(bytes, sizeof bytes);
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string id;
  id.reserve(2 * sizeof bytes);
  for (unsigned char b : bytes) {
    id += kHexDigits[b >> 4];
    id += kHexDigits[b & 15];
  }
  return id;
}

base::Result<std::vector<Highlight>> highlight_list(const Storage& db, const std::optional<std::string>& query,
                                                    int64_t limit) {
  auto lock = db.lock();
  // A query without a letter or number, such as "?!", reduces to an empty match expression and
  // gets the newest highlights, just like an absent query.
  const std::string match = query ? fts_query(*query) : std::string();
  if (!match.empty()) {
    auto stmt = lock.db().prepare(kHighlightMatchSql);
    if (stmt) stmt->bind(1, match).bind(2, limit);
    return read_search_rows<Highlight>(stmt, read_highlight_row);
  }
  auto stmt = lock.db().prepare(kHighlightNewestSql);
  if (stmt) stmt->bind(1, limit);
  return read_search_rows<Highlight>(stmt, read_highlight_row);
}

// Returns the id of the stored highlight, whether new or already there. Saving the same selection
// at the same URL again returns the first id and leaves the stored title, context and favicon as
// they were.
base::Result<std::string> highlight_save(const Storage& db, std::string_view url, std::string_view title,
                                         std::string_view text, std::string_view context,
                                         const std::optional<std::string>& favicon) {
  auto lock = db.lock();
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return base::fail("nothing selected");
  const std::string_view cut_text = cut_characters(trimmed, kHighlightTextCharacters);
  const std::string_view cut_context = cut_characters(context, kHighlightContextCharacters);

  // The lookup compares the cut text because that is the form the insert stores; with the full
  // text, a selection shortened by the limit would miss its earlier row and be saved twice.
  auto lookup = lock.db().prepare("SELECT id FROM highlight_text WHERE url = ?1 AND text = ?2 LIMIT 1");
  if (!lookup) return std::unexpected(lookup.error());
  auto found = lookup->bind(1, url).bind(2, cut_text).step();
  if (!found) return std::unexpected(found.error());
  if (*found) return lookup->column_text(0);

  const std::string id = new_highlight_id();
  auto insert = lock.db().prepare(
      "INSERT INTO highlight_text(id, url, title, text, context, favicon, created_at) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!insert) return std::unexpected(insert.error());
  auto done = insert->bind(1, id)
                  .bind(2, url)
                  .bind(3, title)
                  .bind(4, cut_text)
                  .bind(5, cut_context)
                  .bind(6, favicon)
                  .bind(7, lock.now_ms())
                  .run();
  if (!done) return std::unexpected(done.error());
  return id;
}

// Reports nothing to the caller: a failed statement is ignored, and an unknown id deletes no row.
void highlight_delete(const Storage& db, std::string_view id) {
  auto lock = db.lock();
  if (auto del = lock.db().prepare("DELETE FROM highlight_text WHERE id = ?1")) (void)del->bind(1, id).run();
}

}  // namespace storage
