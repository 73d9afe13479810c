// index_page_text: the page text kept for search and the change report of a
// revisited page, from the word diff of its previous and current text.
#include "storage/page_text.h"

#include "base/utf8.h"
#include "diff/word_diff.h"
#include "shell/json_record.h"
#include "storage/text_cut.h"

namespace storage {

namespace {

constexpr size_t kBodyCharacters = 200000;
constexpr size_t kMaxSnippets = 6;
constexpr uint64_t kMinChangedWords = 12;
constexpr float kMinChangedRatio = 0.02f;

struct PreviousRead {
  std::string body;
  int64_t visited_at = 0;
};

std::optional<PreviousRead> previous_read(Db& db, std::string_view url) {
  auto stmt = db.prepare("SELECT body, visited_at FROM page_text WHERE url = ?1");
  if (!stmt) return std::nullopt;
  stmt->bind(1, url);
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  if (!stmt->column_is_text(0) || !stmt->column_is_integer(1)) return std::nullopt;
  return PreviousRead{stmt->column_text(0), stmt->column_int64(1)};
}

std::optional<PageChange> change_report(const PreviousRead& previous, std::string_view body) {
  if (previous.body == body) return std::nullopt;
  const diff::WordDiff d = diff::word_diff(previous.body, body, kMaxSnippets);
  if (d.added + d.removed < kMinChangedWords || d.changed_ratio < kMinChangedRatio) return std::nullopt;
  PageChange change{d.added, d.removed, d.changed_ratio, previous.visited_at, {}};
  for (const diff::DiffSnippet& s : d.snippets)
    change.snippets.push_back({s.removed, s.added, s.context_before, s.context_after});
  return change;
}

}  // namespace

std::string_view cut_page_body(std::string_view body) {
  return cut_characters(body, kBodyCharacters);
}

std::optional<PageChange> index_page_text(const Storage& db, std::string_view url, std::string_view title,
                                          std::string_view body) {
  const std::string_view cut = cut_page_body(body);
  auto lock = db.lock();
  Db& conn = lock.db();
  std::optional<PageChange> report;
  if (const std::optional<PreviousRead> previous = previous_read(conn, url)) report = change_report(*previous, cut);
  if (auto del = conn.prepare("DELETE FROM page_text WHERE url = ?1")) (void)del->bind(1, url).run();
  if (auto insert = conn.prepare("INSERT INTO page_text(url, title, body, visited_at) VALUES(?1, ?2, ?3, ?4)"))
    (void)insert->bind(1, url).bind(2, title).bind(3, cut).bind(4, lock.now_ms()).run();
  return report;
}

std::string PageChange::serialize() const {
  std::string snippet_list = "[";
  for (size_t i = 0; i < snippets.size(); ++i) {
    if (i) snippet_list += ',';
    snippet_list += shell::JsonRecord()
                        .string("removed", snippets[i].removed)
                        .string("added", snippets[i].added)
                        .string("contextBefore", snippets[i].context_before)
                        .string("contextAfter", snippets[i].context_after)
                        .finish();
  }
  snippet_list += ']';
  return shell::JsonRecord()
      .raw("addedWords", std::to_string(added_words))
      .raw("removedWords", std::to_string(removed_words))
      .f32("changedRatio", changed_ratio)
      .i64("previousReadAt", previous_read_at)
      .raw("snippets", snippet_list)
      .finish();
}

}  // namespace storage
