// Sockets over loopback: connect, time-outs, closed peers, UDP, address texts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "loopback.h"
#include "net/pool.h"
#include "net/seams.h"
#include "net/sys.h"

namespace {

using namespace std::chrono_literals;

// IPv6 is accepted with or without brackets and printed with them. A text that carries its own
// port, or has only three IPv4 parts, is refused.
TEST(SysAddress, ParsesLiteralsAndRefusesNames) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not a literal
  } cases[] = {
      {"127.0.0.1", "127.0.0.1:8080"}, {"::1", "[::1]:8080"}, {"[::1]", "[::1]:8080"},
      {"a.test", nullptr},             {"", nullptr},         {"[]", nullptr},
      {"127.0.0.1:80", nullptr},       {"1.2.3", nullptr},
  };
  for (const auto& c : cases) {
    auto address = net::sys::parse_address(c.text, 8080);
    if (c.expected) {
      // ASSERT rather than EXPECT, because the next line dereferences the address.
      ASSERT_TRUE(address) << c.text;
      EXPECT_EQ(address->text(), c.expected);
    } else {
      EXPECT_FALSE(address) << c.text;
    }
  }
  // A literal passes through resolve as exactly one address with the given port.
  auto resolved = net::sys::resolve("127.0.0.1", 443);
  ASSERT_TRUE(resolved);
  ASSERT_EQ(resolved->size(), 1u);
  EXPECT_EQ((*resolved)[0].text(), "127.0.0.1:443");
}

TEST(SysTcp, ConnectsReadsWritesAndTimesOut) {
  loopback::Listener listener;
  auto client = net::sys::connect_tcp(*net::sys::parse_address("127.0.0.1", listener.port()), 2000ms);
  ASSERT_TRUE(client) << client.error();
  ASSERT_TRUE(net::sys::set_no_delay(*client));
  auto server = listener.accept();

  // Nothing sent yet: the read runs into its time-out and says so.
  ASSERT_TRUE(net::sys::set_read_timeout(*client, 50ms));
  uint8_t buffer[16];
  auto idle = net::sys::read(*client, buffer);
  ASSERT_FALSE(idle);
  // A time-out is an error with its own text, so callers can tell it from a closed peer, which is
  // a successful read of zero bytes.
  EXPECT_EQ(idle.error(), net::sys::kTimedOut);

  const uint8_t hello[] = {'h', 'i'};
  ASSERT_TRUE(net::sys::write_all(server, hello));
  // A duplicated handle reads the same connection.
  auto twin = net::sys::duplicate(*client);
  ASSERT_TRUE(twin);
  // The two bytes are taken through the twin, so the later read on the original handle finds only
  // the end of the stream.
  auto got = net::sys::read(*twin, buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 2u);

  server.close();
  auto ended = net::sys::read(*client, buffer);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, 0u);
}

TEST(SysTcp, WritingToAClosedPeerFailsWithoutASignal) {
  loopback::Listener listener;
  auto client = net::sys::connect_tcp(*net::sys::parse_address("127.0.0.1", listener.port()), 2000ms);
  ASSERT_TRUE(client);
  listener.accept().close();
  std::vector<uint8_t> block(65536, 'x');
  // The first writes may land in the socket buffer; a reset peer fails a later one.
  base::Result<void> written;
  // Up to 50 writes of 64 KiB with a pause after each, which gives the peer's reset time to
  // arrive. The loop stops at the first failure.
  for (int i = 0; i < 50 && written; ++i) {
    written = net::sys::write_all(*client, block);
    std::this_thread::sleep_for(1ms);
  }
  // Writing to a closed peer raises SIGPIPE by default and would end the process, so getting here
  // at all is part of the test.
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().empty());
}

TEST(SysTcp, RefusedConnectAndUnusableHostMapAreReported) {
  // Nothing listens on this port, so the kernel refuses the connection at once.
  const uint16_t port = loopback::free_port();
  auto refused = net::pool::connect_origin("127.0.0.1", port);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "connect 127.0.0.1:" + std::to_string(port) + ": Connection refused");

  net::seams::map_host("mapped-to-nothing.test", "not an address");
  auto unresolved = net::pool::connect_origin("mapped-to-nothing.test", 80);
  ASSERT_FALSE(unresolved);
  // rfind from position 0 tests for a prefix. The message must name the requested host and port,
  // not the mapped text, and the reason after it is left open.
  EXPECT_EQ(unresolved.error().rfind("resolve mapped-to-nothing.test:80: ", 0), 0u) << unresolved.error();
}

TEST(SysTcp, HostMapSendsANameToLoopback) {
  loopback::Listener listener;
  // Mapped with capitals and looked up in lower case: the map must ignore case.
  net::seams::map_host("Mapped.Test", "127.0.0.1");
  auto socket = net::pool::connect_origin("mapped.test", listener.port());
  ASSERT_TRUE(socket) << socket.error();
  auto server = listener.accept();
  EXPECT_TRUE(server.valid());
}

TEST(SysUdp, ExchangesDatagramsAndTimesOut) {
  // Port 0 lets the kernel choose, so getsockname has to be asked for the real port before the
  // client can aim at it.
  auto server = net::sys::udp_bind(*net::sys::parse_address("127.0.0.1", 0));
  ASSERT_TRUE(server) << server.error();
  net::sys::Address bound;
  // getsockname reads this as the room available and overwrites it with the size used, so it must
  // be set first.
  bound.length = sizeof bound.storage;
  getsockname(server->fd(), reinterpret_cast<sockaddr*>(&bound.storage), &bound.length);

  auto client = net::sys::udp_bind(*net::sys::parse_address("127.0.0.1", 0));
  ASSERT_TRUE(client);
  // Only fixes the destination for later sends; no datagram leaves yet.
  ASSERT_TRUE(net::sys::udp_connect(*client, bound));
  const uint8_t query[] = {1, 2, 3};
  ASSERT_TRUE(net::sys::udp_send(*client, query));
  uint8_t buffer[8];
  auto got = net::sys::udp_receive(*server, buffer, 1000ms);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, 3u);

  const auto start = std::chrono::steady_clock::now();
  // The server never replies, so this wait can only run out.
  auto silent = net::sys::udp_receive(*client, buffer, 50ms);
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error(), net::sys::kTimedOut);
  // Shows that the call really waited. 45 ms instead of 50 leaves room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 45ms);
}

}  // namespace
