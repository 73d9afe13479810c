#include "storage/schema.h"

namespace storage {

namespace {

constexpr const char* kCoreTables = R"sql(
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  win_label TEXT PRIMARY KEY,
  data TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  orphan INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS history (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  url TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  visited_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_history_url ON history(url);
CREATE INDEX IF NOT EXISTS idx_history_time ON history(visited_at DESC);
CREATE TABLE IF NOT EXISTS history_meta (
  url TEXT PRIMARY KEY,
  title TEXT NOT NULL DEFAULT '',
  favicon TEXT,
  visit_count INTEGER NOT NULL DEFAULT 0,
  last_visit INTEGER NOT NULL DEFAULT 0,
  typed_count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS bookmarks (
  id TEXT PRIMARY KEY,
  parent_id TEXT,
  idx INTEGER NOT NULL DEFAULT 0,
  url TEXT,
  title TEXT NOT NULL,
  favicon TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_bookmarks_url ON bookmarks(url);
CREATE TABLE IF NOT EXISTS downloads (
  id TEXT PRIMARY KEY,
  url TEXT NOT NULL,
  path TEXT NOT NULL,
  started_at INTEGER NOT NULL,
  finished_at INTEGER,
  success INTEGER
);
)sql";

constexpr const char* kResearchTables = R"sql(
CREATE TABLE IF NOT EXISTS research_projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT 'indigo',
  description TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS research_pages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id TEXT NOT NULL,
  url TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  domain TEXT NOT NULL DEFAULT '',
  favicon TEXT,
  first_visited INTEGER NOT NULL,
  last_visited INTEGER NOT NULL,
  visit_count INTEGER NOT NULL DEFAULT 1,
  dwell_ms INTEGER NOT NULL DEFAULT 0,
  UNIQUE(project_id, url)
);
CREATE INDEX IF NOT EXISTS idx_rpages_project ON research_pages(project_id, last_visited DESC);
CREATE TABLE IF NOT EXISTS research_clippings (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL,
  page_url TEXT NOT NULL,
  page_title TEXT NOT NULL DEFAULT '',
  text TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_rclips_project ON research_clippings(project_id, created_at DESC);
)sql";

constexpr const char* kPageTextTable =
    "CREATE VIRTUAL TABLE IF NOT EXISTS page_text USING fts5("
    "url UNINDEXED, title, body, visited_at UNINDEXED, tokenize='porter unicode61');";

constexpr const char* kHighlightTextTable =
    "CREATE VIRTUAL TABLE IF NOT EXISTS highlight_text USING fts5("
    "id UNINDEXED, url UNINDEXED, title, text, context, favicon UNINDEXED, created_at UNINDEXED, "
    "tokenize='porter unicode61');";

}  // namespace

base::Result<void> apply_schema(Db& db) {
  if (auto r = db.exec(kCoreTables); !r) return r;
  if (auto r = db.exec(kResearchTables); !r) return r;
  // Without a full-text table the database still works; the bodies that use it report its errors.
  (void)db.exec(kPageTextTable);
  (void)db.exec(kHighlightTextTable);
  return {};
}

}  // namespace storage
