#pragma once
// Stand-ins for the credential store, for tests and the ombrix-store tool.
#include <condition_variable>
#include <stop_token>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/credential_store.h"

namespace shell {

class FakeCredentialStore final : public CredentialStore {
 public:
  enum class Mode : unsigned char {
    Ok,          // reads and writes an in-memory secret
    Empty,       // the entry cannot be opened
    Hanging,     // reading blocks until release() or the call's stop, then fails
    WriteHangs,  // holds no secret; writing blocks until release() or the call's stop, then fails
    WriteFails,  // holds no secret and refuses writes
    ReadError,   // reading fails with an error other than not-found
  };

  explicit FakeCredentialStore(Mode mode, std::optional<std::string> secret = std::nullopt);

  base::Result<void> open_entry(std::string_view service, std::string_view user, std::stop_token stop) override;
  SecretLookup read_secret(std::string_view service, std::string_view user, std::stop_token stop) override;
  base::Result<void> write_secret(std::string_view service, std::string_view user, std::string_view secret,
                                  std::stop_token stop) override;

  std::optional<std::string> secret() const;
  int writes() const;
  // How many blocked calls ended because their stop was asked.
  int withdrawn() const;
  // Lets a blocked call return.
  void release();

 private:
  // Blocks until release() or `stop`; counts a stop.
  void block(std::unique_lock<std::mutex>& lock, const std::stop_token& stop);

  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable_any released_cv_;
  bool released_ = false;
  int withdrawn_ = 0;
  std::optional<std::string> secret_;
  int writes_ = 0;
};

// A store whose one secret lives in a file: a missing file holds no secret, a
// file reading "!error" fails every read, anything else is the secret.
class FileCredentialStore final : public CredentialStore {
 public:
  explicit FileCredentialStore(std::string path) : path_(std::move(path)) {}

  base::Result<void> open_entry(std::string_view service, std::string_view user, std::stop_token stop) override;
  SecretLookup read_secret(std::string_view service, std::string_view user, std::stop_token stop) override;
  base::Result<void> write_secret(std::string_view service, std::string_view user, std::string_view secret,
                                  std::stop_token stop) override;

 private:
  std::string path_;
};

// The store a tool's --credentials names: "secret" (the desktop's Secret
// Service), "none" (an empty keyring), "hang" (one that never answers) or
// "fake:FILE" (a keyring kept in FILE).
base::Result<std::shared_ptr<CredentialStore>> credential_store_for(const std::string& choice);

}  // namespace shell
