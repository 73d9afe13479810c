#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <stop_token>

#include "shell/credential_store.h"

namespace shell {

namespace {

// Generic schema; the schema name is not matched so entries written by other
// Secret Service clients with the same two attributes are found as well.
const SecretSchema* secret_entry_schema() {
  static const SecretSchema schema = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string take_gerror_text(GError* error) {
  std::string text = error && error->message ? error->message : "credential store error";
  g_clear_error(&error);
  return text;
}

// A GCancellable cancelled when the stop is asked: libsecret then dismisses the
// call's prompt (the Secret Service's Prompt.Dismiss), which also ends the
// prompter's hold on the keyboard and pointer.
class CallCancel {
 public:
  explicit CallCancel(std::stop_token stop) : on_stop_(std::move(stop), CancelNow{owned_.cancellable}) {}
  GCancellable* get() const { return owned_.cancellable; }

 private:
  struct Owned {
    GCancellable* cancellable = g_cancellable_new();
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { g_object_unref(cancellable); }
  };
  struct CancelNow {
    GCancellable* cancellable;
    void operator()() const { g_cancellable_cancel(cancellable); }  // safe from any thread
  };
  // Declared in this order so the callback goes (waiting for a cancel running
  // on another thread) before the cancellable does.
  Owned owned_;
  std::stop_callback<CancelNow> on_stop_;
};

class SecretServiceStore final : public CredentialStore {
 public:
  base::Result<void> open_entry(std::string_view, std::string_view, std::stop_token stop) override {
    CallCancel cancel(std::move(stop));
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancel.get(), &error);
    if (!service) return base::fail(take_gerror_text(error));
    g_object_unref(service);
    return {};
  }

  SecretLookup read_secret(std::string_view service, std::string_view user, std::stop_token stop) override {
    std::string s(service), u(user);
    CallCancel cancel(std::move(stop));
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(secret_entry_schema(), cancel.get(), &error, "service", s.c_str(),
                                                "username", u.c_str(), nullptr);
    SecretLookup out;
    if (error) {
      if (secret) secret_password_free(secret);
      out.status = SecretLookup::Status::Error;
      out.error = take_gerror_text(error);
    } else if (!secret) {
      out.status = SecretLookup::Status::NotFound;
    } else {
      out.status = SecretLookup::Status::Found;
      out.secret = secret;
      secret_password_free(secret);  // wipes the library's copy
    }
    return out;
  }

  base::Result<void> write_secret(std::string_view service, std::string_view user, std::string_view secret,
                                  std::stop_token stop) override {
    std::string s(service), u(user), label = s + " " + u, value(secret);
    CallCancel cancel(std::move(stop));
    GError* error = nullptr;
    // With no default keyring yet, the Secret Service prompts for a new one's password here.
    gboolean ok = secret_password_store_sync(secret_entry_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             value.c_str(), cancel.get(), &error, "service", s.c_str(), "username",
                                             u.c_str(), nullptr);
    OPENSSL_cleanse(value.data(), value.size());
    if (!ok) return base::fail(take_gerror_text(error));
    return {};
  }
};

}  // namespace

std::shared_ptr<CredentialStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace shell
