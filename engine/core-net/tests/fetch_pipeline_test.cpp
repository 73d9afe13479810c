// The fetch pipeline against scripted loopback servers: request heads, the
// script request rules, redirects, cookies, the cache and the block-host list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "loopback.h"
#include "net/capsule.h"
#include "net/fetch_pipeline.h"
#include "net/netlog.h"
#include "net/shields.h"

namespace {

// Read once per process, on the first check: set before any test runs.
const bool kBlockHostsSet = (setenv("OMBRIX_BLOCK_HOSTS", " .Blocked.TEST , ,ads.test", 1), true);

using Reply = loopback::ScriptedServer::Reply;

// Builds one whole response and works out Content-Length from the body, so the client knows where
// the answer ends on a connection that stays open. `headers` is pasted in directly before that
// line, so every header passed must bring its own CRLF. For example, reply(200, "", "hi") gives
// "HTTP/1.1 200 X", then "Content-Length: 2", a blank line and "hi".
std::string reply(int status, std::string_view headers, std::string_view body = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The parse result is dereferenced without a check, so `rest` must make a valid URL; callers pass
// a path that begins with "/".
url::Url url_at(uint16_t port, std::string_view rest) {
  return *url::parse("http://127.0.0.1:" + std::to_string(port) + std::string(rest));
}

// Gives the value of the first header line with that exact name, letter case included. The key
// starts with CRLF, so a name matches only at the start of a line and never within the request
// line or a value. A header that is absent and one that is empty both come back as "".
std::string head_line(const std::string& request, std::string_view name) {
  const std::string key = "\r\n" + std::string(name) + ": ";
  const size_t at = request.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return request.substr(start, request.find("\r\n", start) - start);
}

TEST(FetchPipeline, SendsTheGetHeadWithHostPortAndNoFragment) {
  loopback::ScriptedServer server([](const std::string&, int, int) { return Reply{reply(200, "", "hi")}; });
  net::CookieJar jar;
  auto response = net::send_request(url_at(server.port(), "/a/b?q=1#frag"), jar, "\"e1\"", std::nullopt,
                                    net::kDocumentAccept, "https://site.test");
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  const std::string request = server.requests().at(0);
  // The head is compared as one string, so the order of the lines counts and an extra header fails
  // the test too. The port goes into Host because it is not the default for http, and the quoted
  // e1 passed above comes back as If-None-Match.
  const std::string expected =
      "GET /a/b?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\nUser-Agent: " +
      std::string(net::kUserAgent) + "\r\nAccept: " + std::string(net::kDocumentAccept) +
      "\r\nAccept-Language: en-US,en;q=0.9\r\nAccept-Encoding: gzip, deflate, br\r\nReferer: https://site.test/\r\n"
      "Sec-Fetch-Dest: image\r\nSec-Fetch-Mode: no-cors\r\nSec-Fetch-Site: cross-site\r\nIf-None-Match: \"e1\"\r\n"
      "Connection: keep-alive\r\n\r\n";
  EXPECT_EQ(request, expected);
}

TEST(FetchPipeline, FollowsRedirectsWithTheMethodAndBodyRules) {
  // 301, 302 and 303 turn a POST into a GET without its body, while 307 and 308 repeat the method
  // and body. HEAD survives a 301 but becomes GET after a 303. The lower-case "post" row shows
  // that the rule applies whatever the letter case: otherwise the method would have been carried
  // over unchanged.
  struct Case {
    const char* method;
    int status;
    const char* next_method;
    bool body_kept;
  } cases[] = {
      {"post", 302, "GET", false}, {"POST", 303, "GET", false}, {"POST", 301, "GET", false},
      {"POST", 307, "POST", true}, {"PUT", 308, "PUT", true},   {"HEAD", 301, "HEAD", false},
      {"HEAD", 303, "GET", false}, {"GET", 302, "GET", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    loopback::ScriptedServer server([&](const std::string& request, int, int) {
      // The spaces on both sides tie the match to the request target, so a URL in some other
      // header line cannot trigger the redirect again.
      if (request.find(" /start ") != std::string::npos) {
        return Reply{reply(c.status, "Location: /next\r\nSet-Cookie: hop=1\r\n")};
      }
      return Reply{reply(200, "")};
    });
    // Each row is given the same two-byte body, even GET and HEAD, so a body that is kept shows up
    // as "Content-Length: 2" on the second hop.
    net::FetchRequest request{c.method, {{"X-Test", "1"}}, net::Bytes{'a', 'b'}};
    net::CookieJar jar;
    auto response = net::script_fetch(url_at(server.port(), "/start"), request, jar);
    ASSERT_TRUE(response) << response.error();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].starts_with(std::string(c.next_method) + " /next HTTP/1.1\r\n")) << requests[1];
    // Rows that start as GET or HEAD skip the Content-Length check. For the others a dropped body
    // must leave no such line, which head_line() reports as "".
    const bool first_has_body = std::string_view(c.method) != "GET" && std::string_view(c.method) != "HEAD";
    if (first_has_body || c.body_kept) {
      EXPECT_EQ(head_line(requests[1], "Content-Length"), c.body_kept ? "2" : "") << requests[1];
    }
    EXPECT_EQ(head_line(requests[1], "X-Test"), "1");
    // The cookie was set by the redirect answer itself, so it has to be stored before the next
    // hop's head is built.
    EXPECT_EQ(head_line(requests[1], "Cookie"), "hop=1");
  }
}

TEST(FetchPipeline, TheCredentialsModeChoosesTheHopsThatUseTheJar) {
  // A redirect chain from the page's origin to another and back; each hop sets a cookie.
  uint16_t other_port = 0;
  // Each server's answer names the other's port, so one port has to be filled in late. The handler
  // captures other_port by reference and reads it when a request arrives, by which time the second
  // server exists and the variable has been assigned.
  loopback::ScriptedServer own([&](const std::string& request, int, int) {
    if (request.find(" /start ") != std::string::npos)
      return Reply{reply(302, "Location: http://127.0.0.1:" + std::to_string(other_port) + "/mid\r\nSet-Cookie: a=1\r\n")};
    return Reply{reply(200, "Set-Cookie: c=3\r\n")};
  });
  loopback::ScriptedServer other([&](const std::string&, int, int) {
    return Reply{reply(302, "Location: http://127.0.0.1:" + std::to_string(own.port()) + "/end\r\nSet-Cookie: b=2\r\n")};
  });
  other_port = other.port();
  using Mode = net::FetchRequest::Credentials;
  // The two servers differ only in port. That makes them different origins, yet cookies take no
  // account of the port, so with Include the cookie a=1 set by the first server is also sent to
  // the second.
  struct Case {
    Mode mode;
    std::vector<std::string> sent;  // the Cookie line of each hop
    std::string kept;               // the jar's names afterwards
  } cases[] = {
      {Mode::Include, {"seed=0", "seed=0; a=1", "seed=0; a=1; b=2"}, "seed,a,b,c"},
      // Once a hop has left the origin, the response stays tainted: no cookies even back home.
      {Mode::SameOrigin, {"seed=0", "", ""}, "seed,a"},
      {Mode::Omit, {"", "", ""}, "seed"},
  };
  // Counts the finished rounds, because both servers serve every case and their request logs keep
  // growing. A round adds two requests to `own` and one to `other`: in the second round, with seen
  // at 1, the entries to read are own 2 and 3 and other 1.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    net::SharedCookieJar jar;
    // Seeded before the fetch so that the very first hop already has a cookie to send or to hold
    // back.
    net::store_set_cookies(jar.jar, url_at(own.port(), "/"), {"seed=0"});
    net::FetchRequest request;
    request.credentials = c.mode;
    request.credentials_origin = url_at(own.port(), "/").origin();
    auto response = net::script_fetch(url_at(own.port(), "/start"), request, jar);
    ASSERT_TRUE(response) << response.error();
    const auto own_requests = own.requests();
    const auto other_requests = other.requests();
    ASSERT_EQ(own_requests.size(), 2 * (seen + 1));
    ASSERT_EQ(other_requests.size(), seen + 1);
    EXPECT_EQ(head_line(own_requests[2 * seen], "Cookie"), c.sent[0]);
    EXPECT_EQ(head_line(other_requests[seen], "Cookie"), c.sent[1]);
    EXPECT_EQ(head_line(own_requests[2 * seen + 1], "Cookie"), c.sent[2]);
    std::string names;
    // Names are joined in the jar's own order, so the check covers which cookies were stored and
    // also the order they are held in.
    for (const net::Cookie& cookie : jar.jar.cookies) names += (names.empty() ? "" : ",") + cookie.name;
    EXPECT_EQ(names, c.kept);
    ++seen;
  }
}

TEST(FetchPipeline, RefusesBadMethodsAndLeavesOutUnsafeHeaders) {
  loopback::ScriptedServer server([](const std::string&, int, int) { return Reply{reply(200, "")}; });
  net::CookieJar jar;
  // The list mixes forbidden methods in several letter cases with strings that are no valid token.
  // The one holding a CRLF would add lines of its own to the head if it were written out.
  for (const char* method : {"CONNECT", "trace", "Track", "GET /x HTTP/1.1\r\nX:", "A B", "G\x01"}) {
    auto refused = net::script_fetch(url_at(server.port(), "/"), {method, {}, std::nullopt}, jar);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::string("bad method ") + method);
  }
  // Checked before the accepted request below: it shows that the refusals came before any sending,
  // and it makes that later request entry 0 of the log.
  EXPECT_TRUE(server.requests().empty());

  // An empty method goes out as GET. The body is present but has no bytes, which is not the same
  // as std::nullopt: it still produces "Content-Length: 0" in the expected head.
  net::FetchRequest request{"", {}, net::Bytes{}};
  for (const char* name : {"Host", "content-length", "Transfer-Encoding", "TE", "Upgrade", "Expect", "Cookie",
                           "Keep-Alive", "Proxy-Authorization", "Sec-Fetch-Site", "Bad Name", "Trailer"}) {
    request.headers.emplace_back(name, "evil");
  }
  request.headers.emplace_back("X-Split", "a\r\nInjected: 1");
  // The length 3 is passed explicitly, since building the string from the literal alone would stop
  // at the NUL and leave a harmless "a".
  request.headers.emplace_back("X-Nul", std::string("a\0b", 3));
  // Left out because of its value: the header names a method that a script may not use.
  request.headers.emplace_back("X-HTTP-Method-Override", "TRACE");
  request.headers.emplace_back("X-Kept", "yes");
  request.headers.emplace_back("Accept", "text/plain");
  auto response = net::script_fetch(url_at(server.port(), "/"), request, jar);
  ASSERT_TRUE(response) << response.error();
  const std::string sent = server.requests().at(0);
  // Comparing the full head proves that every refused header is gone. Of the script's headers just
  // X-Kept and Accept remain, after the default lines, and the script's Accept is added next to
  // the default one instead of replacing it.
  const std::string expected = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                               "\r\nUser-Agent: " + std::string(net::kUserAgent) +
                               "\r\nAccept: */*\r\nAccept-Language: en-US,en;q=0.9\r\nAccept-Encoding: gzip, "
                               "deflate, br\r\nX-Kept: yes\r\nAccept: text/plain\r\nContent-Length: 0\r\n"
                               "Connection: keep-alive\r\n\r\n";
  EXPECT_EQ(sent, expected);
}

TEST(FetchPipeline, StopsRedirectLoopsInEveryEntryPoint) {
  loopback::ScriptedServer server([](const std::string&, int, int) { return Reply{reply(302, "Location: /again\r\n")}; });
  const url::Url start = url_at(server.port(), "/");
  net::CookieJar jar;
  net::HttpCache cache;
  auto cached = net::fetch_document(start, jar, cache);
  auto plain = net::fetch_following_redirects(start, jar);
  auto scripted = net::script_fetch(start, {}, jar);
  for (const auto* result : {&cached, &plain, &scripted}) {
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), "too many redirects");
  }
  // Six each means the first request plus five followed redirects; the sixth 302 is the one that
  // ends in the error.
  EXPECT_EQ(server.requests().size(), 18u);  // six each
}

TEST(FetchPipeline, AnswersFreshEntriesFromTheCacheAndRevalidatesStaleOnes) {
  loopback::ScriptedServer server([](const std::string& request, int, int) {
    if (request.find(" /fresh ") != std::string::npos) return Reply{reply(200, "Cache-Control: max-age=600\r\n", "f")};
    // A 304 goes only to a request that carries the validator from the first answer. Because that
    // answer has max-age=0, its entry is stale at once and the second fetch of /stale has to ask
    // again.
    if (request.find("If-None-Match: \"v1\"") != std::string::npos) return Reply{reply(304, "")};
    return Reply{reply(200, "ETag: \"v1\"\r\nCache-Control: max-age=0\r\n", "stale body")};
  });
  net::CookieJar jar;
  net::HttpCache cache;
  net::netlog::set_enabled(true);
  // The log is not tied to a jar or cache, so events left by earlier fetches are cleared before
  // two are counted.
  net::netlog::clear();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(net::fetch_document(url_at(server.port(), "/fresh"), jar, cache));
  EXPECT_EQ(server.requests().size(), 1u);
  const auto events = net::netlog::events();
  ASSERT_EQ(events.size(), 2u);
  // The fetch answered from the cache is logged as well, marked as cached, although the server saw
  // one request.
  EXPECT_TRUE(events[1].cached);
  net::netlog::set_enabled(false);

  ASSERT_TRUE(net::fetch_document(url_at(server.port(), "/stale"), jar, cache));
  auto revalidated = net::fetch_document(url_at(server.port(), "/stale"), jar, cache);
  ASSERT_TRUE(revalidated) << revalidated.error();
  // The server's second answer was an empty 304, but the caller gets the stored 200 and its body.
  EXPECT_EQ(revalidated->status, 200);
  EXPECT_EQ(std::string(revalidated->body.begin(), revalidated->body.end()), "stale body");
  // One request for /fresh and two for /stale.
  EXPECT_EQ(server.requests().size(), 3u);
}

// A fetch made while a capture is on records what the network answered, every
// hop of a redirect included; while a replay is on, the same fetch is answered
// from the map with the server gone, and a request it does not hold is refused.
TEST(FetchPipeline, CapturesIntoTheCapsuleStoreAndReplaysWithoutTheNetwork) {
  // Declared outside the inner block because they are needed after the server in it has been
  // destroyed. The URLs keep that server's port, which is part of the map's keys.
  url::Url start, target, missing;
  net::FetchResponse captured;
  net::capsule_record_start();
  {
    loopback::ScriptedServer server([](const std::string& request, int, int) {
      if (request.starts_with("GET /start ")) return Reply{reply(302, "Location: /page\r\nSet-Cookie: k=v\r\n")};
      return Reply{reply(200, "Content-Type: text/plain\r\n", "captured body")};
    });
    start = url_at(server.port(), "/start");
    target = url_at(server.port(), "/page");
    missing = url_at(server.port(), "/missing");
    net::CookieJar jar;
    net::HttpCache cache;
    auto response = net::fetch_document(start, jar, cache);
    ASSERT_TRUE(response) << response.error();
    captured = *response;
    EXPECT_EQ(server.requests().size(), 2u);
  }
  net::CapsuleMap map = net::capsule_record_take();
  ASSERT_EQ(map.size(), 2u);
  // The redirect is an entry of its own under its own URL, so a replay can walk through the same
  // hops.
  EXPECT_EQ(map.at("GET " + start.serialize()).status, 302);
  EXPECT_EQ(map.at("GET " + target.serialize()).body, captured.body);

  // The map is moved from here, so every check on its contents has to come before this call.
  net::capsule_replay_start(std::move(map));
  // A new jar and a new cache, so that the answer can come only from the replay and not from what
  // the first fetch stored.
  net::CookieJar jar;
  net::HttpCache cache;
  auto replayed = net::fetch_document(start, jar, cache);
  auto miss = net::fetch_document(missing, jar, cache);
  // Stopped before the assertions: a failing ASSERT leaves the test at once, and replay would then
  // stay on for the tests that follow.
  net::capsule_replay_stop();
  ASSERT_TRUE(replayed) << replayed.error();
  EXPECT_EQ(replayed->status, 200);
  EXPECT_EQ(replayed->url.serialize(), target.serialize());
  EXPECT_EQ(replayed->headers, captured.headers);
  EXPECT_EQ(std::string(replayed->body.begin(), replayed->body.end()), "captured body");
  ASSERT_FALSE(miss);
  EXPECT_EQ(miss.error(), "capsule miss: GET " + missing.serialize());
}

TEST(FetchPipeline, ReadsPastInterimAnswersAndEndsHeadAtItsHead) {
  loopback::ScriptedServer server([](const std::string& request, int, int) {
    // Promises 1000 bytes that never come, as an answer to HEAD may. A client that waited for them
    // would stall here or take the next response for this body.
    if (request.starts_with("HEAD")) return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"};
    // Both interim answers arrive together with the final one, so the client has to step over two
    // heads to reach the 200.
    return Reply{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n\r\n" +
                 reply(200, "", "done")};
  });
  net::CookieJar jar;
  auto got = net::fetch_following_redirects(url_at(server.port(), "/"), jar);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(std::string(got->body.begin(), got->body.end()), "done");
  auto head = net::script_fetch(url_at(server.port(), "/"), {"HEAD", {}, std::nullopt}, jar);
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head->status, 200);
  // The same kept connection carries another request after the HEAD.
  ASSERT_TRUE(net::fetch_following_redirects(url_at(server.port(), "/"), jar));
  // One accepted connection for three requests shows that nothing was left unread or awaited after
  // the HEAD.
  EXPECT_EQ(server.accepts(), 1);
}

TEST(FetchPipeline, BlocksListedHostsBeforeAnythingIsSent) {
  ASSERT_TRUE(kBlockHostsSet);
  // The variable holds " .Blocked.TEST , ,ads.test". Blanks and the leading dot are removed,
  // letters are lowered and the empty item between the commas is dropped, which leaves two names.
  EXPECT_EQ(net::block_hosts(), (std::vector<std::string>{"blocked.test", "ads.test"}));
  net::CookieJar jar;
  // A listed name covers itself and its subdomains, in any letter case, on another port and for
  // https as well as http.
  for (const char* text : {"http://blocked.test/", "http://cdn.BLOCKED.test:8080/x", "https://ads.test/"}) {
    auto blocked = net::fetch_following_redirects(*url::parse(text), jar);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "blocked by filter rule $OMBRIX_BLOCK_HOSTS");
  }
  // Near misses: the first only ends in the same letters, without a dot before them, and the
  // second has the listed name at its front. They are put to shields_check() directly, so no
  // lookup or connection is attempted.
  for (const char* text : {"http://notblocked.test/", "http://blocked.test.evil/"}) {
    EXPECT_FALSE(net::shields_check(*url::parse(text), net::RequestType::Other)) << text;
  }
  auto scheme = net::fetch(*url::parse("ftp://127.0.0.1/"));
  ASSERT_FALSE(scheme);
  EXPECT_EQ(scheme.error(), "unsupported scheme ftp");
}

}  // namespace
