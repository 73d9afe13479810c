// The HTTP client against a loopback server the test starts.
#include <gtest/gtest.h>

#include "host/http_client.h"
#include "service_peer.h"

namespace {

using namespace std::chrono_literals;

// Every test gets a fixture and server of its own. Where the server cannot start, the tests are
// skipped instead of failing.
struct HttpClientTest : ::testing::Test {
  void SetUp() override {
    if (!peer.started()) GTEST_SKIP() << "no loopback server";
  }
  service_peer::Peer peer;
};

TEST_F(HttpClientTest, ReadsAnyStatusWithTheProfilesUserAgent) {
  host::HttpProfile profile;
  profile.user_agent = "OmbrixBrowser/0.1 (+https://example.test)";
  auto client = host::make_http_client(profile);
  auto ua = client->send({"GET", peer.url("/ua"), {}, {}});
  ASSERT_TRUE(ua) << ua.error().text;
  EXPECT_EQ(ua->status, 200);
  EXPECT_EQ(ua->body, profile.user_agent);
  // A 404 is still an answer: the result holds its status and body. The error side is for requests
  // that could not be completed.
  auto missing = client->send({"GET", peer.url("/files/none.xml"), {}, {}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_NE(missing->body.find("Not found"), std::string::npos);
}

TEST_F(HttpClientTest, FollowsTenRedirectsButNotEleven) {
  auto client = host::make_http_client({});
  auto ten = client->send({"GET", peer.url("/chain/10"), {}, {}});
  ASSERT_TRUE(ten) << ten.error().text;
  EXPECT_NE(ten->body.find("Chained"), std::string::npos);
  auto eleven = client->send({"GET", peer.url("/chain/11"), {}, {}});
  // The eleventh redirect makes the whole request fail; the last redirect response is not handed
  // back as a result.
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().stage, host::HttpStage::Send);
  EXPECT_NE(eleven.error().text.find("redirect"), std::string::npos) << eleven.error().text;
}

// Only http and https: neither a file: address nor a redirect to one is read.
TEST_F(HttpClientTest, RefusesOtherSchemesRedirectsIncluded) {
  auto client = host::make_http_client({});
  // The third address is http itself, so checking the scheme of the first request alone would let
  // it through.
  for (std::string url : {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"), peer.url("/to-file")}) {
    auto r = client->send({"GET", url, {}, {}});
    ASSERT_FALSE(r) << url << " answered " << r->body;
    EXPECT_EQ(r.error().stage, host::HttpStage::Send) << url;
    EXPECT_FALSE(r.error().text.empty());
  }
}

TEST_F(HttpClientTest, TimeOutCoversTheBody) {
  host::HttpProfile profile;
  // The limit must end a response whose head has arrived but whose body stalls. The 4 s bound
  // below leaves ample room over these 300 ms for a slow machine.
  profile.timeout = 300ms;
  auto client = host::make_http_client(profile);
  const auto start = std::chrono::steady_clock::now();
  auto r = client->send({"GET", peer.url("/stall"), {}, {}});
  ASSERT_FALSE(r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  // Leaving out the first letter matches both "Timeout" and "timeout".
  EXPECT_NE(r.error().text.find("imeout"), std::string::npos) << r.error().text;
  EXPECT_EQ(r.error().stage, host::HttpStage::Read);  // the head had come
}

TEST_F(HttpClientTest, RefusesBodiesOverTheLimit) {
  auto client = host::make_http_client({});
  for (const char* path : {"/big/20", "/big-length/20"}) {
    auto r = client->send({"GET", peer.url(path), {}, {}});
    ASSERT_FALSE(r) << path;
    // Both paths must end in the same text and stage, so callers need not tell the two cases
    // apart.
    EXPECT_EQ(r.error().text, "body too large") << path;
    EXPECT_EQ(r.error().stage, host::HttpStage::Send);
  }
  auto at_limit = client->send({"GET", peer.url("/big/16"), {}, {}});
  ASSERT_TRUE(at_limit) << at_limit.error().text;
  // The limit is inclusive: a body of exactly kHttpBodyLimit bytes is returned whole.
  EXPECT_EQ(at_limit->body.size(), host::kHttpBodyLimit);
}

TEST_F(HttpClientTest, RefusedConnectionAndBadAddress) {
  auto client = host::make_http_client({});
  // A port that was just found free has no listener, so the connection is refused and the failure
  // belongs to the Send stage.
  auto refused = client->send({"GET", "http://127.0.0.1:" + std::to_string(loopback::free_port()) + "/", {}, {}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().stage, host::HttpStage::Send);
  // Here only the failure itself is required; stage and text are left open.
  auto bad = client->send({"GET", "not an address", {}, {}});
  ASSERT_FALSE(bad);
}

}  // namespace
