/*
 * Runs the storage on real files in a temporary directory of each test's own. Stored rows are
 * checked through a second, separately keyed connection, so the tests see what reached the file
 * and not only what get() answers. The cases are replacing and separating rows, a key that does
 * not fit, and a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine_storage/engine_storage.h"
#include "shell/log.h"
#include "storage/db.h"

namespace {

namespace fs = std::filesystem;

// As long as the other key used below, so the two differ in value only.
const std::string kKey(64, 'e');
constexpr const char* kUnreadable = "engine-sites.db unreadable with current key; recreating";

int64_t unix_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class SiteStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs going on at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("ombrix-sites-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "engine-sites.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads one integer with an independent connection.
  std::optional<int64_t> query_int(const std::string& path, std::string_view key, const char* sql) {
    auto db = storage::Db::open(path);
    if (!db || !db->apply_key(key)) return std::nullopt;
    auto n = db->query_int64(sql);
    return n ? std::optional<int64_t>(*n) : std::nullopt;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SiteStorage, PutThenGetKeepsOneRowPerOriginAndKindWithSecondsTime) {
  auto sites = engine_storage::EngineStorage::open(path_, kKey);
  ASSERT_TRUE(sites);
  EXPECT_EQ(sites->get("https://a.test", "local"), std::nullopt);
  // The clock is read on both sides of the puts; as times are whole seconds, the stored one may
  // equal either bound.
  int64_t before = unix_seconds();
  sites->put("https://a.test", "local", "{\"k\":\"v1\"}");
  // The length is given because the text holds a zero byte: 7 bytes before it, itself, and 6 after
  // make 14. Without it the string would end after 7.
  sites->put("https://a.test", "local", std::string("second \0 bytes", 14));
  sites->put("https://a.test", "idb", "db");
  int64_t after = unix_seconds();
  EXPECT_EQ(sites->get("https://a.test", "local"), std::string("second \0 bytes", 14));
  EXPECT_EQ(sites->get("https://a.test", "idb"), "db");
  EXPECT_EQ(sites->get("https://b.test", "local"), std::nullopt);
  // Three puts over two pairs leave two rows.
  EXPECT_EQ(query_int(path_, kKey, "SELECT count(*) FROM engine_storage"), 2);
  auto t = query_int(path_, kKey, "SELECT updated_at FROM engine_storage WHERE kind = 'local'");
  ASSERT_TRUE(t);
  EXPECT_GE(*t, before);
  EXPECT_LE(*t, after);
  EXPECT_EQ(query_int(path_, kKey, "SELECT typeof(updated_at) = 'integer' FROM engine_storage LIMIT 1"), 1);
}

TEST_F(SiteStorage, WrongKeyWarnsOnceAndMovesTheFileAside) {
  {
    // The block ends this connection before the file is opened again with the other key.
    auto sites = engine_storage::EngineStorage::open(path_, kKey);
    ASSERT_TRUE(sites);
    sites->put("https://a.test", "local", "old");
  }
  shell::LogCapture log;
  const std::string other(64, 'f');
  // A fixed time in place of the clock makes the name of the moved file known.
  auto sites = engine_storage::EngineStorage::open(path_, other, 4242);
  ASSERT_TRUE(sites);
  EXPECT_EQ(log.count(kUnreadable), 1u);
  EXPECT_EQ(log.records().size(), 1u);
  EXPECT_EQ(sites->get("https://a.test", "local"), std::nullopt);
  sites->put("https://a.test", "local", "new");
  EXPECT_EQ(sites->get("https://a.test", "local"), "new");
  const std::string moved = (dir_ / "engine-sites.db.unreadable-4242").string();
  // The moved file still opens with its first key and holds its row, so it was kept whole.
  EXPECT_EQ(query_int(moved, kKey, "SELECT count(*) FROM engine_storage WHERE data = 'old'"), 1);
}

TEST_F(SiteStorage, NothingWhenTheFileCannotBeOpened) {
  // The parent directory does not exist, so the very first open fails and nothing is moved aside.
  EXPECT_FALSE(engine_storage::EngineStorage::open((dir_ / "missing" / "engine-sites.db").string(), kKey));
}

}  // namespace
