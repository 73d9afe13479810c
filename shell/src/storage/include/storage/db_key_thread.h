#pragma once
// The credential lookup that runs beside the database open: one answer, a key
// text or none, through a one-shot channel.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "shell/credential_store.h"
#include "storage/key.h"

namespace storage {

// The credential-store user name of the database key.
inline constexpr std::string_view kDbKeyUser = "db-key";

class KeyChannel {
 public:
  enum class Outcome : unsigned char { Key, NoKey, TimedOut };

  // The first send counts; later ones are dropped.
  void send(std::optional<KeyText> key);
  // Waits at most `wait`; on Outcome::Key the key is moved into `key`.
  Outcome receive_for(std::chrono::milliseconds wait, std::optional<KeyText>& key);

 private:
  std::mutex mutex_;
  std::condition_variable sent_cv_;
  bool sent_ = false;
  std::optional<KeyText> key_;
};

// The body of the lookup thread. Opens the entry (application id, "db-key"):
// when it cannot, sends no key. A stored secret is sent as the key. When the
// store holds none it stores the key file's key at `key_file_path` when there
// is one (so a database made under the key file stays readable), else a new
// key, and sends it when the write succeeded. Any other read error sends no key
// and writes nothing. Once `stop` is asked (the open stopped waiting), the
// store's call still waiting is withdrawn, prompt and all, and nothing is
// written: a prompt nobody waits for would keep the desktop's keyboard and
// pointer for as long as the program runs.
void db_key_thread(std::shared_ptr<shell::CredentialStore> store, std::shared_ptr<KeyChannel> tx,
                   std::string key_file_path, std::stop_token stop);

}  // namespace storage
