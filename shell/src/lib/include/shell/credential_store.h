#pragma once
// The operating system's credential store, seen as entries named by a service
// and a user name, each holding one secret text.
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"

namespace shell {

struct SecretLookup {
  enum class Status : unsigned char { Found, NotFound, Error };
  Status status = Status::NotFound;
  std::string secret;  // when Found
  std::string error;   // when Error; never holds the secret
};

// Each call may wait on the desktop (a prompt to unlock or create a keyring);
// once `stop` is asked it is withdrawn, with its prompt, and ends with an error.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Reaches the store for the entry; an error when it cannot be opened.
  virtual base::Result<void> open_entry(std::string_view service, std::string_view user, std::stop_token stop) = 0;
  virtual SecretLookup read_secret(std::string_view service, std::string_view user, std::stop_token stop) = 0;
  virtual base::Result<void> write_secret(std::string_view service, std::string_view user, std::string_view secret,
                                          std::stop_token stop) = 0;
};

// The desktop's Secret Service (libsecret). Entries carry the attributes
// "service" and "username", so `secret-tool lookup service S username U` finds them.
std::shared_ptr<CredentialStore> make_secret_service_store();

}  // namespace shell
