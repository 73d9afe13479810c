#pragma once
// The one connection to browser.db, owned by a lock, and its opening.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/credential_store.h"
#include "storage/db.h"

namespace storage {

// The warning target of the store's log records.
inline constexpr std::string_view kLogTarget = "browser_lib::storage";

struct OpenOptions {
  // The application-data directory; the path service's when absent.
  std::optional<std::string> data_dir;
  std::shared_ptr<shell::CredentialStore> credentials;
  // How long to wait for the credential store.
  std::chrono::milliseconds key_wait{4000};
  // Now in Unix epoch milliseconds; the system clock when empty.
  std::function<int64_t()> clock;
};

class Storage {
 public:
  // Finds or makes the key, opens browser.db with it, moves an unreadable
  // database aside (never deleting it), sets WAL mode and applies the schema.
  static base::Result<std::unique_ptr<Storage>> open(OpenOptions options);
  // A connection without a key (temporary databases of tests and tools), with
  // the same schema.
  static base::Result<std::unique_ptr<Storage>> open_unkeyed(const std::string& path,
                                                             std::function<int64_t()> clock = {});

  // Holds the lock for one body's whole run.
  class Lock {
   public:
    Db& db() { return storage_->db_; }
    int64_t now_ms() const { return storage_->now_ms(); }

   private:
    friend class Storage;
    explicit Lock(const Storage& s) : guard_(s.mutex_), storage_(&s) {}
    std::unique_lock<std::mutex> guard_;
    const Storage* storage_;
  };
  Lock lock() const { return Lock(*this); }

  int64_t now_ms() const;
  // Whether the key came from the key file.
  bool key_from_file() const { return key_from_file_; }
  // The file name an unreadable database was moved to, when that happened.
  const std::optional<std::string>& moved_aside() const { return moved_aside_; }
  const std::string& dir() const { return dir_; }

 private:
  Storage(Db db, std::string dir, std::function<int64_t()> clock)
      : db_(std::move(db)), dir_(std::move(dir)), clock_(std::move(clock)) {}

  // The connection is shared state behind the lock, so a const handle can take it.
  mutable std::mutex mutex_;
  mutable Db db_;
  std::string dir_;
  std::function<int64_t()> clock_;
  bool key_from_file_ = false;
  std::optional<std::string> moved_aside_;
};

}  // namespace storage
