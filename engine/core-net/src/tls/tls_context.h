#pragma once
// The TLS library's side of a configuration, shared by the configuration and
// the transport code.
#include <openssl/ssl.h>

#include <string>

#include "net/tls.h"

namespace net {

class TlsConfig {
 public:
  explicit TlsConfig(SSL_CTX* context) : context_(context) {}
  ~TlsConfig() { SSL_CTX_free(context_); }
  TlsConfig(const TlsConfig&) = delete;
  TlsConfig& operator=(const TlsConfig&) = delete;
  SSL_CTX* context() const { return context_; }

 private:
  SSL_CTX* context_;
};

// The text of the thread's most recent TLS library error (the queue is cleared),
// or `fallback` when there is none.
std::string tls_error_text(std::string_view fallback);

}  // namespace net
