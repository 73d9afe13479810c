// The pool's HTTP/2 path against nghttpd on loopback, over TLS from the test
// CA: one shared connection per origin, bodies against a small server window,
// padding, and a new connection after the shared one died.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "loopback.h"
#include "net/pool.h"
#include "net/seams.h"

namespace pool_h2_test {

// Members are destroyed in reverse order, so dir outlives peer, whose log and served files lie in
// it.
struct Nghttpd {
  loopback::TempDir dir;
  loopback::Peer peer;
  uint16_t port = 0;

  bool start(const std::vector<std::string>& options) {
    const auto& pki = loopback::test_pki();
    std::filesystem::create_directories(dir.path() / "www");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts. Its 15 bytes are the content-length that the tests expect.
    std::ofstream(dir.file("www/file")) << "served over h2\n";
    for (int attempt = 0; attempt < 3; ++attempt) {
      // The first attempt keeps a port from an earlier start, so a restarted server is the same
      // origin to the pool. Later attempts choose a new one, since a free port can be taken before
      // the server binds it.
      if (port == 0 || attempt > 0) port = loopback::free_port();
      // stdbuf -oL makes the server write its output line by line; otherwise frames already seen
      // could still sit in its buffer when log() reads the file.
      std::vector<std::string> argv = {"/usr/bin/stdbuf", "-oL", "/usr/sbin/nghttpd", "-v", "-a", "127.0.0.1", "-d", dir.file("www"),
                                       "--echo-upload"};
      argv.insert(argv.end(), options.begin(), options.end());
      argv.insert(argv.end(), {std::to_string(port), pki.server_key, pki.server_cert});
      if (peer.start(argv, port, dir.file("log"))) return true;
    }
    return false;
  }
  std::string log() {
    std::ifstream in(dir.file("log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

net::Bytes pool_h2_bytes(std::string_view text) { return net::Bytes(text.begin(), text.end()); }
std::string pool_h2_text(const net::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The request goes in and the answer comes back as HTTP/1.1 text although HTTP/2 is spoken on the
// wire, so callers of the pool need not know which protocol was used.
base::Result<std::string> fetch(uint16_t port, std::string_view method = "GET", std::string_view body = "") {
  std::string request = std::string(method) + " /file HTTP/1.1\r\nHost: a.test:" + std::to_string(port) +
                        "\r\nConnection: keep-alive\r\n";
  if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += "\r\n" + std::string(body);
  auto raw = net::pool::send("a.test", port, true, pool_h2_bytes(request));
  if (!raw) return base::fail(raw.error());
  return pool_h2_text(*raw);
}

class PoolH2 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    (void)loopback::test_pki();
    net::seams::map_host("a.test", "127.0.0.1");
  }
};

// The connections nghttpd accepted and the streams it saw HEADERS on.
void count_log(const std::string& log, std::set<std::string>& connections, std::vector<int>& streams) {
  // A line with "[id=1]" and later "recv HEADERS frame <... stream_id=3>" gives connection
  // "[id=1]" and stream 3. The dot does not match a line end, so both values come from the same
  // line.
  const std::regex header_line(R"((\[id=\d+\]).*recv HEADERS frame <[^>]*stream_id=(\d+)>)");
  for (std::sregex_iterator it(log.begin(), log.end(), header_line), end; it != end; ++it) {
    connections.insert((*it)[1]);
    streams.push_back(std::stoi((*it)[2]));
  }
}

TEST_F(PoolH2, SharesOneConnectionBetweenThreads) {
  Nghttpd server;
  ASSERT_TRUE(server.start({}));
  // This request opens the connection before the threads start, so the twenty that follow find one
  // to share.
  auto first = fetch(server.port);
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->starts_with("HTTP/1.1 200 OK\r\n")) << *first;
  EXPECT_TRUE(first->ends_with("content-length: 15\r\n\r\nserved over h2\n")) << *first;

  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 20; ++i) {
    threads.emplace_back([&] {
      auto answer = fetch(server.port);
      if (answer && answer->ends_with("served over h2\n")) ++ok;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok, 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the log is written as frames arrive
  std::set<std::string> connections;
  std::vector<int> streams;
  count_log(server.log(), connections, streams);
  EXPECT_EQ(connections.size(), 1u);
  std::sort(streams.begin(), streams.end());
  ASSERT_EQ(streams.size(), 21u);
  // Streams opened by a client have odd numbers that rise by two, so 21 requests on one connection
  // use 1, 3 and so on up to 41. A gap or a repeat would show here.
  for (size_t i = 0; i < streams.size(); ++i) EXPECT_EQ(streams[i], int(2 * i + 1));
}

TEST_F(PoolH2, UploadsAgainstASmallWindowWithPadding) {
  Nghttpd server;
  // The body is about 195 times the stream window, so the upload has to stop for window updates
  // again and again. Padding counts against flow control as well, so the receiving side must give
  // credit for it along with the data.
  ASSERT_TRUE(server.start({"-w", "10", "-W", "12", "-b", "30"}));  // windows of 1,023 and 4,095 bytes
  std::string body(200000, 'u');
  // A repeating alphabet shows lost or swapped pieces in the echoed body, which a single letter
  // would hide.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  auto answer = fetch(server.port, "POST", body);
  ASSERT_TRUE(answer) << answer.error() << "\n" << server.log();
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 200 OK\r\n")) << answer->substr(0, 200);
  EXPECT_TRUE(answer->ends_with("content-length: 200000\r\n\r\n" + body));
}

TEST_F(PoolH2, OpensANewConnectionAfterTheSharedOneDied) {
  Nghttpd server;
  ASSERT_TRUE(server.start({}));
  ASSERT_TRUE(fetch(server.port));
  server.peer.stop();
  ASSERT_TRUE(server.start({}));  // the same port when it is still free
  // When the port is unchanged, the pool still knows the dead connection for this origin and has
  // to answer over a new one.
  auto again = fetch(server.port);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->ends_with("served over h2\n"));
}

}  // namespace pool_h2_test
