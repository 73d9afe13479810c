/*
 * Checks how saved window sessions are stored, restored at start, claimed by a window and judged
 * blank. Most tests fill a fresh in-memory store through store_with, make one call and compare the
 * whole table, read back by rows_of, with the rows expected. Comparing full rows also catches
 * changes to labels, times and orphan flags that a call's return value would not show. A session
 * row is either in use or an orphan: bootstrap marks orphans, and a claim or a save clears the
 * mark.
 */
#include <gtest/gtest.h>

#include "storage/sessions.h"
#include "storage/storage.h"

namespace {

// The store's clock stands at this value. Seeded rows use times of 300 or less, so a row stamped
// kNow was written by the call under test.
constexpr int64_t kNow = 5000;
// One new-tab page beside one real page: a single real URL is enough to keep a session from being
// blank.
const std::string kReal = R"({"tabs":[{"url":"ombrix://newtab"},{"url":"https://a.test/"}]})";
const std::string kReal2 = R"({"tabs":[{"url":"https://b.test/"}],"active":0})";
const std::string kNewtab = R"({"tabs":[{"url":"ombrix://newtab"},{"url":"ombrix://newtab"}]})";
const std::string kNoTabs = R"({"tabs":[]})";
const std::string kNotJson = "not-json";
// Valid JSON in which no tab has a URL string: it is missing, a number, or the tab is an array
// instead of an object.
const std::string kNoUrl = R"({"tabs":[{"title":"x"},{"url":5},["https://c.test/"]]})";

// Mirrors the columns of the sessions table in order. The defaulted comparison lets whole vectors
// of rows be checked at once.
struct Row {
  std::string label, data;
  int64_t updated_at = 0;
  int64_t orphan = 0;
  bool operator==(const Row&) const = default;
};

// gtest uses this to print rows when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.label << ", " << r.data << ", " << r.updated_at << ", " << r.orphan << "}";
}

std::unique_ptr<storage::Storage> store_with(const std::vector<Row>& rows) {
  auto s = storage::Storage::open_unkeyed(":memory:", [] { return kNow; });
  EXPECT_TRUE(s) << s.error();
  auto lock = (*s)->lock();
  for (const Row& r : rows) {
    // The insert names no columns, so the bind order must follow the table's column order: label,
    // data, time, orphan flag.
    auto stmt = lock.db().prepare("INSERT INTO sessions VALUES (?1, ?2, ?3, ?4)");
    EXPECT_TRUE(stmt && stmt->bind(1, r.label).bind(2, r.data).bind(3, r.updated_at).bind(4, r.orphan).run());
  }
  // Only the pointer moves; the Storage object stays where it is, so the lock still held here is
  // released on a live store.
  return std::move(*s);
}

// Sorted by label, so the expected rows in the tables below must be listed in label order too.
std::vector<Row> rows_of(const storage::Storage& s) {
  auto lock = s.lock();
  auto stmt = lock.db().prepare("SELECT win_label, data, updated_at, orphan FROM sessions ORDER BY win_label");
  std::vector<Row> out;
  while (stmt && stmt->step().value_or(false))
    out.push_back({stmt->column_text(0), stmt->column_text(1), stmt->column_int64(2), stmt->column_int64(3)});
  return out;
}

// The "main" row supplies the data if there is one; otherwise the newest row is adopted and
// removed. Of the remaining rows, blank ones are deleted and real ones become orphans with their
// time unchanged.
TEST(SessionBootstrap, RowStatesBeforeAndAfter) {
  struct Case {
    const char* what;
    std::vector<Row> before;
    std::optional<std::string> data;
    // Counts all orphans left in the table, not just the new ones: in the last case win-1 was one
    // already and win-2 joins it, giving 2.
    int64_t orphans;
    std::vector<Row> after;
  } cases[] = {
      {"first run", {}, std::nullopt, 0, {}},
      {"main kept, newtab-only window forgotten, real window orphaned",
       {{"main", kReal2, 10, 0}, {"win-1", kNewtab, 20, 0}, {"win-2", kReal, 30, 0}},
       kReal2, 1,
       {{"main", kReal2, 10, 0}, {"win-2", kReal, 30, 1}}},
      {"no main: the newest row is adopted and deleted",
       {{"win-1", kReal, 100, 0}, {"win-2", kReal2, 200, 0}},
       kReal2, 1,
       {{"win-1", kReal, 100, 1}}},
      {"adoption does not test for blankness",
       {{"win-1", kReal, 100, 0}, {"win-2", kNewtab, 200, 0}},
       kNewtab, 1,
       {{"win-1", kReal, 100, 1}}},
      {"only blank rows: one adopted, the rest deleted",
       {{"win-1", kNoTabs, 100, 0}, {"win-2", kNotJson, 200, 0}, {"win-3", kNoUrl, 50, 1}},
       kNotJson, 0,
       {}},
      {"a blank main snapshot is returned unchanged",
       {{"main", kNotJson, 10, 0}, {"win-1", kNoTabs, 20, 0}, {"win-2", kNoUrl, 30, 0}},
       kNotJson, 0,
       {{"main", kNotJson, 10, 0}}},
      {"earlier orphans stay orphans",
       {{"main", kReal, 10, 0}, {"win-1", kReal, 20, 1}, {"win-2", kReal2, 30, 0}},
       kReal, 2,
       {{"main", kReal, 10, 0}, {"win-1", kReal, 20, 1}, {"win-2", kReal2, 30, 1}}},
  };
  for (const Case& c : cases) {
    auto db = store_with(c.before);
    auto boot = storage::session_bootstrap(*db);
    ASSERT_TRUE(boot) << c.what << ": " << boot.error();
    EXPECT_EQ(boot->data, c.data) << c.what;
    EXPECT_EQ(boot->orphan_count, c.orphans) << c.what;
    EXPECT_EQ(rows_of(*db), c.after) << c.what;
  }
}

// A claim takes the orphan with the latest time and moves it to the claimer's label, stamped kNow
// with the flag cleared. In the last case win-9's row is newer (300 against 100) but no orphan, so
// win-1's data is taken and replaces it.
TEST(SessionClaim, RowStatesBeforeAndAfter) {
  struct Case {
    const char* what;
    std::vector<Row> before;
    const char* claimer;
    // Empty when there was nothing to claim, which counts as success, not as an error.
    std::optional<std::string> claimed;
    std::vector<Row> after;
  } cases[] = {
      {"no orphan", {{"main", kReal, 10, 0}}, "win-9", std::nullopt, {{"main", kReal, 10, 0}}},
      {"the newest orphan moves to the claiming label",
       {{"win-1", kReal, 100, 1}, {"win-2", kReal2, 200, 1}},
       "win-9", kReal2,
       {{"win-1", kReal, 100, 1}, {"win-9", kReal2, kNow, 0}}},
      {"claiming with the orphan's own label",
       {{"win-1", kReal, 100, 1}},
       "win-1", kReal,
       {{"win-1", kReal, kNow, 0}}},
      {"the claimer's own row is replaced",
       {{"win-1", kReal, 100, 1}, {"win-9", kNewtab, 300, 0}},
       "win-9", kReal,
       {{"win-9", kReal, kNow, 0}}},
  };
  for (const Case& c : cases) {
    auto db = store_with(c.before);
    auto got = storage::session_claim_orphan(*db, c.claimer);
    ASSERT_TRUE(got) << c.what << ": " << got.error();
    EXPECT_EQ(*got, c.claimed) << c.what;
    EXPECT_EQ(rows_of(*db), c.after) << c.what;
  }
}

TEST(SessionClaim, AFailedInsertRollsTheDeleteBack) {
  const std::vector<Row> before = {{"win-1", kReal, 100, 1}};
  auto db = store_with(before);
  {
    auto lock = db->lock();
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the claim
    // itself has to roll back its earlier delete.
    ASSERT_TRUE(lock.db().exec(
        "CREATE TEMP TRIGGER refuse_session_insert BEFORE INSERT ON sessions "
        "BEGIN SELECT RAISE(ABORT, 'session insert refused'); END;"));
  }
  auto got = storage::session_claim_orphan(*db, "win-9");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "session insert refused");
  EXPECT_EQ(rows_of(*db), before);
  {
    auto lock = db->lock();
    // A transaction left open here would make the next BEGIN on this connection fail.
    EXPECT_FALSE(lock.db().in_transaction());
  }
}

TEST(SessionSave, UpsertsAndClearsTheOrphanFlag) {
  auto db = store_with({{"win-1", kReal, 100, 1}});
  ASSERT_TRUE(storage::session_save(*db, "win-1", kReal2));
  ASSERT_TRUE(storage::session_save(*db, "main", kNotJson));  // stored unchanged, not validated
  // Deleting a label that has no row still succeeds.
  ASSERT_TRUE(storage::session_delete(*db, "nobody"));
  EXPECT_EQ(rows_of(*db), (std::vector<Row>{{"main", kNotJson, kNow, 0}, {"win-1", kReal2, kNow, 0}}));
  ASSERT_TRUE(storage::session_delete(*db, "win-1"));
  EXPECT_EQ(rows_of(*db).size(), 1u);
  // Absent data becomes JSON null, while present data is a JSON string with its quotes escaped,
  // not nested JSON.
  EXPECT_EQ((storage::SessionBootstrap{std::nullopt, 0}).to_json(), R"({"data":null,"orphan_count":0})");
  EXPECT_EQ((storage::SessionBootstrap{"a\"b", 2}).to_json(), R"({"data":"a\"b","orphan_count":2})");
}

// Blank means that no tab has a URL string other than the exact new-tab address. Text that can't
// be read as the expected shape counts as blank too.
TEST(SessionIsBlank, OnlyARealTabUrlCounts) {
  struct Case {
    std::string snapshot;
    bool blank;
  } cases[] = {
      {kReal, false},
      {kReal2, false},
      {R"({"tabs":[{"url":""}]})", false},  // any string other than the new-tab page
      {R"({"tabs":[{"url":"ombrix://newtab/"}]})", false},  // the comparison is exact
      {R"({"tabs":[{"url":"OMBRIX://newtab"}]})", false},
      {kNewtab, true},
      {kNoTabs, true},
      {kNotJson, true},
      {kNoUrl, true},
      {R"({"tabs":{"url":"https://a.test/"}})", true},  // tabs that is not an array
      {R"({"tabs":"https://a.test/"})", true},
      {R"({"windows":[]})", true},
      {R"([{"url":"https://a.test/"}])", true},
      {R"({"tabs":[{"url":"https://a.test/"}]} trailing)", true},
      {"", true},
      {std::string(100000, '[') + std::string(100000, ']'), true},  // deeper than the reader's bound
  };
  // The failure message is cut to 60 bytes because the nested case is 200000 long.
  for (const Case& c : cases) EXPECT_EQ(storage::session_is_blank(c.snapshot), c.blank) << c.snapshot.substr(0, 60);
}

}  // namespace
