// The connection pool: reading one response from a connection, and sending
// requests through kept connections to scripted loopback servers.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "loopback.h"
#include "net/pool.h"
#include "net/seams.h"

namespace pool_test {

using net::pool::RawResponse;

net::Bytes bytes_of(std::string_view text) { return net::Bytes(text.begin(), text.end()); }
std::string text_of(const net::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ReadRawResponse, FramesEachBodyAndJudgesReuse) {
  struct Case {
    const char* label;
    std::string wire;
    // 0 stands for a read that must fail with "response too large". The 40 in the table is a head
    // of 38 bytes plus the 2 body bytes announced, so the rest of "hello" is left out.
    size_t expected_bytes;  // npos: the whole wire
    // Reuse needs an end that the framing itself marks, with nothing after it. A short body, a
    // body that runs to the close, a "close" token in any case or place in the list, HTTP/1.0 and
    // a 101 all rule it out.
    bool keep_alive;
    // The request was a HEAD, so a Content-Length describes a body that does not follow; waiting
    // for it would block a kept connection.
    bool head = false;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", std::string::npos, true},
      {"length, extra bytes after the body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", 40, false},
      {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", std::string::npos, false},
      {"chunked wins over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n1a;name=value\r\n"
       "abcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: 1\r\n\r\n",
       std::string::npos, true},
      {"space before the chunk extension", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a ;x\r\n",
       std::string::npos, false},
      {"chunk size past every limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n",
       0, false},
      {"no framing: to the end", "HTTP/1.1 200 OK\r\n\r\nall of it", std::string::npos, false},
      {"Connection: keep-alive, close", "HTTP/1.1 200 OK\r\nConnection: keep-alive, close\r\nContent-Length: 0\r\n\r\n",
       std::string::npos, false},
      {"Connection: Close", "HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n", std::string::npos,
       false},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n", std::string::npos, false},
      {"204 with a length", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", std::string::npos, true},
      {"304 with a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n", std::string::npos, true},
      {"HEAD with a length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", std::string::npos, true, true},
      {"101 is final and ends reuse", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n",
       std::string::npos, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Small reads split the head, the chunk size lines and the bodies at many places, so the
    // result must not depend on how the bytes arrive.
    for (size_t max_read : {size_t{1}, size_t{7}, size_t{16384}}) {
      auto transport = net::memory_transport(bytes_of(c.wire), max_read);
      auto read = net::pool::read_raw_response(*transport, false, c.head);
      if (c.expected_bytes == 0) {
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "response too large");
        continue;
      }
      ASSERT_TRUE(read) << read.error();
      // The inner optional would be empty for a stale connection, which cannot be the case here
      // because reused is passed as false.
      ASSERT_TRUE(*read);
      const size_t expected = c.expected_bytes == std::string::npos ? c.wire.size() : c.expected_bytes;
      EXPECT_EQ(text_of((*read)->bytes), c.wire.substr(0, expected)) << max_read;
      // Read a byte at a time, extra bytes after a body are never seen.
      if (max_read > 1 || c.expected_bytes == std::string::npos) {
        EXPECT_EQ((*read)->keep_alive, c.keep_alive) << max_read;
      }
    }
  }
}

TEST(ReadRawResponse, DropsInterimHeadsAndCountsThemInTheLimit) {
  const std::string final_head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  // Neither the 100 nor the 103 may appear in the result, and reads of 5 bytes make each head
  // arrive in pieces.
  auto transport = net::memory_transport(
      bytes_of("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" + final_head), 5);
  auto read = net::pool::read_raw_response(*transport, false);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(text_of((*read)->bytes), final_head);
  EXPECT_TRUE((*read)->keep_alive);

  // Many small interim heads together pass the head limit.
  std::string flood;
  while (flood.size() <= net::pool::kHeadLimit) flood += "HTTP/1.1 102 Processing\r\nX-Pad: " + std::string(200, 'p') + "\r\n\r\n";
  // Each interim head is only 236 bytes, so a limit applied to one head at a time would never
  // trip, and a server could keep the client reading without end.
  auto flooded = net::memory_transport(bytes_of(flood + final_head));
  auto refused = net::pool::read_raw_response(*flooded, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "response headers too large");
}

TEST(ReadRawResponse, ReportsHeadFailuresAndStaleness) {
  struct Case {
    const char* label;
    std::string wire;
    // An empty read on a reused connection means the server closed it while idle, which is stale
    // and can be retried. On a new connection it is an error, and so is an answer that stops after
    // its first bytes on either kind.
    bool reused;
    const char* error;  // nullptr: stale
  } cases[] = {
      {"nothing on a reused connection", "", true, nullptr},
      {"nothing on a new connection", "", false, "connection closed before headers"},
      {"part of a head on a reused connection", "HTTP/1.1 200", true, "connection closed before headers"},
      {"bare LF lines", "HTTP/1.1 200 OK\nContent-Length: 0\n\n", false, "connection closed before headers"},
      {"endless head", "HTTP/1.1 200 OK\r\nX: " + std::string(net::pool::kHeadLimit + 10, 'x'), false,
       "response headers too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto transport = net::memory_transport(bytes_of(c.wire));
    auto read = net::pool::read_raw_response(*transport, c.reused);
    if (!c.error) {
      // Stale is reported as a success that holds nothing, so a caller must check both layers.
      ASSERT_TRUE(read);
      EXPECT_FALSE(*read);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

// The Content-Length is what lets the pool keep the connection; without it the body would run to
// the close.
std::string ok_reply(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

base::Result<std::string> get(uint16_t port, std::string_view method = "GET") {
  const std::string request = std::string(method) + " / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  auto raw = net::pool::send("127.0.0.1", port, false, bytes_of(request));
  if (!raw) return base::fail(raw.error());
  return text_of(*raw);
}

TEST(PoolSend, KeepsOneConnectionForARunOfRequests) {
  // The handler gets the request text, the number of the connection and the index of the request,
  // both counted from 0.
  loopback::ScriptedServer server([](const std::string& request, int, int index) {
    // The HEAD answer announces 50 bytes and sends none. If the pool waited for them, it would
    // take the next GET's answer as this body, and the later comparisons would fail.
    return loopback::ScriptedServer::Reply{request.starts_with("HEAD")
                                               ? "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n"
                                               : ok_reply("n" + std::to_string(index))};
  });
  for (int i = 0; i < 5; ++i) {
    auto answer = get(server.port(), i == 2 ? "HEAD" : "GET");
    ASSERT_TRUE(answer) << answer.error();
    if (i != 2) {
      EXPECT_EQ(*answer, ok_reply("n" + std::to_string(i)));
    }
  }
  // One accept for five requests shows that the connection was reused, and it is back in the idle
  // list after the last one.
  EXPECT_EQ(server.accepts(), 1);
  EXPECT_EQ(net::pool::idle_count({"127.0.0.1", server.port(), false}), 1u);
}

TEST(PoolSend, RetriesOnceWhenAKeptConnectionWasClosed) {
  loopback::ScriptedServer server([](const std::string&, int connection, int) {
    return loopback::ScriptedServer::Reply{ok_reply("c" + std::to_string(connection))};
  });
  ASSERT_TRUE(get(server.port()));
  server.drop_connections();
  // The close needs a moment to reach the client side, so that the kept connection is really dead
  // when the next request picks it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto answer = get(server.port());
  ASSERT_TRUE(answer) << answer.error();
  // "c1" is the second connection: the first gave no byte, so the request was sent again on a new
  // one and the caller saw no error.
  EXPECT_EQ(*answer, ok_reply("c1"));
  EXPECT_EQ(server.accepts(), 2);
}

TEST(PoolSend, DoesNotRetryAKeptConnectionThatAnsweredInPart) {
  loopback::ScriptedServer server([](const std::string&, int connection, int index) {
    // The second request on the first connection gets twelve bytes of a head and then the end of
    // the connection.
    if (connection == 0 && index == 1) return loopback::ScriptedServer::Reply{"HTTP/1.1 200", true};
    return loopback::ScriptedServer::Reply{ok_reply("x")};
  });
  ASSERT_TRUE(get(server.port()));
  auto answer = get(server.port());
  // The server has begun to answer, so it has seen the request, and sending it again could carry
  // it out twice. The error goes to the caller, and the single accept shows that nothing was
  // retried.
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "connection closed before headers");
  EXPECT_EQ(server.accepts(), 1);
}

TEST(PoolSend, KeepsAtMostSixIdleConnectionsPerOrigin) {
  // Declared before the server, so it is destroyed after it and the handler's reference stays
  // valid.
  std::atomic<int> waiting{0};
  loopback::ScriptedServer server([&](const std::string&, int, int) {
    // Hold every answer until all seven requests are in, so seven connections open.
    ++waiting;
    // The wait is bounded at 200 times 10 ms, or two seconds, so a missing request makes the test
    // fail and not hang.
    for (int i = 0; i < 200 && waiting < 7; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return loopback::ScriptedServer::Reply{ok_reply("x")};
  });
  std::vector<std::thread> clients;
  for (int i = 0; i < 7; ++i) clients.emplace_back([&] { EXPECT_TRUE(get(server.port())); });
  for (auto& client : clients) client.join();
  EXPECT_EQ(server.accepts(), 7);
  // Seven connections were in use at once, but when their requests finish one is not kept, because
  // the origin's idle list is at its limit.
  EXPECT_EQ(net::pool::idle_count({"127.0.0.1", server.port(), false}), net::pool::kIdlePerOrigin);
}

TEST(PoolSend, ReportsConnectFailures) {
  // Nothing listens on this port, so the connect is refused at once. The message must name host
  // and port ahead of the system's own text.
  const uint16_t port = loopback::free_port();
  auto answer = get(port);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "connect 127.0.0.1:" + std::to_string(port) + ": Connection refused");
}

}  // namespace pool_test
