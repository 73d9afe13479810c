#include "storage/db_key_thread.h"

#include <openssl/crypto.h>

#include "key_file.h"
#include "shell/app_id.h"

namespace storage {

void KeyChannel::send(std::optional<KeyText> key) {
  {
    std::lock_guard lock(mutex_);
    if (sent_) return;
    sent_ = true;
    key_ = std::move(key);
  }
  sent_cv_.notify_all();
}

KeyChannel::Outcome KeyChannel::receive_for(std::chrono::milliseconds wait, std::optional<KeyText>& key) {
  std::unique_lock lock(mutex_);
  if (!sent_cv_.wait_for(lock, wait, [&] { return sent_; })) return Outcome::TimedOut;
  if (!key_) return Outcome::NoKey;
  key = std::move(key_);
  key_.reset();
  return Outcome::Key;
}

void db_key_thread(std::shared_ptr<shell::CredentialStore> store, std::shared_ptr<KeyChannel> tx,
                   std::string key_file_path, std::stop_token stop) {
  using Status = shell::SecretLookup::Status;
  if (!store->open_entry(shell::kAppId, kDbKeyUser, stop)) return tx->send(std::nullopt);
  shell::SecretLookup lookup = store->read_secret(shell::kAppId, kDbKeyUser, stop);
  if (lookup.status == Status::Found) {
    KeyText key(lookup.secret);
    OPENSSL_cleanse(lookup.secret.data(), lookup.secret.size());
    return tx->send(std::move(key));
  }
  // A failed read may hide a stored key: writing a new one would lose it.
  if (lookup.status == Status::Error) return tx->send(std::nullopt);
  // Nobody waits for the answer any more: no new key goes to the store.
  if (stop.stop_requested()) return tx->send(std::nullopt);
  std::optional<KeyText> key = read_key_file(key_file_path);
  if (!key) key = new_db_key();
  if (!store->write_secret(shell::kAppId, kDbKeyUser, key->view(), stop)) return tx->send(std::nullopt);
  tx->send(std::move(key));
}

}  // namespace storage
