// TLS configurations and transports against openssl s_server on loopback,
// with certificates made for the run.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "loopback.h"
#include "net/pool.h"
#include "net/seams.h"
#include "net/tls.h"
#include "net/transport.h"
#include "tls/root_anchors.h"

namespace {

using namespace std::chrono_literals;

struct Server {
  loopback::Peer peer;
  uint16_t port = 0;
};

// openssl s_server on a free port with a certificate pair and extra options.
bool start_s_server(Server& server, const std::string& cert, const std::string& key,
                    const std::vector<std::string>& options) {
  // Another process can take the free port before s_server binds it, so each attempt picks a new
  // one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    server.port = loopback::free_port();
    // With -www the server answers a GET with a status page, which the read test below relies on.
    // The caller's options go last.
    std::vector<std::string> argv = {OMBRIX_OPENSSL, "s_server", "-quiet", "-www", "-accept",
                                     "127.0.0.1:" + std::to_string(server.port), "-cert", cert, "-key", key};
    argv.insert(argv.end(), options.begin(), options.end());
    if (server.peer.start(argv, server.port)) return true;
  }
  return false;
}

// "pool" and "doh" are matched by name, and any other text, such as "ws", gives the WebSocket
// configuration. The resolver's configuration may be absent and is then turned into an error.
base::Result<net::TlsConfigRef> config_named(const std::string& name) {
  if (name == "pool") return net::pool::tls_config();
  if (name == "doh") {
    auto config = net::doh::tls_config();
    if (!config) return base::fail("no resolver configuration");
    return config;
  }
  return net::websocket_tls_config();
}

base::Result<net::TransportPtr> handshake(uint16_t port, const std::string& config_name, const std::string& name,
                                          std::chrono::milliseconds limit = 5000ms) {
  auto config = config_named(config_name);
  if (!config) return base::fail(config.error());
  auto socket = net::pool::connect_origin("127.0.0.1", port);
  if (!socket) return base::fail(socket.error());
  // The socket moves into the transport, and the local config keeps the configuration alive during
  // the call.
  return net::tls_transport(std::move(*socket), **config, name, limit);
}

class TlsTest : public ::testing::Test {
 protected:
  // The result is dropped: the call is here so that the certificates are asked for before the
  // first test starts.
  static void SetUpTestSuite() { (void)loopback::test_pki(); }
  const loopback::TestPki& pki = loopback::test_pki();
};

// Each row pairs server options with what must come out. The resolver row gets http/1.1 although
// the server lists h2 first, since that configuration does not offer h2. The WebSocket row gets no
// protocol although the server knows one. In the ChaCha row -serverpref makes the server's order
// win over the client's.
TEST_F(TlsTest, NegotiatesTheProfileWithEachServer) {
  struct Case {
    const char* label;
    // Picks the certificate pair. A TLS 1.2 suite names the key type it signs with, so the ECDSA
    // and RSA suites need different certificates.
    bool rsa;
    std::vector<std::string> options;
    const char* config;
    const char* name;
    const char* alpn;
    const char* version;
    const char* cipher;
  } cases[] = {
      {"h2", false, {"-alpn", "h2"}, "pool", "a.test", "h2", "TLSv1.3", "TLS_AES_256_GCM_SHA384"},
      {"http/1.1", false, {"-alpn", "http/1.1"}, "pool", "a.test", "http/1.1", "TLSv1.3", "TLS_AES_256_GCM_SHA384"},
      {"no ALPN", false, {}, "pool", "a.test", "", "TLSv1.3", "TLS_AES_256_GCM_SHA384"},
      {"resolver offers http/1.1", false, {"-alpn", "h2,http/1.1"}, "doh", "a.test", "http/1.1", "TLSv1.3",
       "TLS_AES_256_GCM_SHA384"},
      {"WebSocket offers none", false, {"-alpn", "http/1.1"}, "ws", "a.test", "", "TLSv1.3",
       "TLS_AES_256_GCM_SHA384"},
      {"IP address name", false, {}, "pool", "127.0.0.1", "", "TLSv1.3", "TLS_AES_256_GCM_SHA384"},
      {"TLS 1.2 ECDSA: first ECDSA suite", false, {"-tls1_2"}, "pool", "a.test", "", "TLSv1.2",
       "TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384"},
      {"TLS 1.2 RSA: first RSA suite", true, {"-tls1_2"}, "pool", "a.test", "", "TLSv1.2",
       "TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384"},
      {"TLS 1.2 server choosing ChaCha", true,
       {"-tls1_2", "-serverpref", "-cipher", "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES256-GCM-SHA384"}, "pool",
       "a.test", "", "TLSv1.2", "TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared inside the loop, so each row has its own server process and port.
    Server server;
    ASSERT_TRUE(start_s_server(server, c.rsa ? pki.rsa_cert : pki.server_cert, c.rsa ? pki.rsa_key : pki.server_key,
                               c.options));
    auto transport = handshake(server.port, c.config, c.name);
    ASSERT_TRUE(transport) << transport.error();
    const auto info = net::tls_session_info(**transport);
    EXPECT_EQ(info.alpn, c.alpn);
    // The transport's own answer must agree with the session's, since both are read from one
    // handshake.
    EXPECT_EQ((*transport)->alpn(), c.alpn);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.cipher, c.cipher);
  }
}

// The first three rows fail on the certificate and fix the whole message. The last three find no
// common version, group or suite, and there only the "tls handshake: " prefix is fixed.
TEST_F(TlsTest, RefusesServersOutsideTheProfileOrTrust) {
  struct Case {
    const char* label;
    std::string cert, key;
    std::vector<std::string> options;
    const char* name;
    const char* error;  // a regular expression for the whole text
  } cases[] = {
      {"root outside the anchors", pki.unknown_cert, pki.unknown_key, {}, "a.test",
       "tls handshake: certificate verify failed: unable to get local issuer certificate"},
      {"certificate for another name", pki.other_name_cert, pki.other_name_key, {}, "a.test",
       "tls handshake: certificate verify failed: hostname mismatch"},
      {"certificate without the address", pki.other_name_cert, pki.other_name_key, {}, "127.0.0.1",
       "tls handshake: certificate verify failed: IP address mismatch"},
      {"TLS 1.1 only", pki.rsa_cert, pki.rsa_key, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, "a.test",
       "tls handshake: .+"},
      {"finite-field groups only", pki.server_cert, pki.server_key, {"-groups", "ffdhe2048"}, "a.test",
       "tls handshake: .+"},
      {"TLS 1.2 without an ECDHE AEAD suite", pki.rsa_cert, pki.rsa_key, {"-tls1_2", "-cipher", "AES128-SHA256"},
       "a.test", "tls handshake: .+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Server server;
    ASSERT_TRUE(start_s_server(server, c.cert, c.key, c.options));
    auto transport = handshake(server.port, "pool", c.name);
    ASSERT_FALSE(transport);
    // regex_match covers the whole text, so a failed connect, whose message starts differently,
    // cannot pass for a refused handshake.
    EXPECT_TRUE(std::regex_match(transport.error(), std::regex(c.error))) << transport.error();
  }
}

TEST_F(TlsTest, RefusesNamesThatAreNeitherHostNorAddress) {
  // Covers spaces, dots at either end or doubled, a slash, and bytes outside ASCII.
  for (const char* name : {"", "a b", "a..test", ".a.test", "a.test.", "a/b", "x\xc3\xa9.test"}) {
    auto config = net::pool::tls_config();
    ASSERT_TRUE(config);
    // This socket is never connected. Getting the name error instead of a socket error shows that
    // the name is checked before any traffic. Each call takes the socket over, so every name needs
    // a new one.
    net::sys::Socket unused(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    auto transport = net::tls_transport(std::move(unused), **config, name, 1000ms);
    ASSERT_FALSE(transport);
    EXPECT_EQ(transport.error(), std::string("bad server name: ") + name);
  }
}

// A peer that accepts and reads the ClientHello but never answers.
struct SilentPeer {
  // Member order matters: port is initialised from listener, and the thread starts in the
  // constructor body, when received already exists.
  loopback::Listener listener;
  uint16_t port = listener.port();
  std::thread thread;
  // Filled by the thread without a lock, so it may be read only after the join.
  std::string received;
  SilentPeer() {
    thread = std::thread([this] {
      net::sys::Socket peer = listener.accept();
      (void)net::sys::set_read_timeout(peer, 3000ms);
      // The 3 s read limit set above ends the thread even if the client never closes.
      uint8_t buffer[4096];
      // Read until the client gives up and closes.
      while (auto got = net::sys::read(peer, buffer)) {
        if (*got == 0) break;
        // A ClientHello can arrive in several pieces, so they are joined before anyone searches
        // them.
        received.append(reinterpret_cast<char*>(buffer), *got);
      }
    });
  }
  ~SilentPeer() {
    // A test may have joined already, and joining twice throws. Destroying a thread that is still
    // joinable would end the process.
    if (thread.joinable()) thread.join();
  }
};

TEST_F(TlsTest, StalledHandshakeEndsAtTheTimeLimit) {
  SilentPeer peer;
  const auto start = std::chrono::steady_clock::now();
  {
    auto transport = handshake(peer.port, "pool", "a.test", 300ms);
    ASSERT_FALSE(transport);
    EXPECT_EQ(transport.error(), "tls handshake: timed out");
  }
  // The bound lies below the peer's own 3 s limit, so the handshake must have ended by its 300 ms
  // limit and not because the peer hung up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
  peer.thread.join();
  // The ClientHello named the host (SNI) and offered both protocols.
  EXPECT_NE(peer.received.find("a.test"), std::string::npos);
  // ALPN names travel with a length byte in front: 2 for "h2", 8 for "http/1.1", in order of
  // preference.
  EXPECT_NE(peer.received.find("\x02h2\x08http/1.1"), std::string::npos);
}

TEST_F(TlsTest, SendsNoServerNameForAnAddress) {
  SilentPeer peer;
  (void)handshake(peer.port, "pool", "127.0.0.1", 200ms);
  peer.thread.join();
  // Without this check the searches below would succeed on an empty buffer.
  ASSERT_FALSE(peer.received.empty());
  EXPECT_EQ(peer.received.find("127.0.0.1"), std::string::npos);
  // The server_name extension (type 0) would follow the ClientHello's fixed part; its
  // absence shows in the text above, and no hostname of ours appears either.
  EXPECT_EQ(peer.received.find("a.test"), std::string::npos);
}

TEST_F(TlsTest, TimedOutReadSaysSoAndTheConnectionGoesOn) {
  Server server;
  ASSERT_TRUE(start_s_server(server, pki.server_cert, pki.server_key, {}));
  // open_transport takes the host name for both connecting and certificate checking, so a.test is
  // mapped to loopback while the certificate is still checked against a.test.
  net::seams::map_host("a.test", "127.0.0.1");
  auto transport = net::pool::open_transport("a.test", server.port, true);
  ASSERT_TRUE(transport) << transport.error();
  EXPECT_TRUE((*transport)->is_tls());
  ASSERT_TRUE((*transport)->set_read_timeout(50ms));
  uint8_t buffer[4096];
  // The server sends no application data before a request, so the read has nothing to return.
  auto idle = (*transport)->read(buffer);
  ASSERT_FALSE(idle);
  EXPECT_EQ(idle.error(), net::sys::kTimedOut);

  // The same transport is used again with a longer limit: a timed-out read must leave the TLS
  // session usable.
  ASSERT_TRUE((*transport)->set_read_timeout(3000ms));
  // With HTTP/1.0 the server closes after its answer, which ends the read loop below.
  const std::string request = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_TRUE((*transport)->write_all({reinterpret_cast<const uint8_t*>(request.data()), request.size()}));
  // Written bytes may still be buffered, and the server would then wait for a request that never
  // comes.
  ASSERT_TRUE((*transport)->flush());
  std::string answer;
  while (auto got = (*transport)->read(buffer)) {
    if (*got == 0) break;
    answer.append(reinterpret_cast<char*>(buffer), *got);
  }
  EXPECT_EQ(answer.rfind("HTTP/1.0 200 ok", 0), 0u) << answer.substr(0, 80);
}

TEST(RootAnchors, AreTheWholeCaCertificatesBundle) {
  size_t bundle = 0;
  for (const auto& entry : std::filesystem::directory_iterator(OMBRIX_CA_CERTIFICATES_DIR)) {
    if (entry.path().extension() != ".crt") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // Counts certificates, not files, as one file may hold several. Stepping one past each match
    // keeps find from returning it again.
    for (size_t at = 0; (at = text.str().find("-----BEGIN CERTIFICATE-----", at)) != std::string::npos; ++at) {
      ++bundle;
    }
  }
  const auto anchors = net::root_anchors();
  // Guards against an empty or wrong directory, where comparing the two sizes would prove little.
  ASSERT_GT(bundle, 100u);
  EXPECT_EQ(anchors.size(), bundle);
  bool isrg = false;
  for (const auto& anchor : anchors) {
    // d2i_X509 moves the pointer it is given, so a separate cursor is used. Ending exactly at the
    // end of the data shows that nothing trails the certificate.
    const unsigned char* cursor = anchor.der.data();
    X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(anchor.der.size()));
    ASSERT_NE(cert, nullptr) << anchor.name;
    EXPECT_EQ(cursor, anchor.der.data() + anchor.der.size()) << anchor.name;
    // Every anchor is a CA certificate that can sign.
    EXPECT_EQ(X509_check_ca(cert) > 0, true) << anchor.name;
    char subject[256];
    X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
    // One match is enough: the flag stays true for the remaining anchors.
    isrg |= std::string_view(subject).find("CN=ISRG Root X1") != std::string_view::npos;
    X509_free(cert);
  }
  EXPECT_TRUE(isrg);
}

}  // namespace
