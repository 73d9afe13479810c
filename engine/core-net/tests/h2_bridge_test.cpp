// The HTTP/1.1-to-HTTP/2 bridge: request bytes to HTTP/2 fields, responses back.
#include <gtest/gtest.h>

#include "net/h2_bridge.h"

namespace h2_bridge_test {

net::h2::Bytes bridge_bytes(std::string_view text) { return net::h2::Bytes(text.begin(), text.end()); }

TEST(H2Bridge, ReadsRequests) {
  // Host moves into the authority with its port, Connection is dropped, and the remaining name is
  // lowered and its value trimmed: "Accept:  text/html " becomes accept with "text/html".
  auto get = net::h2::bridge_request(
      bridge_bytes("GET /a HTTP/1.1\r\nHost: a.test:8443\r\nConnection: keep-alive\r\nAccept:  text/html \r\n\r\n"));
  ASSERT_TRUE(get);
  EXPECT_EQ(get->method, "GET");
  EXPECT_EQ(get->path, "/a");
  EXPECT_EQ(get->authority, "a.test:8443");
  EXPECT_EQ(get->headers, (net::HeaderList{{"accept", "text/html"}}));
  EXPECT_TRUE(get->body.empty());

  // Tolerated here are extra spaces in the request line, a line without a colon, which is skipped,
  // and a second Host, where the last one wins. Upgrade, Keep-Alive, Proxy-Connection and
  // Transfer-Encoding are dropped because HTTP/2 does not allow connection-specific fields. The
  // body is whatever follows the blank line, unchanged.
  auto post = net::h2::bridge_request(bridge_bytes(
      "POST  /p?q   HTTP/1.1\r\nContent-Length: 3\r\nno colon here\r\nX-Empty:\r\nUpgrade: h2c\r\n"
      "Keep-Alive: 5\r\nProxy-Connection: x\r\nTransfer-Encoding: chunked\r\nHost: one\r\nHOST: two\r\n\r\nabc"));
  ASSERT_TRUE(post);
  EXPECT_EQ(post->method, "POST");
  EXPECT_EQ(post->path, "/p?q");
  EXPECT_EQ(post->authority, "two");
  EXPECT_EQ(post->headers, (net::HeaderList{{"content-length", "3"}, {"x-empty", ""}}));
  EXPECT_EQ(post->body, bridge_bytes("abc"));

  // A missing Host is no error; the authority is left empty.
  auto no_host = net::h2::bridge_request(bridge_bytes("GET / HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(no_host);
  EXPECT_EQ(no_host->authority, "");
}

TEST(H2Bridge, RefusesMalformedRequests) {
  // The rows fail at successive stages: no blank line, nothing before it, no method, no path. The
  // byte 0xff in the last row cannot occur in UTF-8.
  const std::pair<std::string, const char*> cases[] = {
      {"", "h2 bridge: request has no header terminator"},
      {"GET / HTTP/1.1\r\n", "h2 bridge: request has no header terminator"},
      {"\r\n\r\n", "h2 bridge: empty request"},
      {"   \r\n\r\n", "h2 bridge: no method"},
      {"GET\r\nHost: a\r\n\r\n", "h2 bridge: no path"},
      {"GET /\xff HTTP/1.1\r\n\r\n", "h2 bridge: non-utf8 request head"},
  };
  for (const auto& [input, error] : cases) {
    auto bridged = net::h2::bridge_request(bridge_bytes(input));
    ASSERT_FALSE(bridged) << input;
    EXPECT_EQ(bridged.error(), error) << input;
  }
}

TEST(H2Bridge, RendersResponses) {
  // The length is always worked out from the body and written last, so the "99" in the fourth row
  // becomes 5. A status without a known phrase keeps the space after its code, as in "303 ".
  const std::pair<net::h2::H2Response, std::string> cases[] = {
      {{204, {{"content-length", "0"}, {"x", "1"}}, {}}, "HTTP/1.1 204 No Content\r\nx: 1\r\ncontent-length: 0\r\n\r\n"},
      {{303, {{"Location", "/b"}}, {}}, "HTTP/1.1 303 \r\nLocation: /b\r\ncontent-length: 0\r\n\r\n"},
      {{0, {}, bridge_bytes("x")}, "HTTP/1.1 0 \r\ncontent-length: 1\r\n\r\nx"},
      {{200, {{"Transfer-Encoding", "chunked"}, {"Content-Length", "99"}, {"a", "b"}}, bridge_bytes("hello")},
       "HTTP/1.1 200 OK\r\na: b\r\ncontent-length: 5\r\n\r\nhello"},
      {{503, {}, {}}, "HTTP/1.1 503 Service Unavailable\r\ncontent-length: 0\r\n\r\n"},
  };
  for (const auto& [response, wire] : cases) {
    const auto rendered = net::h2::bridge_response(response);
    EXPECT_EQ(std::string(rendered.begin(), rendered.end()), wire);
  }
}

}  // namespace h2_bridge_test
