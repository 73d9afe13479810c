// The TLS client configurations and their trust store.
#include <openssl/err.h>
#include <openssl/x509.h>

#include <mutex>
#include <optional>
#include <vector>

#include "net/seams.h"
#include "tls/root_anchors.h"
#include "tls/tls_context.h"

namespace net {
namespace {

// TLS 1.3 suites, then the TLS 1.2 ECDHE AEAD suites, in the order offered.
constexpr const char* kTls13Suites = "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305";
constexpr const char* kGroups = "X25519:P-256:P-384";

struct TrustStore {
  X509_STORE* store = nullptr;
  size_t count = 0;
};

bool add_der_root(X509_STORE* store, std::span<const unsigned char> der) {
  const unsigned char* cursor = der.data();
  X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
  if (!cert) return false;
  const bool added = X509_STORE_add_cert(store, cert) == 1;
  X509_free(cert);
  return added;
}

// The one store every configuration verifies against: the built-in anchors and
// the roots a test added, and nothing of the operating system's (no default
// paths are ever loaded). Built once, then only read.
const TrustStore& trust_store() {
  static const TrustStore built = [] {
    TrustStore result;
    result.store = X509_STORE_new();
    if (!result.store) return result;
    for (const RootAnchor& anchor : root_anchors()) result.count += add_der_root(result.store, anchor.der);
    for (const auto& der : seams::extra_trust_roots()) result.count += add_der_root(result.store, der);
    ERR_clear_error();  // a duplicate certificate is not a failure of the build
    return result;
  }();
  return built;
}

std::vector<unsigned char> alpn_wire(std::span<const std::string_view> protocols) {
  std::vector<unsigned char> wire;
  for (std::string_view protocol : protocols) {
    wire.push_back(static_cast<unsigned char>(protocol.size()));
    wire.insert(wire.end(), protocol.begin(), protocol.end());
  }
  return wire;
}

}  // namespace

std::string tls_error_text(std::string_view fallback) {
  const unsigned long code = ERR_get_error();
  std::string text;
  if (code != 0) {
    const char* reason = ERR_reason_error_string(code);
    if (reason) {
      text = reason;
    } else {
      char buffer[256];
      ERR_error_string_n(code, buffer, sizeof buffer);
      text = buffer;
    }
  } else {
    text = fallback;
  }
  ERR_clear_error();
  return text;
}

size_t trust_anchor_count() { return trust_store().count; }

base::Result<TlsConfigRef> build_tls_config(std::span<const std::string_view> alpn) {
  ERR_clear_error();
  const TrustStore& trust = trust_store();
  if (!trust.store) return base::fail(tls_error_text("no trust store"));
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) return base::fail(tls_error_text("no context"));
  auto config = std::make_shared<const TlsConfig>(context);
  if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION) != 1 ||
      SSL_CTX_set_ciphersuites(context, kTls13Suites) != 1 ||
      SSL_CTX_set_cipher_list(context, kTls12Suites) != 1 || SSL_CTX_set1_groups_list(context, kGroups) != 1) {
    return base::fail(tls_error_text("bad profile"));
  }
  // Verification is never optional: the chain must end at one of our anchors.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set1_cert_store(context, trust.store);
  if (!alpn.empty()) {
    const auto wire = alpn_wire(alpn);
    // Unlike the rest of the library, 0 means success here.
    if (SSL_CTX_set_alpn_protos(context, wire.data(), static_cast<unsigned>(wire.size())) != 0) {
      return base::fail(tls_error_text("bad ALPN list"));
    }
  }
  return config;
}

namespace pool {

base::Result<TlsConfigRef> tls_config() {
  static const base::Result<TlsConfigRef> built = []() -> base::Result<TlsConfigRef> {
    constexpr std::string_view protocols[] = {"h2", "http/1.1"};
    auto config = build_tls_config(protocols);
    if (!config) return base::fail("tls provider: " + config.error());
    return config;
  }();
  return built;
}

}  // namespace pool

namespace doh {

TlsConfigRef tls_config() {
  static const TlsConfigRef built = [] {
    constexpr std::string_view protocols[] = {"http/1.1"};
    auto config = build_tls_config(protocols);
    return config ? *config : TlsConfigRef();
  }();
  return built;
}

}  // namespace doh

base::Result<TlsConfigRef> websocket_tls_config() { return build_tls_config({}); }

}  // namespace net
