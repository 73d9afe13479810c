#pragma once
// The statements of the history store, shared with the plain-SQLite benchmark
// peer so that both run the same texts.

namespace storage::history_sql {

inline constexpr const char* kInsertVisit = "INSERT INTO history(url, title, visited_at) VALUES(?1, ?2, ?3)";
inline constexpr const char* kUpsertVisitMeta =
    "INSERT INTO history_meta(url, title, favicon, visit_count, last_visit) VALUES(?1, ?2, ?3, 1, ?4)\n"
    "  ON CONFLICT(url) DO UPDATE SET\n"
    "    title = CASE WHEN excluded.title = '' THEN history_meta.title ELSE excluded.title END,\n"
    "    favicon = COALESCE(excluded.favicon, history_meta.favicon),\n"
    "    visit_count = history_meta.visit_count + 1,\n"
    "    last_visit = excluded.last_visit";
inline constexpr const char* kMarkTyped =
    "INSERT INTO history_meta(url, typed_count, last_visit) VALUES(?1, 1, ?2)\n"
    "  ON CONFLICT(url) DO UPDATE SET typed_count = history_meta.typed_count + 1";
inline constexpr const char* kUpdateMeta =
    "UPDATE history_meta SET title = COALESCE(?2, title), favicon = COALESCE(?3, favicon) WHERE url = ?1";
// The page's title often comes after its visit was written (the web view
// names it once it has parsed the head): the latest visit of the address
// takes it while it has none.
inline constexpr const char* kTitleLatestVisit =
    "UPDATE history SET title = ?2 WHERE id = (SELECT id FROM history WHERE url = ?1 ORDER BY id DESC LIMIT 1)\n"
    "  AND title = ''";
inline constexpr const char* kTopByFrecency =
    "SELECT url, title, favicon, visit_count, last_visit,\n"
    "  (visit_count + typed_count * 3.0) * (1.0 / ((?2 - last_visit) / 86400000.0 + 1.0)) AS score\n"
    "FROM history_meta ORDER BY score DESC LIMIT ?1";
inline constexpr const char* kSearchByFrecency =
    "SELECT url, title, favicon, visit_count, last_visit,\n"
    "  (visit_count + typed_count * 3.0) * (1.0 / ((?3 - last_visit) / 86400000.0 + 1.0)) AS score\n"
    "FROM history_meta WHERE url LIKE ?1 ESCAPE '\\' OR title LIKE ?1 ESCAPE '\\'\n"
    "ORDER BY score DESC LIMIT ?2";
inline constexpr const char* kRecentVisits =
    "SELECT h.id, h.url, h.title, m.favicon, h.visited_at\n"
    "FROM history h LEFT JOIN history_meta m ON m.url = h.url\n"
    "WHERE h.url LIKE ?3 ESCAPE '\\' OR h.title LIKE ?3 ESCAPE '\\'\n"
    "ORDER BY h.visited_at DESC LIMIT ?1 OFFSET ?2";

}  // namespace storage::history_sql

namespace storage::history_sql {

// The benchmarks' history: 20,000 URLs on 500 sites and 100,000 visits, one
// transaction.
inline constexpr const char* kBenchHistoryFill =
    "BEGIN;\n"
    "INSERT INTO history_meta(url, title, favicon, visit_count, last_visit, typed_count)\n"
    "  WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999)\n"
    "  SELECT 'https://site' || (i % 500) || '.test/page/' || i, 'Page title ' || i, NULL, 5 + i % 17,\n"
    "         1700000000000 - i * 60000, i % 3 FROM n;\n"
    "INSERT INTO history(url, title, visited_at)\n"
    "  WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)\n"
    "  SELECT 'https://site' || (i % 20000 % 500) || '.test/page/' || (i % 20000), 'Page title ' || (i % 20000),\n"
    "         1700000000000 - i * 12000 FROM n;\n"
    "COMMIT;";
inline constexpr long long kBenchNow = 1700000000000;

}  // namespace storage::history_sql
