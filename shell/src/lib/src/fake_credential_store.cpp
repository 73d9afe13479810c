/*
 * Supplies credential stores that need no Secret Service, and picks a store from a text choice.
 * One type keeps its secret in memory and lets its mode decide whether calls succeed, fail or
 * wait; the other keeps the secret as the whole content of one file. Both ignore the service and
 * user names, so each instance holds a single secret. In the memory type, reads, writes and
 * counters share one mutex, and a waiting call ends through release() or its stop token.
 */
#include "shell/fake_credential_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shell {

FakeCredentialStore::FakeCredentialStore(Mode mode, std::optional<std::string> secret)
    : mode_(mode), secret_(std::move(secret)) {}

base::Result<void> FakeCredentialStore::open_entry(std::string_view, std::string_view, std::stop_token) {
  // Mode::Empty is the one mode refused here; the others open normally and show their failure at
  // the later read or write.
  if (mode_ == Mode::Empty) return base::fail("credential store unavailable");
  return {};
}

// The caller must hold the lock; the wait gives it up, so release() and the counters stay usable
// meanwhile. A false result means the stop came while released_ was still unset, and that counts
// as withdrawn. released_ is not reset here, so calls after a release return at once.
void FakeCredentialStore::block(std::unique_lock<std::mutex>& lock, const std::stop_token& stop) {
  if (!released_cv_.wait(lock, stop, [&] { return released_; })) ++withdrawn_;
}

SecretLookup FakeCredentialStore::read_secret(std::string_view, std::string_view, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  switch (mode_) {
    case Mode::Hanging:
      block(lock, stop);
      return {SecretLookup::Status::Error, {}, "credential store released"};
    case Mode::ReadError: return {SecretLookup::Status::Error, {}, "credential store locked"};
    case Mode::Empty:
    case Mode::WriteHangs:
    case Mode::WriteFails: return {SecretLookup::Status::NotFound, {}, {}};
    case Mode::Ok: break;
  }
  if (!secret_) return {SecretLookup::Status::NotFound, {}, {}};
  return {SecretLookup::Status::Found, *secret_, {}};
}

base::Result<void> FakeCredentialStore::write_secret(std::string_view, std::string_view, std::string_view secret,
                                                     std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // Counted before the outcome is known, so refused and hanging attempts are included.
  ++writes_;
  if (mode_ == Mode::WriteHangs) block(lock, stop);
  // A hanging write also ends here once it wakes, because its mode is still not Ok; the stored
  // secret stays as it was.
  if (mode_ != Mode::Ok) return base::fail("credential store refused the write");
  secret_ = std::string(secret);
  return {};
}

std::optional<std::string> FakeCredentialStore::secret() const {
  std::lock_guard lock(mutex_);
  return secret_;
}

int FakeCredentialStore::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

int FakeCredentialStore::withdrawn() const {
  std::lock_guard lock(mutex_);
  return withdrawn_;
}

void FakeCredentialStore::release() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter cannot test the flag, miss the notification and then
    // sleep on.
    released_ = true;
  }
  released_cv_.notify_all();
}

base::Result<void> FileCredentialStore::open_entry(std::string_view, std::string_view, std::stop_token) { return {}; }

SecretLookup FileCredentialStore::read_secret(std::string_view, std::string_view, std::stop_token) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    // A file that does not exist means no secret has been stored yet; other open failures are
    // reported as errors.
    if (errno == ENOENT) return {SecretLookup::Status::NotFound, {}, {}};
    return {SecretLookup::Status::Error, {}, std::strerror(errno)};
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string secret = text.str();
  // The whole content must match, so the marker followed by a newline is returned as an ordinary
  // secret. An empty file gives Found with an empty secret.
  if (secret == "!error") return {SecretLookup::Status::Error, {}, "credential store error"};
  return {SecretLookup::Status::Found, std::move(secret), {}};
}

base::Result<void> FileCredentialStore::write_secret(std::string_view, std::string_view, std::string_view secret,
                                                     std::stop_token) {
  // O_NOFOLLOW makes the open fail when the path's last component is a symbolic link. The 0600
  // mode applies only when this call creates the file.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return base::fail(std::strerror(errno));
  bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
  // close() stands first in the expression so that it runs even after a short write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) return base::fail("credential file write failed");
  return {};
}

base::Result<std::shared_ptr<CredentialStore>> credential_store_for(const std::string& choice) {
  using Mode = FakeCredentialStore::Mode;
  if (choice == "secret") return make_secret_service_store();
  if (choice == "none") return std::shared_ptr<CredentialStore>(std::make_shared<FakeCredentialStore>(Mode::Empty));
  if (choice == "hang") return std::shared_ptr<CredentialStore>(std::make_shared<FakeCredentialStore>(Mode::Hanging));
  // The prefix is five characters long: "fake:/tmp/s" gives the path "/tmp/s", while a bare
  // "fake:" falls through to the error.
  if (choice.starts_with("fake:") && choice.size() > 5)
    return std::shared_ptr<CredentialStore>(std::make_shared<FileCredentialStore>(choice.substr(5)));
  return base::fail("unknown credentials " + choice);
}

}  // namespace shell
