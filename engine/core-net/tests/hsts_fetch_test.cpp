// HSTS in the fetch pipeline against loopback nginx over TLS from the test
// CA: Strict-Transport-Security recorded from secure responses only, and a
// known host's http URLs upgraded before anything is sent (RFC 6797 §8.1, §8.3).
#include <gtest/gtest.h>

#include <fstream>

#include "loopback.h"
#include "net/fetch_pipeline.h"
#include "net/seams.h"

namespace hsts_fetch_test {

struct HstsNginx {
  loopback::TempDir dir;
  loopback::Peer peer;
  uint16_t tls_port = loopback::free_port();
  uint16_t plain_port = loopback::free_port();
  bool ready = false;

  HstsNginx() {
    const auto& pki = loopback::test_pki();
    std::filesystem::create_directories(dir.path() / "www");
    std::ofstream(dir.file("www/page")) << "a page\n";
    std::ofstream(dir.file("www/clear")) << "cleared\n";
    const std::string root = " root " + dir.file("www") + ";\n";
    const std::string sts = "    add_header Strict-Transport-Security \"max-age=3600\" always;\n";
    ready = loopback::start_nginx(
        peer, dir,
        "  server { listen 127.0.0.1:" + std::to_string(tls_port) + " ssl;" + root + sts +
            "    ssl_certificate " + pki.server_cert + "; ssl_certificate_key " + pki.server_key + ";\n" +
            "    location /clear { add_header Strict-Transport-Security \"max-age=0\" always; } }\n" +
            "  server { listen 127.0.0.1:" + std::to_string(plain_port) + ";" + root + sts + "  }\n",
        tls_port);
  }
};

class HstsFetch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    (void)loopback::test_pki();
    // Names no other test uses: the HSTS store lives for the process.
    net::seams::map_host("hsts.test", "127.0.0.1");
    net::seams::map_host("plain-hsts.test", "127.0.0.1");
  }

  base::Result<net::FetchResponse> load(const std::string& text) {
    net::CookieJar jar;
    net::HttpCache cache;
    return net::fetch_document(*url::parse(text), jar, cache);
  }
};

TEST_F(HstsFetch, RecordsFromSecureResponsesAndUpgradesKnownHosts) {
  HstsNginx server;
  ASSERT_TRUE(server.ready);
  const std::string tls_port = std::to_string(server.tls_port);
  const std::string http_url = "http://hsts.test:" + tls_port + "/page";

  // Unknown yet: plain HTTP reaches the TLS port, which refuses it.
  auto before = load(http_url);
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(before->status, 400);
  EXPECT_EQ(before->url.serialize(), http_url);

  auto secure = load("https://hsts.test:" + tls_port + "/page");
  ASSERT_TRUE(secure) << secure.error();
  EXPECT_EQ(secure->status, 200);
  EXPECT_EQ(secure->header("strict-transport-security"), "max-age=3600");

  // Known now: the same http URL goes out as https on its own port.
  auto upgraded = load(http_url);
  ASSERT_TRUE(upgraded) << upgraded.error();
  EXPECT_EQ(upgraded->status, 200);
  EXPECT_EQ(upgraded->url.serialize(), "https://hsts.test:" + tls_port + "/page");
  EXPECT_EQ(std::string(upgraded->body.begin(), upgraded->body.end()), "a page\n");

  // max-age=0 forgets the host.
  ASSERT_TRUE(load("https://hsts.test:" + tls_port + "/clear"));
  auto forgotten = load(http_url);
  ASSERT_TRUE(forgotten) << forgotten.error();
  EXPECT_EQ(forgotten->status, 400);
  EXPECT_EQ(forgotten->url.serialize(), http_url);
}

TEST_F(HstsFetch, IgnoresTheHeaderOverPlainHttpAndFromAddresses) {
  HstsNginx server;
  ASSERT_TRUE(server.ready);
  const std::string plain_url = "http://plain-hsts.test:" + std::to_string(server.plain_port) + "/page";
  for (int i = 0; i < 2; ++i) {
    auto plain = load(plain_url);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(plain->header("strict-transport-security"), "max-age=3600");
    EXPECT_EQ(plain->url.serialize(), plain_url);  // never upgraded
  }

  const std::string tls_port = std::to_string(server.tls_port);
  auto secure = load("https://127.0.0.1:" + tls_port + "/page");
  ASSERT_TRUE(secure) << secure.error();
  EXPECT_EQ(secure->status, 200);
  auto address = load("http://127.0.0.1:" + tls_port + "/page");
  ASSERT_TRUE(address) << address.error();
  EXPECT_EQ(address->status, 400);  // an IP host is never a known host
  EXPECT_EQ(address->url.serialize(), "http://127.0.0.1:" + tls_port + "/page");
}

}  // namespace hsts_fetch_test
