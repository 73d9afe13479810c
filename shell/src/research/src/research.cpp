/*
 * Stores research projects, their captured pages and their clippings in SQL tables and reads them
 * back as records that serialize to JSON. Each public operation takes the storage lock once,
 * prepares one of the statements below, binds its arguments by number and runs it, passing
 * database errors up to the caller. The two query functions take an already locked connection, so
 * the filtered listing and the Markdown export can combine several reads under a single lock. The
 * select lists, the column check strings and the order of the record fields depend on each other
 * and must change together.
 */
#include "research/research.h"

#include "shell/json_record.h"
#include "storage/history.h"
#include "storage/json_list.h"
#include "storage/row_check.h"

namespace research {

namespace {

// The description is not set here, so a new project gets the column's default until it is renamed.
constexpr const char* kCreateProject =
    "INSERT INTO research_projects(id, name, color, created_at) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* kRenameProject = "UPDATE research_projects SET name = ?2, description = ?3 WHERE id = ?1";
constexpr const char* kDeleteProjectPages = "DELETE FROM research_pages WHERE project_id = ?1";
constexpr const char* kDeleteProjectClippings = "DELETE FROM research_clippings WHERE project_id = ?1";
constexpr const char* kDeleteProject = "DELETE FROM research_projects WHERE id = ?1";
// Counting in subqueries keeps the two numbers independent. Joining both tables would multiply
// them: 3 pages and 2 clippings would give 6 rows. A project with neither still appears, with
// zeros.
constexpr const char* kListProjects =
    "SELECT p.id, p.name, p.color, p.description, p.created_at,\n"
    "  (SELECT count(*) FROM research_pages WHERE project_id = p.id),\n"
    "  (SELECT count(*) FROM research_clippings WHERE project_id = p.id)\n"
    "FROM research_projects p ORDER BY p.created_at DESC";
// The first capture inserts the row with ?6 as both visit times and a count of 1. A repeat of the
// same project and URL takes the conflict branch, which needs a unique key on that pair. Domain,
// first_visited and dwell_ms are missing from its SET list and so keep their values. Captured at
// 100 and again at 200, a page has first_visited 100, last_visited 200 and visit_count 2.
constexpr const char* kCapturePage =
    "INSERT INTO research_pages(project_id, url, title, domain, favicon, first_visited, last_visited, visit_count,\n"
    "  dwell_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6, 1, 0)\n"
    "  ON CONFLICT(project_id, url) DO UPDATE SET\n"
    "    title = CASE WHEN excluded.title = '' THEN research_pages.title ELSE excluded.title END,\n"
    "    favicon = COALESCE(excluded.favicon, research_pages.favicon),\n"
    "    last_visited = excluded.last_visited,\n"
    "    visit_count = research_pages.visit_count + 1";
// The sum is made inside the statement, so no earlier read is needed. A page that was never
// captured matches no row, and the call still succeeds.
constexpr const char* kBumpDwell =
    "UPDATE research_pages SET dwell_ms = dwell_ms + ?3 WHERE project_id = ?1 AND url = ?2";
constexpr const char* kDeletePage = "DELETE FROM research_pages WHERE id = ?1";
constexpr const char* kAddClipping =
    "INSERT INTO research_clippings(id, project_id, page_url, page_title, text, note, created_at)\n"
    "  VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kDeleteClipping = "DELETE FROM research_clippings WHERE id = ?1";
// ?2 is a complete LIKE pattern, not the raw filter. '%%' stands for an empty filter and lets
// every row of the project through. The ESCAPE clause lets a literal percent sign or underscore in
// the filter be matched when it is preceded by a backslash.
constexpr const char* kQueryPages =
    "SELECT id, url, title, domain, favicon, first_visited, last_visited, visit_count, dwell_ms\n"
    "FROM research_pages WHERE project_id = ?1\n"
    "  AND (?2 = '%%' OR url LIKE ?2 ESCAPE '\\' OR title LIKE ?2 ESCAPE '\\')\n"
    "ORDER BY last_visited DESC";
constexpr const char* kQueryClippings =
    "SELECT id, page_url, page_title, text, note, created_at\n"
    "FROM research_clippings WHERE project_id = ?1\n"
    "  AND (?2 = '%%' OR text LIKE ?2 ESCAPE '\\' OR note LIKE ?2 ESCAPE '\\' OR page_title LIKE ?2 ESCAPE '\\')\n"
    "ORDER BY created_at DESC";
constexpr const char* kProjectName = "SELECT name FROM research_projects WHERE id = ?1";

// Prepares one statement, binds the text arguments as ?1, ?2, … and runs it.
base::Result<void> run_research_texts(storage::Db& db, const char* sql,
                                      std::initializer_list<std::string_view> texts) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  int index = 1;
  // Parameters are numbered from 1, so the order of the list decides which placeholder each text
  // fills. For a rename, id, name and description become ?1, ?2 and ?3.
  for (std::string_view t : texts) stmt->bind(index++, t);
  return stmt->run();
}

}  // namespace

std::string ResearchProject::to_json() const {
  return shell::JsonRecord()
      .string("id", id)
      .string("name", name)
      .string("color", color)
      .string("description", description)
      .i64("createdAt", created_at)
      .i64("pageCount", page_count)
      .i64("clipCount", clip_count)
      .finish();
}

std::string ResearchPage::to_json() const {
  return shell::JsonRecord()
      .i64("id", id)
      .string("url", url)
      .string("title", title)
      .string("domain", domain)
      .optional_string("favicon", favicon)
      .i64("firstVisited", first_visited)
      .i64("lastVisited", last_visited)
      .i64("visitCount", visit_count)
      .i64("dwellMs", dwell_ms)
      .finish();
}

std::string ResearchClipping::to_json() const {
  return shell::JsonRecord()
      .string("id", id)
      .string("pageUrl", page_url)
      .string("pageTitle", page_title)
      .string("text", text)
      .string("note", note)
      .i64("createdAt", created_at)
      .finish();
}

std::string ResearchProjectData::to_json() const {
  // Both lists are already JSON text, so they go in raw; adding them as strings would quote and
  // escape them.
  return shell::JsonRecord()
      .raw("pages", storage::json_list(pages))
      .raw("clippings", storage::json_list(clippings))
      .finish();
}

std::string to_json(const std::vector<ResearchProject>& projects) { return storage::json_list(projects); }

base::Result<void> research_create_project(const Storage& db, std::string_view id, std::string_view name,
                                           std::string_view color) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kCreateProject);
  if (!stmt) return std::unexpected(stmt.error());
  // The creation time is taken from the lock's clock, in milliseconds, and decides the project's
  // place in the listing.
  stmt->bind(1, id).bind(2, name).bind(3, color).bind(4, lock.now_ms());
  return stmt->run();
}

base::Result<void> research_rename_project(const Storage& db, std::string_view id, std::string_view name,
                                           std::string_view description) {
  auto lock = db.lock();
  // An empty description overwrites the stored one, and an unknown id changes nothing without
  // being an error.
  return run_research_texts(lock.db(), kRenameProject, {id, name, description});
}

base::Result<void> research_delete_project(const Storage& db, std::string_view id) {
  auto lock = db.lock();
  // Stops at the first statement that fails. The project row goes last, so after such a failure
  // the project is still listed and the deletion can be repeated.
  for (const char* sql : {kDeleteProjectPages, kDeleteProjectClippings, kDeleteProject})
    if (auto r = run_research_texts(lock.db(), sql, {id}); !r) return r;
  return {};
}

base::Result<std::vector<ResearchProject>> research_list_projects(const Storage& db) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kListProjects);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<ResearchProject> out;
  for (;;) {
    // A step has three outcomes: an error, no further row, which ends the listing, or a row to
    // read. The query functions below use the same loop.
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    // One letter for each selected column, here four texts and three integers, checked before any
    // of them is read. One bad row fails the whole listing instead of yielding a made-up value.
    if (auto ok = storage::check_row_columns(*stmt, "ttttiii"); !ok) return std::unexpected(ok.error());
    out.push_back(ResearchProject{stmt->column_text(0), stmt->column_text(1), stmt->column_text(2),
                                  stmt->column_text(3), stmt->column_int64(4), stmt->column_int64(5),
                                  stmt->column_int64(6)});
  }
}

base::Result<void> research_capture(const Storage& db, std::string_view project_id, std::string_view url,
                                    std::string_view title, std::string_view domain,
                                    const std::optional<std::string>& favicon) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kCapturePage);
  if (!stmt) return std::unexpected(stmt.error());
  // The time is bound once and fills both visit columns, so they are equal on a first capture.
  stmt->bind(1, project_id).bind(2, url).bind(3, title).bind(4, domain).bind(5, favicon).bind(6, lock.now_ms());
  return stmt->run();
}

base::Result<void> research_bump_dwell(const Storage& db, std::string_view project_id, std::string_view url,
                                       int64_t dwell_ms) {
  // Returning before the lock is taken means that an empty report never waits for the database,
  // and that the stored total can only grow here.
  if (dwell_ms <= 0) return {};
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kBumpDwell);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, project_id).bind(2, url).bind(3, dwell_ms);
  return stmt->run();
}

base::Result<void> research_delete_page(const Storage& db, int64_t id) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kDeletePage);
  if (!stmt) return std::unexpected(stmt.error());
  // The row id alone identifies the page, so no project is needed.
  stmt->bind(1, id);
  return stmt->run();
}

base::Result<void> research_add_clipping(const Storage& db, std::string_view id, std::string_view project_id,
                                         std::string_view page_url, std::string_view page_title,
                                         std::string_view text, std::string_view note) {
  auto lock = db.lock();
  auto stmt = lock.db().prepare(kAddClipping);
  if (!stmt) return std::unexpected(stmt.error());
  // The page's URL and title are copied into the clipping, which is why it stays complete after
  // the page is deleted. Whether that page was ever captured is not checked.
  stmt->bind(1, id).bind(2, project_id).bind(3, page_url).bind(4, page_title).bind(5, text).bind(6, note);
  stmt->bind(7, lock.now_ms());
  return stmt->run();
}

base::Result<void> research_delete_clipping(const Storage& db, std::string_view id) {
  auto lock = db.lock();
  return run_research_texts(lock.db(), kDeleteClipping, {id});
}

base::Result<std::vector<ResearchPage>> query_pages(storage::Db& db, std::string_view project_id,
                                                    std::string_view filter) {
  auto stmt = db.prepare(kQueryPages);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(1, project_id).bind(2, storage::history_contains_pattern(filter));
  std::vector<ResearchPage> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    // The capital T marks the favicon, the one column that may be null, which is why it is read as
    // an optional text.
    if (auto ok = storage::check_row_columns(*stmt, "itttTiiii"); !ok) return std::unexpected(ok.error());
    out.push_back(ResearchPage{stmt->column_int64(0), stmt->column_text(1), stmt->column_text(2),
                               stmt->column_text(3), stmt->column_optional_text(4), stmt->column_int64(5),
                               stmt->column_int64(6), stmt->column_int64(7), stmt->column_int64(8)});
  }
}

base::Result<std::vector<ResearchClipping>> query_clippings(storage::Db& db, std::string_view project_id,
                                                            std::string_view filter) {
  auto stmt = db.prepare(kQueryClippings);
  if (!stmt) return std::unexpected(stmt.error());
  // The same pattern is compared with text, note and page title, and a match in one of them is
  // enough.
  stmt->bind(1, project_id).bind(2, storage::history_contains_pattern(filter));
  std::vector<ResearchClipping> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    if (auto ok = storage::check_row_columns(*stmt, "ttttti"); !ok) return std::unexpected(ok.error());
    out.push_back(ResearchClipping{stmt->column_text(0), stmt->column_text(1), stmt->column_text(2),
                                   stmt->column_text(3), stmt->column_text(4), stmt->column_int64(5)});
  }
}

base::Result<ResearchProjectData> research_project_data(const Storage& db, std::string_view project_id,
                                                        const std::optional<std::string>& query) {
  // A null query and an empty one both become an empty filter, which lists everything. The view
  // points into the caller's string, which outlives this call.
  const std::string_view filter = query ? std::string_view(*query) : std::string_view();
  // Held across both queries, so no change made through this lock can fall between the two lists.
  auto lock = db.lock();
  auto pages = query_pages(lock.db(), project_id, filter);
  if (!pages) return std::unexpected(pages.error());
  auto clippings = query_clippings(lock.db(), project_id, filter);
  if (!clippings) return std::unexpected(clippings.error());
  return ResearchProjectData{std::move(*pages), std::move(*clippings)};
}

base::Result<std::string> research_export_markdown(const Storage& db, std::string_view project_id) {
  auto lock = db.lock();
  std::string name;
  {
    // The inner block ends this statement before the listings start; the name is copied out
    // because the statement does not live beyond it.
    auto stmt = lock.db().prepare(kProjectName);
    if (!stmt) return std::unexpected(stmt.error());
    stmt->bind(1, project_id);
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    // An unknown project has to be caught here, since the listings below would merely come back
    // empty, just as they do for a project without content.
    if (!*row) return base::fail("Query returned no rows");
    if (auto ok = storage::check_row_columns(*stmt, "t"); !ok) return std::unexpected(ok.error());
    name = stmt->column_text(0);
  }
  // The empty filter makes the export cover the whole project, whatever filter a view may be
  // using.
  auto pages = query_pages(lock.db(), project_id, {});
  if (!pages) return std::unexpected(pages.error());
  auto clippings = query_clippings(lock.db(), project_id, {});
  if (!clippings) return std::unexpected(clippings.error());
  return format_research_markdown(name, *pages, *clippings);
}

}  // namespace research
