/*
 * Checks the parts of the DevTools server that need no socket: text goes in, and a parsed head, a
 * verdict or a response text comes out. A request is read by parse_request_head and judged by
 * cdp_answer_head, which either grants the websocket upgrade or gives a finished HTTP response.
 * The outbox and the pause watch are driven by hand here too; both keep state from call to call,
 * so the order of the calls in their tests is part of what is checked.
 */
#include "cdp_ws/cdp_http.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "cdp_ws/cdp_forward_event.h"
#include "cdp_ws/cdp_outbox.h"
#include "cdp_ws/cdp_server.h"

namespace {

using cdp_ws::HeadAnswer;
using cdp_ws::RequestHead;

constexpr std::string_view kVersion9222 =
    R"({"Browser":"Ombrix/0.1","Protocol-Version":"1.3","webSocketDebuggerUrl":"ws://127.0.0.1:9222/devtools/page/ombrix"})";
constexpr std::string_view kList9222 =
    R"([{"id":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","webSocketDebuggerUrl":"ws://127.0.0.1:9222/devtools/page/ombrix"}])";

// Paths are compared with regard to letter case. "/json/version" also answers for a longer path
// below it and "/json/list" for one with a query, but "/json/" with its trailing slash matches no
// route.
TEST(CdpHttp, DiscoveryRoutes) {
  struct Case {
    const char* path;
    std::string_view body;
  };
  const Case cases[] = {
      {"/json/version", kVersion9222}, {"/json/version/x", kVersion9222}, {"/json", kList9222},
      {"/json/list", kList9222},       {"/json/list?x=1", kList9222},     {"/json/", cdp_ws::kNotFoundBody},
      {"/JSON", cdp_ws::kNotFoundBody}, {"/", cdp_ws::kNotFoundBody},      {"/json/new", cdp_ws::kNotFoundBody},
      {"", cdp_ws::kNotFoundBody},
  };
  for (const Case& c : cases) EXPECT_EQ(cdp_ws::cdp_http_route(c.path, 9222), c.body) << c.path;
  EXPECT_EQ(cdp_ws::kNotFoundBody.size(), 21u);
  // An unknown path is still answered with status 200, so a client learns of the error from the
  // body alone. Content-Length has to equal the body's 21 bytes, or the client would cut the body
  // short or wait for more.
  EXPECT_EQ(cdp_ws::http_ok_response(cdp_ws::kNotFoundBody),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
            "{\"error\":\"not found\"}");
  // The descriptor lists what the tables answer and the events sent.
  auto protocol = base::parse_json(cdp_ws::cdp_http_route("/json/protocol", 9222));
  ASSERT_TRUE(protocol.has_value());
  // The flags gather with |= over the whole walk, so the descriptor may list its domains, commands
  // and events in whatever order: a later entry that does not match cannot clear an earlier hit.
  bool navigate = false, evaluate = false, paused = false;
  for (const base::JsonValue& d : protocol->find("domains")->array) {
    for (const base::JsonValue& c : d.find("commands")->array) {
      navigate |= d.find("domain")->string == "Page" && c.find("name")->string == "navigate";
      evaluate |= d.find("domain")->string == "Runtime" && c.find("name")->string == "evaluate";
    }
    for (const base::JsonValue& e : d.find("events")->array)
      paused |= d.find("domain")->string == "Debugger" && e.find("name")->string == "paused";
  }
  EXPECT_TRUE(navigate && evaluate && paused);
}

TEST(CdpHttp, HostAndOriginChecks) {
  struct Case {
    RequestHead head;
    std::string_view status;  // the response's first line, or "upgrade"
  };
  auto head = [](std::string target, std::optional<std::string> host, std::optional<std::string> origin, bool up) {
    return RequestHead{std::move(target), std::move(host), std::move(origin), up};
  };
  const std::vector<std::string> allowed{"https://tools.test"};
  const Case cases[] = {
      {head("/json/version", "127.0.0.1:9222", std::nullopt, false), "HTTP/1.1 200 OK"},
      {head("/json/version", "localhost:9222", std::nullopt, false), "HTTP/1.1 200 OK"},
      {head("/json/version", "LocalHost:9222", std::nullopt, false), "HTTP/1.1 200 OK"},
      {head("/json/version", "evil.test:9222", std::nullopt, false), "HTTP/1.1 403 Forbidden"},
      {head("/json/version", "127.0.0.1:9223", std::nullopt, false), "HTTP/1.1 403 Forbidden"},
      {head("/json/version", "127.0.0.1", std::nullopt, false), "HTTP/1.1 403 Forbidden"},
      {head("/json/version", std::nullopt, std::nullopt, false), "HTTP/1.1 403 Forbidden"},
      {head("/json/version", "127.0.0.1:9222", "https://evil.test", false), "HTTP/1.1 403 Forbidden"},
      {head("/json/version", "127.0.0.1:9222", "https://tools.test", false), "HTTP/1.1 200 OK"},
      {head("/devtools/page/ombrix", "127.0.0.1:9222", std::nullopt, true), "upgrade"},
      {head("/devtools/page/ombrix", "127.0.0.1:9222", "https://tools.test", true), "upgrade"},
      {head("/devtools/page/ombrix", "127.0.0.1:9222", "null", true), "HTTP/1.1 403 Forbidden"},
      {head("/devtools/page/ombrix", "rebound.test:9222", std::nullopt, true), "HTTP/1.1 403 Forbidden"},
      {head("/foo", "127.0.0.1:9222", std::nullopt, true), "HTTP/1.1 404 Not Found"},
  };
  for (const Case& c : cases) {
    HeadAnswer a = cdp_ws::cdp_answer_head(c.head, 9222, allowed);
    // An upgrade is told by its kind, so it is mapped to the table's own word; for a finished
    // response the text before the first CRLF is the status line.
    const std::string got =
        a.kind == HeadAnswer::Kind::Upgrade ? "upgrade" : a.response.substr(0, a.response.find("\r\n"));
    EXPECT_EQ(got, c.status) << c.head.target << " " << c.head.host.value_or("-") << " " << c.head.origin.value_or("-");
  }
  EXPECT_TRUE(cdp_ws::too_many_connections_response().starts_with("HTTP/1.1 503 Service Unavailable\r\n"));
  // The text splits at its commas into four pieces: one with spaces around it, one of a single
  // space, one clean and one empty. Trimming and dropping the blanks leaves two origins in their
  // given order.
  EXPECT_EQ(cdp_ws::allowed_origins_from(" https://a.test , ,http://b.test:8080,"),
            (std::vector<std::string>{"https://a.test", "http://b.test:8080"}));
  EXPECT_TRUE(cdp_ws::allowed_origins_from("").empty());
}

TEST(CdpHttp, RequestHeadsAsTheServerReadsThem) {
  // The Upgrade value is written in mixed case on purpose: header values of this kind must match
  // whatever their case.
  auto h = cdp_ws::parse_request_head(
      "GET /devtools/page/ombrix HTTP/1.1\r\nHost: 127.0.0.1:9222\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: https://x.test\r\n\r\n");
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->target, "/devtools/page/ombrix");
  EXPECT_EQ(h->host, "127.0.0.1:9222");
  EXPECT_EQ(h->origin, "https://x.test");
  EXPECT_TRUE(h->upgrade);
  // An upgrade header inside another header's value is no upgrade.
  auto plain = cdp_ws::parse_request_head("GET /json HTTP/1.1\r\nHost: localhost:1\r\nX-Note: upgrade: websocket\r\n\r\n");
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->upgrade);
  EXPECT_FALSE(plain->origin.has_value());
  // A head without its closing blank line is refused, even though its request line is complete.
  EXPECT_FALSE(cdp_ws::parse_request_head("GET /json HTTP/1.1\r\nHost: x").has_value());
  EXPECT_FALSE(cdp_ws::parse_request_head("hello\r\n\r\n").has_value());
  // This head is well formed, so its length of over 9000 bytes is the one reason left to refuse
  // it.
  const std::string big = "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n";
  EXPECT_FALSE(cdp_ws::parse_request_head(big).has_value());
}

TEST(CdpHttp, PortTexts) {
  struct Case {
    const char* text;
    std::optional<uint16_t> port;
  };
  // One leading plus and leading zeros are accepted, a second plus or a space on either side is
  // not. 70000 fits in 32 bits but is above 65535, and 99999999999 does not fit in 32 bits either;
  // both must give nothing instead of a wrapped port.
  const Case cases[] = {
      {"9222", 9222}, {"+9222", 9222}, {"0", 0},           {"65535", 65535},      {"009222", 9222},
      {"-1", {}},     {"70000", {}},   {" 9222", {}},      {"9222 ", {}},         {"", {}},
      {"+", {}},      {"12a", {}},     {"99999999999", {}}, {"++1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cdp_ws::parse_cdp_port(c.text), c.port) << c.text;
  EXPECT_EQ(cdp_ws::websocket_url(9222), "ws://127.0.0.1:9222/devtools/page/ombrix");
}

TEST(CdpOutbox, FirstInFirstOutUntilClosedOrOverTheCap) {
  cdp_ws::CdpOutbox box(10);
  int wakes = 0;
  box.set_wake([&] { ++wakes; });
  EXPECT_TRUE(box.send("abcd"));
  EXPECT_TRUE(box.send("efgh"));
  EXPECT_EQ(box.pop(), "abcd");
  EXPECT_TRUE(box.send("ijklmn"));
  EXPECT_FALSE(box.send("o"));  // 4 + 6 queued: one byte more is past the cap
  EXPECT_TRUE(box.overflowed());
  // Overflow is lasting: an empty message adds no bytes, yet it is refused too. What was queued
  // before can still be popped.
  EXPECT_FALSE(box.send(""));
  EXPECT_EQ(box.pop(), "efgh");
  EXPECT_EQ(box.pop(), "ijklmn");
  EXPECT_EQ(box.pop(), std::nullopt);
  // Three messages were accepted but four wakes counted, so a wake must not be read as "one more
  // message is queued".
  EXPECT_EQ(wakes, 4);

  // A closed box refuses messages as a full one does; overflowed() is what tells the two apart.
  cdp_ws::CdpOutbox other;
  other.close();
  EXPECT_FALSE(other.send("x"));
  EXPECT_FALSE(other.overflowed());
}

TEST(PauseWatch, EventsOnlyOnChanges) {
  using Probe = std::optional<std::pair<bool, std::string>>;
  // A probe is empty without a pause, (true, record) while parked and (false, record) when a
  // record remains but the thread runs.
  const Probe none, parked{{true, R"({"reason":"other"})"}}, recorded{{false, R"({"reason":"other"})"}},
      next{{true, R"({"reason":"step"})"}};
  struct Case {
    std::vector<Probe> probes;
    std::vector<std::optional<std::string>> events;
  };
  const std::string paused = R"({"method":"Debugger.paused","params":{"reason":"other"}})";
  const std::string resumed(cdp_ws::kResumedEvent);
  // An event needs a change of the parked state. In the first row the second probe turns it on and
  // gives paused, the third repeats it and gives nothing, the fourth turns it off and gives
  // resumed. A new record while still parked, as in the second row, is no change.
  const Case cases[] = {
      {{none, parked, parked, none, none}, {std::nullopt, paused, std::nullopt, resumed, std::nullopt}},
      {{parked, next, none}, {paused, std::nullopt, resumed}},
      {{recorded, recorded}, {std::nullopt, std::nullopt}},
      {{parked, recorded}, {paused, resumed}},
  };
  for (const Case& c : cases) {
    // The watch remembers the last state, so each row needs a fresh one; a row that ended parked
    // would otherwise swallow the next row's first pause.
    cdp_ws::PauseWatch watch;
    std::vector<std::optional<std::string>> got;
    for (const Probe& p : c.probes) got.push_back(watch.step(p));
    EXPECT_EQ(got, c.events);
  }
  EXPECT_EQ(resumed.size(), 41u);
}

}  // namespace
