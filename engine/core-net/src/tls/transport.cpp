// Plain and TLS transports.
#include "net/transport.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <string>

#include "base/ascii.h"
#include "tls/socket_bio.h"
#include "tls/tls_context.h"

namespace net {
namespace {

// Gives one byte-stream interface to two kinds of connection: one passes calls straight to the
// socket, the other runs them through OpenSSL, whose BIO works from `bio_`. `tls_transport` checks
// the server name, builds the connection, sets what the certificate must match and runs the
// handshake under a deadline. TLS failures are worded by `failure_text`, which looks at the BIO
// state, the verification result and the thread's error queue, so the queue has to be empty before
// a TLS call starts.
class PlainTransport final : public Transport {
 public:
  explicit PlainTransport(sys::Socket socket) : socket_(std::move(socket)) {}
  base::Result<void> write_all(std::span<const uint8_t> bytes) override { return sys::write_all(socket_, bytes); }
  base::Result<size_t> read(std::span<uint8_t> buffer) override { return sys::read(socket_, buffer); }
  base::Result<void> set_read_timeout(sys::Millis timeout) override {
    return sys::set_read_timeout(socket_, timeout);
  }
  base::Result<void> set_write_timeout(sys::Millis timeout) override {
    return sys::set_write_timeout(socket_, timeout);
  }
  void close() override { socket_.close(); }
  int poll_fd() const override { return socket_.fd(); }

 private:
  sys::Socket socket_;
};

class TlsTransport final : public Transport {
 public:
  // The BIO state gets a copy of the descriptor number, while `socket_` keeps ownership and closes
  // it.
  explicit TlsTransport(sys::Socket socket) : socket_(std::move(socket)) { bio_.fd = socket_.fd(); }
  ~TlsTransport() override { close(); }

  // Takes the connection made for this transport; its BIO reads `bio_`.
  void adopt(SSL* ssl) { ssl_ = ssl; }
  SocketBioState& bio_state() { return bio_; }
  SSL* ssl() const { return ssl_; }

  base::Result<void> write_all(std::span<const uint8_t> bytes) override {
    if (!ssl_) return base::fail("closed");
    // A write may take part of the span, so the rest is offered again. An empty span succeeds
    // without a TLS call.
    while (!bytes.empty()) {
      // The error queue belongs to the thread, not the connection: an entry left by another
      // connection would be reported as this one's failure.
      ERR_clear_error();
      size_t written = 0;
      if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written) != 1) return base::fail(failure_text(0));
      bytes = bytes.subspan(written);
    }
    return {};
  }

  base::Result<size_t> read(std::span<uint8_t> buffer) override {
    if (!ssl_) return base::fail("closed");
    ERR_clear_error();
    size_t got = 0;
    const int rc = SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got);
    if (rc == 1) return got;
    // Must directly follow the read on the same thread, because it also inspects the error queue.
    const int reason = SSL_get_error(ssl_, rc);
    // The peer's close alert is a normal end of stream, reported as 0 bytes. A connection that
    // ends without the alert becomes an error below.
    if (reason == SSL_ERROR_ZERO_RETURN) return size_t{0};
    return base::fail(failure_text(rc));
  }

  base::Result<void> set_read_timeout(sys::Millis timeout) override {
    return sys::set_read_timeout(socket_, timeout);
  }
  base::Result<void> set_write_timeout(sys::Millis timeout) override {
    return sys::set_write_timeout(socket_, timeout);
  }

  // May be called repeatedly, and the destructor does so. The null `ssl_` makes later reads and
  // writes fail with "closed". SSL_free also releases the BIO, which still points at `bio_`, so it
  // must run while this object is alive.
  void close() override {
    // Dropped without a close alert: the socket closes under it.
    if (ssl_) SSL_free(ssl_);
    ssl_ = nullptr;
    socket_.close();
  }

  bool is_tls() const override { return true; }
  int poll_fd() const override { return socket_.fd(); }
  // Decrypted bytes can wait inside OpenSSL while the descriptor shows nothing to read, so a
  // caller that only polls would miss them.
  bool buffered_input() const override { return ssl_ && SSL_pending(ssl_) > 0; }

  // The view points into the SSL object, so it is valid only while the connection exists. The data
  // has no terminating null.
  std::string_view alpn() const override {
    if (!ssl_) return {};
    const unsigned char* data = nullptr;
    unsigned length = 0;
    SSL_get0_alpn_selected(ssl_, &data, &length);
    return data ? std::string_view(reinterpret_cast<const char*>(data), length) : std::string_view();
  }

  // The text of the failure of the last TLS call (its return value `rc`).
  std::string failure_text(int rc) const {
    // Checked first so that callers get exactly `kTimedOut`: `WebSocket::read_message` compares
    // the error with it.
    if (bio_.timed_out) {
      ERR_clear_error();
      return std::string(sys::kTimedOut);
    }
    const long verified = SSL_get_verify_result(ssl_);
    // Comes before the queue, whose entry would give a less precise reason than the verification
    // result.
    if (verified != X509_V_OK) {
      ERR_clear_error();
      return std::string("certificate verify failed: ") + X509_verify_cert_error_string(verified);
    }
    if (ERR_peek_error() != 0) return tls_error_text("");
    if (bio_.last_errno != 0) return sys::error_text(bio_.last_errno);
    (void)rc;
    return "connection closed";
  }

 private:
  sys::Socket socket_;
  SocketBioState bio_;
  SSL* ssl_ = nullptr;
};

// A DNS name as a TLS server name: LDH labels (and "_"), none empty, at most 253 bytes.
bool is_dns_server_name(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  size_t label = 0;
  for (char c : name) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    if (!base::is_ascii_alnum(c) && c != '-' && c != '_') return false;
    if (++label > 63) return false;
  }
  // A name ending in a dot leaves `label` at 0 and is refused, as "a..b" is at its second dot.
  return label != 0;
}

}  // namespace

TransportPtr plain_transport(sys::Socket socket) { return std::make_unique<PlainTransport>(std::move(socket)); }

// A plain transport, or a TLS one already closed, gives an empty result.
TlsSessionInfo tls_session_info(const Transport& transport) {
  const auto* tls = dynamic_cast<const TlsTransport*>(&transport);
  if (!tls || !tls->ssl()) return {};
  const SSL_CIPHER* cipher = SSL_get_current_cipher(tls->ssl());
  const char* standard = cipher ? SSL_CIPHER_standard_name(cipher) : nullptr;
  return {tls->alpn(), SSL_get_version(tls->ssl()), standard ? standard : ""};
}

base::Result<TransportPtr> tls_transport(sys::Socket socket, const TlsConfig& config, std::string_view server_name,
                                         sys::Millis handshake_limit) {
  std::string name(server_name);
  // An IPv6 host may come in URL brackets: "[::1]" becomes "::1", which the address parser and the
  // certificate check need.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  const bool is_ip = sys::parse_address(name, 0).has_value();
  if (!is_ip && !is_dns_server_name(name)) return base::fail("bad server name: " + std::string(server_name));

  auto transport = std::make_unique<TlsTransport>(std::move(socket));
  ERR_clear_error();
  SSL* ssl = SSL_new(config.context());
  if (!ssl) return base::fail("tls: " + tls_error_text("cannot create a connection"));
  // Adopted before the next step that can fail, so that each later early return frees the SSL
  // through the transport's destructor.
  transport->adopt(ssl);
  BIO* bio = new_socket_bio(&transport->bio_state());
  if (!bio) return base::fail("tls: " + tls_error_text("cannot create a socket BIO"));
  // The connection takes over the BIO, used here for both directions. It points into the
  // heap-allocated transport, whose address stays the same when the unique_ptr is moved.
  SSL_set_bio(ssl, bio, bio);

  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (is_ip) {
    // An address is checked against the certificate's IP entries; no SNI (RFC 6066 §3).
    if (X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1) {
      return base::fail("bad server name: " + std::string(server_name));
    }
  } else {
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Two separate settings: the first sends the name to the server, the second makes verification
    // compare the certificate with it.
    if (SSL_set_tlsext_host_name(ssl, name.c_str()) != 1 || SSL_set1_host(ssl, name.c_str()) != 1) {
      return base::fail("tls: " + tls_error_text("cannot set the server name"));
    }
  }

  // One absolute point in time for the whole handshake, however many reads and writes it takes. It
  // is reset afterwards, so that it does not limit later traffic.
  transport->bio_state().deadline = std::chrono::steady_clock::now() + handshake_limit;
  const int rc = SSL_connect(ssl);
  if (rc != 1) return base::fail("tls handshake: " + transport->failure_text(rc));
  transport->bio_state().deadline.reset();
  return TransportPtr(std::move(transport));
}

}  // namespace net
