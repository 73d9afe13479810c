// memory_search: the full-text candidates of the page index, their facts from
// `history_meta` and `highlight_text`, scored, sorted and cut.
#include "memory_search/memory_search.h"

#include <algorithm>
#include <unordered_map>

#include "memory_search/normalize_host.h"
#include "shell/json_record.h"
#include "storage/json_list.h"
#include "storage/fts_query.h"

namespace memory_search {

namespace {

// The left join keeps pages that have no history_meta row; their favicon and counts come back
// NULL. Ordering by rank puts the best matches first, so LIMIT drops the weakest. read_candidate
// reads these columns by position, so the two must change together.
constexpr const char* kCandidateSql =
    "SELECT p.url, p.title, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 14), p.visited_at, "
    "bm25(page_text) AS bm, m.favicon, m.visit_count, m.typed_count "
    "FROM page_text p LEFT JOIN history_meta m ON m.url = p.url "
    "WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2";

struct Candidate {
  std::string url, title, snippet;
  int64_t visited_at = 0;
  double bm25 = 0;
  std::optional<std::string> favicon;
  int64_t visits = 0, typed = 0;
};

// Accepts NULL, which the left join can produce, or a value that passes the given type test.
bool optional_column_is(const storage::Stmt& row, int c, bool (storage::Stmt::*is)(int) const) {
  return row.column_is_null(c) || (row.*is)(c);
}

// SQLite columns can hold values of any type, so types are checked before reading. A row that does
// not fit gives nullopt, and the caller skips that row alone.
std::optional<Candidate> read_candidate(const storage::Stmt& row) {
  using storage::Stmt;
  if (!row.column_is_text(0) || !row.column_is_text(1) || !row.column_is_text(2) || !row.column_is_integer(3))
    return std::nullopt;
  if (!optional_column_is(row, 5, &Stmt::column_is_text) || !optional_column_is(row, 6, &Stmt::column_is_integer) ||
      !optional_column_is(row, 7, &Stmt::column_is_integer))
    return std::nullopt;
  // An unreadable bm25 counts as 0.
  const double bm25 = row.column_is_null(4) ? 0.0 : row.column_double(4);
  return Candidate{row.column_text(0),  row.column_text(1),          row.column_text(2),
                   row.column_int64(3), bm25,
                   row.column_optional_text(5), row.column_optional_int64(6).value_or(0),
                   row.column_optional_int64(7).value_or(0)};
}

// Sums visits by host key over the whole history, so a page also gains from visits to other URLs
// of its host. If the statement cannot be prepared the map is empty; a failing step ends the loop
// and keeps the sums so far.
std::unordered_map<std::string, int64_t> host_visit_map(storage::Db& db) {
  std::unordered_map<std::string, int64_t> visits;
  auto stmt = db.prepare("SELECT url, visit_count FROM history_meta");
  if (!stmt) return visits;
  for (;;) {
    auto more = stmt->step();
    if (!more || !*more) break;
    if (!stmt->column_is_text(0) || !stmt->column_is_integer(1)) continue;
    int64_t& entry = visits[normalize_host(stmt->column_text(0))];
    // On overflow the builtin has already stored the wrapped sum in entry, so it is replaced by
    // the largest value.
    if (__builtin_add_overflow(entry, stmt->column_int64(1), &entry)) entry = INT64_MAX;
  }
  return visits;
}

// A failure counts as no highlights, which also drops the page when highlighted_only is set.
int64_t highlight_count(storage::Db& db, std::string_view url) {
  auto stmt = db.prepare("SELECT COUNT(*) FROM highlight_text WHERE url = ?1");
  if (!stmt) return 0;
  auto row = stmt->bind(1, url).step();
  if (!row || !*row) return 0;
  return stmt->column_int64(0);
}

bool passes_time_filters(const Filters& f, int64_t visited_at) {
  if (f.since && visited_at < *f.since) return false;
  if (f.until && visited_at > *f.until) return false;
  return true;
}

}  // namespace

// The dimensions are finished as a record of their own and go in through raw, since as a string
// they would be quoted.
std::string MemoryHit::serialize() const {
  const std::string dims_json = shell::JsonRecord()
                                    .f32("relevance", dims.relevance)
                                    .f32("recency", dims.recency)
                                    .f32("engagement", dims.engagement)
                                    .f32("affinity", dims.affinity)
                                    .finish();
  return shell::JsonRecord()
      .string("url", url)
      .string("title", title)
      .string("snippet", snippet)
      .optional_string("favicon", favicon)
      .i64("visitedAt", visited_at)
      .string("host", host)
      .f32("score", score)
      .raw("dims", dims_json)
      .string("why", why)
      .finish();
}

std::string serialize(const std::vector<MemoryHit>& hits) {
  return storage::json_list(hits, [](const MemoryHit& x) { return x.serialize(); });
}

// Compares integer keys instead of floats: a NaN score would break the strict weak ordering that
// stable_sort requires. Hits with equal scores stay in the full-text rank order they were pushed
// in.
void sort_by_score(std::vector<MemoryHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const MemoryHit& a, const MemoryHit& b) {
    return total_order_key(a.score) > total_order_key(b.score);
  });
}

base::Result<std::vector<MemoryHit>> memory_search(const storage::Storage& db, std::string_view query, int64_t limit,
                                                   const std::optional<Weights>& weights, const Filters& filters) {
  std::vector<MemoryHit> hits;
  const std::string match = storage::fts_query(query);
  if (match.empty()) return hits;
  const Weights w = effective_weights(weights);

  // The lock lives until the function returns, so the totals, candidates, host sums and highlight
  // counts are all read under it.
  auto lock = db.lock();
  storage::Db& conn = lock.db();
  const int64_t now = lock.now_ms();
  const int64_t total_visits = conn.query_int64("SELECT COALESCE(SUM(visit_count), 0) FROM history_meta").value_or(0);

  auto stmt = conn.prepare(kCandidateSql);
  if (!stmt) return hits;
  // Fetches more rows than asked for, because filtering and rescoring come later and can change
  // which pages win: a limit of 20 fetches up to 160. The filters see only these rows, so fewer
  // than limit hits may remain.
  stmt->bind(1, match).bind(2, candidate_window(limit));
  if (stmt->bind_error()) return base::fail(*stmt->bind_error());
  std::vector<Candidate> candidates;
  for (;;) {
    auto more = stmt->step();
    if (!more || !*more) break;
    if (std::optional<Candidate> c = read_candidate(*stmt)) candidates.push_back(std::move(*c));
  }
  // With no visits in total affinity_of returns 0 whatever the host has, so the scan of the
  // history is skipped.
  const auto host_visits = total_visits >= 1 ? host_visit_map(conn) : std::unordered_map<std::string, int64_t>{};
  const std::optional<std::string> filter_host =
      filters.host ? std::optional<std::string>(normalize_host(*filters.host)) : std::nullopt;

  for (Candidate& c : candidates) {
    std::string host = normalize_host(c.url);
    if (filter_host && *filter_host != host) continue;
    if (!passes_time_filters(filters, c.visited_at)) continue;
    // Runs one query per page, so it comes after the host and time filters, which need none.
    const int64_t highlights = highlight_count(conn, c.url);
    if (filters.highlighted_only && highlights == 0) continue;
    const auto entry = host_visits.find(host);
    const CandidateFacts facts{c.bm25,      c.visited_at, c.visits, c.typed, highlights,
                               entry == host_visits.end() ? 0 : entry->second, total_visits};
    const MemoryDims dims = dims_of(facts, now);
    // The strings are moved out of the candidate only here, after the host key and the highlight
    // query have used c.url.
    hits.push_back(MemoryHit{std::move(c.url), std::move(c.title), std::move(c.snippet), std::move(c.favicon),
                             c.visited_at, std::move(host), weighted_score(w, dims), dims,
                             std::string(why_of(w, dims))});
  }
  sort_by_score(hits);
  // Must come before the cast below: -1 as an unsigned value would be huge and would keep every
  // hit.
  if (limit <= 0) return std::vector<MemoryHit>{};
  if (hits.size() > static_cast<uint64_t>(limit)) hits.resize(static_cast<size_t>(limit));
  return hits;
}

}  // namespace memory_search
