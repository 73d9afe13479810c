/*
 * Checks bookmark and download storage against an in-memory database with a clock the tests move
 * by hand. Each test builds its own ShelfStore, writes through the storage functions and reads the
 * lists back. Times in the expected records are therefore exact: kShelfT0 plus whatever the test
 * added.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "storage/bookmarks.h"
#include "storage/downloads.h"
#include "storage/storage.h"

namespace {

constexpr int64_t kShelfT0 = 1'700'000'000'000;
using OptText = std::optional<std::string>;

// An unkeyed temporary store whose clock the test sets.
struct ShelfStore {
  // The clock lambda holds its own copy of this pointer, so adding to *now changes the time the
  // store sees from then on.
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kShelfT0);
  std::unique_ptr<storage::Storage> db;
  ShelfStore() {
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
  // The id doubles as the title and the address is fixed, so tests using this vary only place and
  // order.
  void put(const char* id, OptText parent, int64_t idx) {
    ASSERT_TRUE(storage::bookmark_put(*db, id, parent, idx, OptText("https://x.test/"), id, std::nullopt));
  }
  std::vector<std::string> bookmark_ids() {
    std::vector<std::string> ids;
    auto all = storage::bookmarks_all(*db).value();
    for (const auto& b : all) ids.push_back(b.id);
    return ids;
  }
  // A negative limit lists everything.
  std::vector<std::string> download_ids(int64_t limit = -1) {
    std::vector<std::string> ids;
    auto all = storage::downloads_list(*db, limit).value();
    for (const auto& d : all) ids.push_back(d.id);
    return ids;
  }
};

TEST(Bookmarks, SecondPutReplacesEveryFieldButCreationTimeNullsIncluded) {
  ShelfStore s;
  ASSERT_TRUE(storage::bookmark_put(*s.db, "b1", OptText("root"), 4, OptText("https://a.test/"), "A",
                                    OptText("a.ico")));
  *s.now += 5000;
  ASSERT_TRUE(storage::bookmark_put(*s.db, "b1", std::nullopt, 0, std::nullopt, "Folder", std::nullopt));
  auto all = storage::bookmarks_all(*s.db).value();
  ASSERT_EQ(all.size(), 1u);
  // The second put came 5000 ms later, yet the creation time is still kShelfT0, while parent,
  // address and icon were overwritten with null.
  EXPECT_EQ(all[0], (storage::Bookmark{"b1", std::nullopt, 0, std::nullopt, "Folder", std::nullopt, kShelfT0}));
  EXPECT_EQ(all[0].to_json(),
            R"({"id":"b1","parentId":null,"idx":0,"url":null,"title":"Folder","favicon":null,"createdAt":)" +
                std::to_string(kShelfT0) + "}");
  EXPECT_EQ(storage::to_json(std::vector<storage::Bookmark>{}), "[]");
}

// Rows go in shuffled, so insertion order cannot pass for the sorted one. Entries without a parent
// lead, then parents "a" and "b", each by position.
TEST(Bookmarks, ListTopLevelFirstThenParentsByIdThenPosition) {
  ShelfStore s;
  s.put("b-2", OptText("b"), 2);
  s.put("a-1", OptText("a"), 1);
  s.put("top-1", std::nullopt, 1);
  s.put("b-0", OptText("b"), 0);
  s.put("a-0", OptText("a"), 0);
  s.put("top-0", std::nullopt, 0);
  EXPECT_EQ(s.bookmark_ids(), (std::vector<std::string>{"top-0", "top-1", "a-0", "a-1", "b-0", "b-2"}));
}

TEST(Bookmarks, DeleteTakesTheEntryAndItsChildrenButLeavesGrandchildren) {
  ShelfStore s;
  s.put("folder", std::nullopt, 0);
  s.put("child", OptText("folder"), 0);
  s.put("grandchild", OptText("child"), 0);
  s.put("other", std::nullopt, 1);
  ASSERT_TRUE(storage::bookmark_delete(*s.db, "folder"));
  // The grandchild still names the deleted "child" as its parent. It stays in the list and sorts
  // after "other", which has no parent.
  EXPECT_EQ(s.bookmark_ids(), (std::vector<std::string>{"other", "grandchild"}));
  // Deleting an unknown id succeeds and changes nothing.
  ASSERT_TRUE(storage::bookmark_delete(*s.db, "nobody"));
  EXPECT_EQ(s.bookmark_ids().size(), 2u);
}

TEST(Downloads, ListNewestFirstWithLimitZeroEmptyAndNegativeAll) {
  ShelfStore s;
  // The clock moves 10 ms between starts, giving each download its own start time to sort by.
  for (const char* id : {"d1", "d2", "d3"}) {
    ASSERT_TRUE(storage::download_started(*s.db, id, "https://a.test/f", "/tmp/f"));
    *s.now += 10;
  }
  struct Case {
    int64_t limit;
    std::vector<std::string> want;
  } cases[] = {{0, {}}, {-1, {"d3", "d2", "d1"}}, {2, {"d3", "d2"}}, {10, {"d3", "d2", "d1"}}};
  for (const Case& c : cases) EXPECT_EQ(s.download_ids(c.limit), c.want) << c.limit;
}

TEST(Downloads, FinishingKeepsOrReplacesThePathAndClearKeepsRunningOnes) {
  ShelfStore s;
  ASSERT_TRUE(storage::download_started(*s.db, "kept", "https://a.test/k", "/tmp/k.part"));
  ASSERT_TRUE(storage::download_started(*s.db, "moved", "https://a.test/m", "/tmp/m.part"));
  ASSERT_TRUE(storage::download_started(*s.db, "running", "https://a.test/r", "/tmp/r.part"));
  *s.now += 700;
  // No path given keeps the one from the start; "moved" below passes a new path, which replaces
  // it.
  ASSERT_TRUE(storage::download_finished(*s.db, "kept", std::nullopt, false));
  ASSERT_TRUE(storage::download_finished(*s.db, "moved", OptText("/home/u/m"), true));
  // Finishing an unknown id succeeds without adding a row, so the list below still has three.
  ASSERT_TRUE(storage::download_finished(*s.db, "nobody", OptText("/x"), true));
  auto all = storage::downloads_list(*s.db, -1).value();
  ASSERT_EQ(all.size(), 3u);
  // All three started at the same millisecond, so records are looked up by id rather than by list
  // position.
  std::map<std::string, storage::DownloadRecord> by_id;
  for (const auto& d : all) by_id[d.id] = d;
  EXPECT_EQ(by_id["kept"],
            (storage::DownloadRecord{"kept", "https://a.test/k", "/tmp/k.part", kShelfT0, kShelfT0 + 700, false}));
  EXPECT_EQ(by_id["moved"],
            (storage::DownloadRecord{"moved", "https://a.test/m", "/home/u/m", kShelfT0, kShelfT0 + 700, true}));
  // A running download has null for both its finish time and its outcome, which differs from the
  // false of a failed one.
  EXPECT_EQ(by_id["running"].to_json(),
            R"({"id":"running","url":"https://a.test/r","path":"/tmp/r.part","startedAt":)" +
                std::to_string(kShelfT0) + R"(,"finishedAt":null,"success":null})");
  EXPECT_EQ(by_id["kept"].to_json(),
            R"({"id":"kept","url":"https://a.test/k","path":"/tmp/k.part","startedAt":)" + std::to_string(kShelfT0) +
                R"(,"finishedAt":)" + std::to_string(kShelfT0 + 700) + R"(,"success":false})");
  // Clearing removes finished downloads whether they succeeded or failed; only "running" is left.
  ASSERT_TRUE(storage::downloads_clear(*s.db));
  EXPECT_EQ(s.download_ids(), (std::vector<std::string>{"running"}));
}

TEST(Downloads, StartingAnExistingIdFailsWithTheUniquenessErrorAndKeepsTheRow) {
  ShelfStore s;
  ASSERT_TRUE(storage::download_started(*s.db, "d", "https://a.test/1", "/tmp/1"));
  *s.now += 1;
  // The clock has moved by 1 ms and the address differs, so an overwritten row would show up in
  // the checks below.
  auto again = storage::download_started(*s.db, "d", "https://a.test/2", "/tmp/2");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "UNIQUE constraint failed: downloads.id");
  auto all = storage::downloads_list(*s.db, -1).value();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].url, "https://a.test/1");
  EXPECT_EQ(all[0].started_at, kShelfT0);
}

TEST(Downloads, AnOutcomeOfAnyNonZeroIntegerReadsAsSuccessAndAWrongTypeFailsTheList) {
  ShelfStore s;
  {
    // Raw SQL puts in values of the test's choosing. The block ends the lock before the list is
    // read.
    auto lock = s.db->lock();
    ASSERT_TRUE(lock.db().exec(
        "INSERT INTO downloads(id, url, path, started_at, finished_at, success) VALUES('x', 'u', 'p', 1, 2, 7)"));
  }
  // The stored 7 reads as true, as any integer but 0 should.
  EXPECT_EQ(storage::downloads_list(*s.db, -1).value()[0].success, std::optional<bool>(true));
  {
    auto lock = s.db->lock();
    // SQLite keeps text that is not a number as text even in an integer column, so the row now
    // holds a wrong type.
    ASSERT_TRUE(lock.db().exec("UPDATE downloads SET finished_at = 'soon'"));
  }
  auto broken = storage::downloads_list(*s.db, -1);
  ASSERT_FALSE(broken);
  // Result columns count from 0, which makes finished_at number 4 after id, url, path and
  // started_at. One bad row fails the entire list.
  EXPECT_EQ(broken.error(), "unexpected type in result column 4");
}

}  // namespace
