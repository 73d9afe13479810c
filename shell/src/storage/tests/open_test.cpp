/*
 * Tests how a store is opened on disk: where the key comes from, what happens when it does not fit
 * the database, and what is left in the data directory. The fixture gives each test its own
 * directory and opens through a fake credential store whose mode decides whether it answers, fails
 * or hangs. A usable key in that store is preferred, and the file .dbkey serves when the store
 * gives none or gives one that does not open the database. A database that no key opens is renamed
 * and replaced by a new one. Checks combine the opened store's flags, the captured log, the fake's
 * counters and the files themselves, some of them read again with a raw key.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/fake_credential_store.h"
#include "shell/log.h"
#include "storage/key.h"
#include "storage/schema.h"
#include "storage/storage.h"

namespace {

namespace fs = std::filesystem;
using Mode = shell::FakeCredentialStore::Mode;

// The tests count log records by these exact texts, so a change of wording in the store must be
// made here too.
constexpr const char* kUnreadable = "browser.db unreadable with current key; recreating";
constexpr const char* kKeychain = "keychain unavailable or blocked; using key file fallback";

// Binary mode keeps line ends and blanks as they are, which the key file checks rely on. A missing
// file reads as an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary, so the bytes are written out and the
// file is closed when the statement ends.
void spit(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Exactly 64 lower-case hex digits. A trailing newline or an upper-case letter makes it false.
bool is_key_text(std::string_view s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Opens a database file with a key outside the store's own open path.
std::optional<int64_t> count_rows(const fs::path& path, std::string_view key, const char* sql) {
  // No value means that the file could not be opened or read with this key, which callers keep
  // apart from a table with 0 rows.
  auto db = storage::Db::open(path.string());
  if (!db || !db->apply_key(key)) return std::nullopt;
  auto n = db->query_int64(sql);
  return n ? std::optional<int64_t>(*n) : std::nullopt;
}

// Every test works below its own root directory, and every open goes through the helper here so
// that clock, directory and waiting time are set the same way.
class StorageOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs at the same time apart. Neither directory is created
    // here: making both levels of data/app is part of what the open has to do.
    root_ = fs::temp_directory_path() /
            ("ombrix-store-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    dir_ = root_ / "data" / "app";
  }
  void TearDown() override {
    // Lets calls that are still blocked return before their directory goes and the fixture ends.
    for (auto& s : hanging_) s->release();
    fs::remove_all(root_);
  }

  base::Result<std::unique_ptr<storage::Storage>> open(std::shared_ptr<shell::CredentialStore> store,
                                                        std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    storage::OpenOptions options;
    options.data_dir = dir_.string();
    options.credentials = std::move(store);
    options.key_wait = wait;
    // A fixed time makes the name of a moved database predictable: it ends in 1700000000123.
    options.clock = [] { return int64_t{1700000000123}; };
    return storage::Storage::open(std::move(options));
  }

  std::shared_ptr<shell::FakeCredentialStore> fake(Mode mode, std::optional<std::string> secret = {}) {
    auto s = std::make_shared<shell::FakeCredentialStore>(mode, std::move(secret));
    // Only the modes that can block are remembered, since TearDown has to release them.
    if (mode == Mode::Hanging || mode == Mode::WriteHangs) hanging_.push_back(s);
    return s;
  }

  // Opens with the key file only, writes one setting row and returns the key file's text.
  std::string make_database_under_key_file() {
    // An empty credential store gives no key, so the open falls back to the key file and creates
    // it. The database is closed again when this function returns.
    auto s = open(fake(Mode::Empty));
    EXPECT_TRUE(s) << s.error();
    if (s) put_setting(**s, "made", "under key file");
    return slurp(dir_ / ".dbkey");
  }

  static void put_setting(storage::Storage& s, const char* key, const char* value) {
    auto lock = s.lock();
    auto stmt = lock.db().prepare("INSERT INTO settings(key, value) VALUES (?1, ?2)");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind(1, key).bind(2, value).run());
  }

  static int64_t settings_count(storage::Storage& s) {
    auto lock = s.lock();
    auto stmt = lock.db().prepare("SELECT count(*) FROM settings");
    EXPECT_TRUE(stmt);
    // The row must be stepped to before its column can be read.
    EXPECT_TRUE(stmt->step().value_or(false));
    return stmt->column_int64(0);
  }

  fs::path root_, dir_;
  std::vector<std::shared_ptr<shell::FakeCredentialStore>> hanging_;
};

TEST_F(StorageOpen, FirstStartStoresANewKeyAndSecondStartReadsIt) {
  shell::LogCapture log;
  auto store = fake(Mode::Ok);
  {
    // The inner scope closes the database, so the second open below is a real restart. The lock is
    // declared after the store and is therefore released before it.
    auto s = open(store);
    ASSERT_TRUE(s) << s.error();
    EXPECT_FALSE((*s)->key_from_file());
    EXPECT_FALSE((*s)->moved_aside());
    put_setting(**s, "k", "v");
    auto lock = (*s)->lock();
    auto mode = lock.db().prepare("PRAGMA journal_mode;");
    ASSERT_TRUE(mode && mode->step().value_or(false));
    EXPECT_EQ(mode->column_text(0), "wal");
    auto tables = lock.db().prepare(
        "SELECT count(*) FROM sqlite_master WHERE name IN ('settings','sessions','history','history_meta',"
        "'bookmarks','downloads','research_projects','research_pages','research_clippings','page_text',"
        "'highlight_text','idx_history_url','idx_history_time','idx_bookmarks_url','idx_rpages_project',"
        "'idx_rclips_project')");
    ASSERT_TRUE(tables && tables->step().value_or(false));
    // Eleven tables and five indexes.
    EXPECT_EQ(tables->column_int64(0), 16);
  }
  ASSERT_TRUE(store->secret());
  // Copied before the second start, to show that the start neither replaces nor rewrites the key.
  const std::string key = *store->secret();
  EXPECT_TRUE(is_key_text(key)) << key;
  // While the credential store works, no copy of the key may appear on disk.
  EXPECT_FALSE(fs::exists(dir_ / ".dbkey"));
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(storage::DB_KEY.get().has_value());

  auto again = open(store);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(settings_count(**again), 1);
  // Still the one write of the first start: the second only read.
  EXPECT_EQ(store->writes(), 1);
  EXPECT_EQ(*store->secret(), key);
  EXPECT_EQ(log.records().size(), 0u);
  // Opening the file with the stored text alone proves that this is the key that encrypts it.
  EXPECT_EQ(count_rows(dir_ / "browser.db", key, "SELECT count(*) FROM settings"), 1);
}

TEST_F(StorageOpen, HangingStoreFallsBackToAPrivateKeyFileAndWarnsOnce) {
  shell::LogCapture log;
  // The short wait keeps the test quick; this store does not answer until it is released.
  auto s = open(fake(Mode::Hanging), std::chrono::milliseconds(200));
  ASSERT_TRUE(s) << s.error();
  EXPECT_TRUE((*s)->key_from_file());
  EXPECT_TRUE(storage::KEY_FILE_FALLBACK);
  EXPECT_EQ(log.count(kKeychain), 1u);
  // The warning is the only record, so the fallback logs nothing else.
  EXPECT_EQ(log.records().size(), 1u);
  std::string key = slurp(dir_ / ".dbkey");
  EXPECT_TRUE(is_key_text(key)) << "no newline or blanks: [" << key << "]";
  // Read and write for the owner and nothing for others, mode 0600.
  EXPECT_EQ(fs::status(dir_ / ".dbkey").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // No temporary file may stay behind, as it could hold a copy of the key.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".dbkey.tmp"), std::string::npos) << entry.path();
  // Closes the store before the file is opened a second time with the raw key.
  s->reset();
  EXPECT_EQ(count_rows(dir_ / "browser.db", key, "SELECT count(*) FROM sqlite_master WHERE name='settings'"), 1);
}

TEST_F(StorageOpen, KeyFileIsTrimmedAndABlankOneIsReplaced) {
  std::string key = make_database_under_key_file();
  ASSERT_TRUE(is_key_text(key));
  // Both texts hold the same key with blanks around it, so each must open the existing database
  // and find its one row.
  for (std::string text : {key + "\n", "  " + key + " \t\r\n"}) {
    spit(dir_ / ".dbkey", text);
    shell::LogCapture log;
    auto s = open(fake(Mode::Empty));
    ASSERT_TRUE(s) << s.error();
    EXPECT_FALSE((*s)->moved_aside());
    EXPECT_EQ(settings_count(**s), 1);
    EXPECT_EQ(log.count(kUnreadable), 0u);
    EXPECT_EQ(slurp(dir_ / ".dbkey"), text);  // a readable key file is left as it is
  }
  // The next line wipes out the only copy of this database's key. Without removing the file, the
  // open would meet an unreadable database, which is another test's subject.
  fs::remove(dir_ / "browser.db");
  spit(dir_ / ".dbkey", " \n\t ");
  auto s = open(fake(Mode::Empty));
  ASSERT_TRUE(s) << s.error();
  std::string fresh = slurp(dir_ / ".dbkey");
  EXPECT_TRUE(is_key_text(fresh));
  // Blank text counts as no key at all, so a new one is made and written.
  EXPECT_NE(fresh, key);
}

TEST_F(StorageOpen, WrongKeyMovesTheOldDatabaseAsideWithoutLosingIt) {
  // The secret is given in advance, so the test knows the old key and can open the moved file with
  // it later.
  auto first = fake(Mode::Ok, std::string(64, 'a'));
  {
    auto s = open(first);
    ASSERT_TRUE(s) << s.error();
    put_setting(**s, "old", "row");
  }
  shell::LogCapture log;
  const std::string other(64, 'b');
  auto s = open(fake(Mode::Ok, other));
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(log.count(kUnreadable), 1u);
  const std::string moved = "browser.db.unreadable-1700000000123";
  EXPECT_EQ((*s)->moved_aside(), moved);
  EXPECT_EQ(log.count("moved unreadable database to " + moved), 1u);
  // The replacement starts empty, under the key that the credential store holds.
  EXPECT_EQ(settings_count(**s), 0);
  EXPECT_FALSE((*s)->key_from_file());
  // The old rows are still there under the old key, and the next check shows that the file was not
  // encrypted anew with the other one.
  EXPECT_EQ(count_rows(dir_ / moved, std::string(64, 'a'), "SELECT count(*) FROM settings"), 1);
  EXPECT_EQ(count_rows(dir_ / moved, other, "SELECT count(*) FROM settings"), std::nullopt);
  // Neither key may appear in any log text, including the records about the failure.
  for (const auto& r : log.records()) {
    EXPECT_EQ(r.text.find(other), std::string::npos);
    EXPECT_EQ(r.text.find(std::string(64, 'a')), std::string::npos);
  }
}

TEST_F(StorageOpen, KeyFileOpensWhenTheStoresKeyDoesNot) {
  std::string key = make_database_under_key_file();
  shell::LogCapture log;
  // This secret is well formed but belongs to no database here, so the open has to go on to the
  // key file before it calls the database unreadable.
  auto store = fake(Mode::Ok, std::string(64, 'c'));
  auto s = open(store);
  ASSERT_TRUE(s) << s.error();
  EXPECT_TRUE((*s)->key_from_file());
  EXPECT_FALSE((*s)->moved_aside());
  EXPECT_EQ(settings_count(**s), 1);
  EXPECT_EQ(log.count(kUnreadable), 0u);
  // The secret that did not fit is left as it is and not replaced by the key file's.
  EXPECT_EQ(store->writes(), 0);
}

TEST_F(StorageOpen, StoreWithoutSecretTakesOverTheKeyFilesKey) {
  std::string key = make_database_under_key_file();
  // The store works but holds nothing. Had the open put a newly made key there, the existing
  // database would no longer open with it.
  auto store = fake(Mode::Ok);
  auto s = open(store);
  ASSERT_TRUE(s) << s.error();
  // The key now counts as coming from the store, even though the file supplied it.
  EXPECT_FALSE((*s)->key_from_file());
  EXPECT_FALSE((*s)->moved_aside());
  EXPECT_EQ(settings_count(**s), 1);
  EXPECT_EQ(store->secret(), key);
  EXPECT_EQ(slurp(dir_ / ".dbkey"), key);  // never deleted
}

TEST_F(StorageOpen, StoresThatGiveNoKeyFallBackAndOnlyAMissingSecretIsWritten) {
  struct Case {
    Mode mode;
    // How often the open tries to save a key. A store that can't be read gets no write, as it may
    // already hold a secret that a write would replace.
    int writes;
  } cases[] = {{Mode::Empty, 0}, {Mode::ReadError, 0}, {Mode::WriteFails, 1}};
  for (const Case& c : cases) {
    // Every case must start without a database or key file, or it would reuse those of the case
    // before.
    fs::remove_all(root_);
    shell::LogCapture log;
    auto store = fake(c.mode);
    auto s = open(store);
    ASSERT_TRUE(s) << s.error();
    EXPECT_TRUE((*s)->key_from_file());
    EXPECT_EQ(log.count(kKeychain), 1u);
    EXPECT_EQ(store->writes(), c.writes) << static_cast<int>(c.mode);
    EXPECT_TRUE(is_key_text(slurp(dir_ / ".dbkey")));
  }
}

// A store call still waiting (a keyring prompt, which holds the desktop's
// keyboard and pointer) when the open stops waiting is withdrawn, and the
// store is left without a secret; the open goes on with the key file.
TEST_F(StorageOpen, ACallStillWaitingWhenTheOpenGivesUpIsWithdrawn) {
  // The first mode blocks while the secret is read, the second while a new one is saved, so only
  // the second counts a write.
  for (Mode mode : {Mode::Hanging, Mode::WriteHangs}) {
    fs::remove_all(root_);
    auto store = fake(mode);
    auto s = open(store, std::chrono::milliseconds(200));
    ASSERT_TRUE(s) << s.error();
    EXPECT_TRUE((*s)->key_from_file());
    // The withdrawal is asked as the wait ends; the blocked call sees it at once.
    for (int i = 0; i < 500 && store->withdrawn() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above allows up to 500 * 10 ms, five seconds, because the blocked call notices the
    // withdrawal on its own thread. Exactly one is expected, not one per retry.
    EXPECT_EQ(store->withdrawn(), 1) << static_cast<int>(mode);
    EXPECT_EQ(store->secret(), std::nullopt);
    EXPECT_EQ(store->writes(), mode == Mode::WriteHangs ? 1 : 0);
  }
  // An answer in time withdraws nothing.
  fs::remove_all(root_);
  auto store = fake(Mode::Ok);
  // The returned store is closed at once; only the fake's counters matter here.
  ASSERT_TRUE(open(store, std::chrono::seconds(5)));
  EXPECT_EQ(store->withdrawn(), 0);
  EXPECT_TRUE(store->secret());
}

TEST_F(StorageOpen, AnEmptyFileIsReadableAndTheSchemaAppliesTwice) {
  fs::create_directories(dir_);
  // SQLite takes a file of zero bytes as a new, empty database, so it must not be moved aside as
  // unreadable.
  spit(dir_ / "browser.db", "");
  shell::LogCapture log;
  auto s = open(fake(Mode::Ok));
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(log.count(kUnreadable), 0u);
  put_setting(**s, "kept", "yes");
  {
    // The scope gives the lock back before settings_count takes it.
    auto lock = (*s)->lock();
    // Applying the schema to a database that already has it must succeed and keep its rows.
    ASSERT_TRUE(storage::apply_schema(lock.db()));
  }
  EXPECT_EQ(settings_count(**s), 1);

  auto plain = storage::Storage::open_unkeyed((root_ / "plain.db").string());
  ASSERT_TRUE(plain) << plain.error();
  put_setting(**plain, "a", "b");
  // Closed first, so that the row counted below has to come from the file.
  plain->reset();
  auto plain_again = storage::Storage::open_unkeyed((root_ / "plain.db").string());
  ASSERT_TRUE(plain_again) << plain_again.error();
  EXPECT_EQ(settings_count(**plain_again), 1);
}

TEST_F(StorageOpen, AMissingDirectoryThatCannotBeMadeFailsTheOpen) {
  fs::create_directories(root_);
  // A plain file stands where the parent of the app directory belongs, so the directories can't be
  // created.
  spit(root_ / "data", "a file where a directory should be");
  auto s = open(fake(Mode::Ok));
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().find("cannot create"), std::string::npos) << s.error();
}

TEST(NewDbKey, IsFreshLowerCaseHex) {
  storage::KeyText a = storage::new_db_key(), b = storage::new_db_key();
  EXPECT_TRUE(is_key_text(a.view()));
  // Two calls must not give the same key; for random keys of this length a chance match is out of
  // the question in practice.
  EXPECT_FALSE(a == b);
}

}  // namespace
