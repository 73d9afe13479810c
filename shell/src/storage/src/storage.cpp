/*
 * Opens the browser database with a key that can read it, or sets the unreadable file aside and
 * starts a new one. Storage::open makes the data directory, opens the file, and lets choose_key
 * try the credential store, then the key file, then a fresh key. The outcome travels in ChosenKey:
 * when nothing opened the file, the old one is moved away and the chosen key is applied to a new
 * one. Journal mode and schema are set only after a key is in place, because they already read and
 * write the file.
 */
#include "storage/storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stop_token>
#include <thread>

#include "base/invariant.h"
#include "key_file.h"
#include "shell/clock.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "storage/db_key_thread.h"
#include "storage/key.h"
#include "storage/move_aside.h"
#include "storage/schema.h"

namespace storage {

namespace {

// mkdir -p, each missing directory made 0700 (the key file lives here).
base::Result<void> create_private_dirs(const std::string& dir) {
  if (dir.empty()) return base::fail("empty application data directory");
  // Starts at 1 so that a leading slash is not taken for an empty part. For "/a/b" the cuts fall
  // at 2 and 4, making "/a" and then "/a/b".
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return base::fail("cannot create " + part + ": " + std::strerror(errno));
  }
  struct stat st;
  // mkdir also reports EEXIST when the name belongs to a plain file, so the last part is checked
  // to be a directory.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return base::fail("cannot create " + dir + ": not a directory");
  return {};
}

// Asks the credential store on its own thread and waits at most `wait`; a
// request still waiting then (on a keyring prompt) is withdrawn.
std::optional<KeyText> ask_credential_store(const OpenOptions& options, const std::string& key_file_path) {
  auto channel = std::make_shared<KeyChannel>();
  std::stop_source stop;
  try {
    // The thread is detached and may outlive this call. It gets its own copies of the arguments,
    // and the shared channel stays alive until both sides let go.
    std::thread(db_key_thread, options.credentials, channel, key_file_path, stop.get_token()).detach();
  } catch (const std::system_error&) {
    base::check(false, "cannot start the credential lookup thread");
  }
  std::optional<KeyText> key;
  if (channel->receive_for(options.key_wait, key) == KeyChannel::Outcome::TimedOut) stop.request_stop();
  return key;
}

// Applying a key does not show whether it is the right one. Reading the schema table makes SQLite
// read the file, which fails under a wrong key.
constexpr const char* kReadabilityTest = "SELECT count(*) FROM sqlite_master;";

// Opens the file again when a key was tried on this connection already: a
// connection takes one key.
class KeyTrial {
 public:
  KeyTrial(Db& db, const std::string& path) : db_(db), path_(path) {}

  // Whether the key opens the database; an error when the key cannot be applied.
  base::Result<bool> opens(const KeyText& key) {
    // The first trial uses the connection the caller opened. Later ones replace it through the
    // reference, so the caller's Db ends up being the one last tried.
    if (used_) {
      db_.close();
      auto fresh = Db::open(path_);
      if (!fresh) return std::unexpected(fresh.error());
      db_ = std::move(*fresh);
    }
    used_ = true;
    if (auto r = db_.apply_key(key.view()); !r) return std::unexpected(r.error());
    auto stmt = db_.prepare(kReadabilityTest);
    // A failing prepare or step counts as "this key does not open it", so the caller moves on to
    // the next key instead of giving up.
    if (!stmt) return false;
    return stmt->step().has_value();
  }

 private:
  Db& db_;
  // Held by reference, so the path must outlive the trial.
  const std::string& path_;
  bool used_ = false;
};

// The key to use from here on, even when opened is false.
struct ChosenKey {
  KeyText key;
  bool from_file = false;
  bool opened = false;  // false: nothing opened the database, recreate with this key
};

// Returns an error only when reopening the file or applying a key fails; a key that does not fit
// just leads to the next candidate. If both candidates fail, the store's key wins over the file's
// for the new database.
base::Result<ChosenKey> choose_key(const OpenOptions& options, Db& db, const std::string& db_path,
                                   const std::string& dir, const std::string& key_file_path) {
  KeyTrial trial(db, db_path);
  std::optional<KeyText> store_key = ask_credential_store(options, key_file_path);
  if (store_key) {
    auto ok = trial.opens(*store_key);
    if (!ok) return std::unexpected(ok.error());
    if (*ok) return ChosenKey{std::move(*store_key), false, true};
  } else {
    shell::log_warn(kLogTarget, "keychain unavailable or blocked; using key file fallback");
  }
  // The key file is read only when the store gave no key or its key failed.
  std::optional<KeyText> file_key = read_key_file(key_file_path);
  // A file key equal to the store key that just failed is not tried again.
  if (file_key && !(store_key && *file_key == *store_key)) {
    auto ok = trial.opens(*file_key);
    if (!ok) return std::unexpected(ok.error());
    if (*ok) return ChosenKey{std::move(*file_key), true, true};
  }
  if (store_key) return ChosenKey{std::move(*store_key), false, false};
  if (file_key) return ChosenKey{std::move(*file_key), true, false};
  // Reached only when neither source gave a key. The key is written out before it is tried, so
  // that a later run can find it.
  KeyText fresh = new_db_key();
  if (auto written = write_key_file(dir, key_file_path, fresh); !written)
    shell::log_warn(kLogTarget, written.error());  // this run still works with the key
  auto ok = trial.opens(fresh);
  if (!ok) return std::unexpected(ok.error());
  // A fresh key does not open a database encrypted with an earlier key; opened is then false and
  // the caller recreates the file.
  return ChosenKey{std::move(fresh), true, *ok};
}

base::Result<void> prepare_open_database(Db& db) {
  {
    // The inner block destroys the statement before the schema is applied.
    auto wal = db.prepare("PRAGMA journal_mode=WAL;");
    if (!wal) return std::unexpected(wal.error());
    if (auto r = wal->run(); !r) return r;
  }
  return apply_schema(db);
}

}  // namespace

int64_t Storage::now_ms() const { return clock_ ? clock_() : shell::now_ms(); }

base::Result<std::unique_ptr<Storage>> Storage::open(OpenOptions options) {
  base::check(options.credentials != nullptr, "Storage::open needs a credential store");
  std::string dir;
  if (options.data_dir) {
    dir = *options.data_dir;
  } else {
    auto found = shell::app_data_dir();
    if (!found) return std::unexpected(found.error());
    dir = std::move(*found);
  }
  if (auto made = create_private_dirs(dir); !made) return std::unexpected(made.error());
  const std::string db_path = dir + "/browser.db";
  const std::string key_file_path = dir + "/.dbkey";

  auto db = Db::open(db_path);
  if (!db) return std::unexpected(db.error());
  auto chosen = choose_key(options, *db, db_path, dir, key_file_path);
  if (!chosen) return std::unexpected(chosen.error());
  DB_KEY.set_once(chosen->key);
  if (chosen->from_file) KEY_FILE_FALLBACK = true;

  // Built with an empty Db first, because the move below needs the clock through now_ms(). The
  // real connection is moved in at the end, once the schema is ready.
  std::unique_ptr<Storage> storage(new Storage(Db(), dir, std::move(options.clock)));
  storage->key_from_file_ = chosen->from_file;
  if (!chosen->opened) {
    shell::log_warn(kLogTarget, "browser.db unreadable with current key; recreating");
    // The connection is closed before its file and the "-wal" and "-shm" companions are moved, so
    // nothing still has them open.
    db->close();
    auto moved = move_unreadable_aside(dir, "browser.db", {"-wal", "-shm"}, storage->now_ms());
    if (!moved) return std::unexpected(moved.error());
    shell::log_warn(kLogTarget, "moved unreadable database to " + *moved);
    storage->moved_aside_ = std::move(*moved);
    auto fresh = Db::open(db_path);
    if (!fresh) return std::unexpected(fresh.error());
    *db = std::move(*fresh);
    if (auto keyed = db->apply_key(chosen->key.view()); !keyed) return std::unexpected(keyed.error());
  }
  if (auto ready = prepare_open_database(*db); !ready) return std::unexpected(ready.error());
  storage->db_ = std::move(*db);
  return storage;
}

// Opens a database without any key and without creating directories. The directory is taken from
// the path: "/tmp/t/a.db" gives "/tmp/t", and ":memory:", having no slash, gives ".".
base::Result<std::unique_ptr<Storage>> Storage::open_unkeyed(const std::string& path,
                                                             std::function<int64_t()> clock) {
  auto db = Db::open(path);
  if (!db) return std::unexpected(db.error());
  if (auto ready = prepare_open_database(*db); !ready) return std::unexpected(ready.error());
  std::string dir = path.find('/') == std::string::npos ? std::string(".") : path.substr(0, path.rfind('/'));
  std::unique_ptr<Storage> storage(new Storage(std::move(*db), std::move(dir), std::move(clock)));
  return storage;
}

}  // namespace storage
