#pragma once
// Stand-ins for the credential store, for tests and the ombrix-store tool.
#include <condition_variable>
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
    Hanging,     // reading blocks until release(), then fails
    WriteFails,  // holds no secret and refuses writes
    ReadError,   // reading fails with an error other than not-found
  };

  explicit FakeCredentialStore(Mode mode, std::optional<std::string> secret = std::nullopt);

  base::Result<void> open_entry(std::string_view service, std::string_view user) override;
  SecretLookup read_secret(std::string_view service, std::string_view user) override;
  base::Result<void> write_secret(std::string_view service, std::string_view user,
                                  std::string_view secret) override;

  std::optional<std::string> secret() const;
  int writes() const;
  // Lets a blocked read return.
  void release();

 private:
  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::optional<std::string> secret_;
  int writes_ = 0;
};

// A store whose one secret lives in a file: a missing file holds no secret, a
// file reading "!error" fails every read, anything else is the secret.
class FileCredentialStore final : public CredentialStore {
 public:
  explicit FileCredentialStore(std::string path) : path_(std::move(path)) {}

  base::Result<void> open_entry(std::string_view service, std::string_view user) override;
  SecretLookup read_secret(std::string_view service, std::string_view user) override;
  base::Result<void> write_secret(std::string_view service, std::string_view user,
                                  std::string_view secret) override;

 private:
  std::string path_;
};

// The store a tool's --credentials names: "secret" (the desktop's Secret
// Service), "none" (an empty keyring), "hang" (one that never answers) or
// "fake:FILE" (a keyring kept in FILE).
base::Result<std::shared_ptr<CredentialStore>> credential_store_for(const std::string& choice);

}  // namespace shell
