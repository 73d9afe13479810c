// The WebSocket client: frames both ways, reading over an in-memory stream,
// and the opening handshake against a scripted server on loopback.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "loopback.h"
#include "net/pool.h"
#include "net/seams.h"
#include "net/websocket.h"

namespace {

using Bytes = std::vector<uint8_t>;
using net::WsRead;

using loopback::server_frame;

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The last element is the read that ended the loop, neither Text nor Binary, which is why callers
// look at back(). The cap of 16 reads stops a reader that keeps returning messages from looping
// forever.
std::vector<WsRead> read_all(Bytes incoming, size_t piece) {
  auto socket = net::WebSocket::over_transport(net::memory_transport(std::move(incoming), piece));
  std::vector<WsRead> reads;
  for (int i = 0; i < 16; ++i) {
    reads.push_back(socket.read_message());
    if (reads.back().kind != WsRead::Kind::Text && reads.back().kind != WsRead::Kind::Binary) break;
  }
  return reads;
}

TEST(WebSocketFrames, WritesMaskedTextFramesWithEachLengthForm) {
  const uint8_t mask[4] = {1, 2, 3, 4};
  // `head` counts the bytes before the mask, and `second` is the mask bit 0x80 joined with the
  // 7-bit length field. Lengths up to 125 sit in that field. 126 to 65535 store 126 there (0xFE)
  // and add two length bytes, so the head is 4. 65536 stores 127 (0xFF) and adds eight, so the
  // head is 10.
  struct Case {
    size_t length;
    size_t head;
    uint8_t second;
  } cases[] = {{0, 2, 0x80}, {125, 2, 0x80 | 125}, {126, 4, 0xFE}, {65535, 4, 0xFE}, {65536, 10, 0xFF}};
  for (const Case& c : cases) {
    const std::string text(c.length, 'a');
    const Bytes frame = net::ws::text_frame(text, mask);
    // The four mask bytes sit between head and payload: for length 126 the frame is 4 + 4 + 126 =
    // 134 bytes.
    ASSERT_EQ(frame.size(), c.head + 4 + c.length);
    // 0x81 is the final-fragment bit 0x80 with opcode 1, text.
    EXPECT_EQ(frame[0], 0x81);
    EXPECT_EQ(frame[1], c.second);
    if (c.length) {
      // Payload byte i is XORed with mask[i % 4], so the first 'a' meets mask[0], which is 1.
      EXPECT_EQ(frame[c.head + 4], 'a' ^ 1);
    }
    // The reader takes its own frames back.
    Bytes buffer = frame;
    net::ws::Frame read;
    ASSERT_EQ(net::ws::take_frame(buffer, read), net::ws::TakeResult::Frame);
    EXPECT_EQ(std::string(read.payload.begin(), read.payload.end()), text);
    // take_frame must remove the bytes it consumed, or the next call would parse the same frame
    // again.
    EXPECT_TRUE(buffer.empty());
  }
  // RFC 6455 §1.3's example.
  EXPECT_EQ(net::ws::accept_value("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketFrames, RefusesOversizedAndTopBitLengths) {
  net::ws::Frame frame;
  // A second byte of 127 announces a 64-bit big-endian length, whose top bit the protocol requires
  // to be zero.
  Bytes top_bit = {0x81, 127, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(net::ws::take_frame(top_bit, frame), net::ws::TakeResult::Oversized);
  // The top bit is clear here, so the size itself must cause the refusal. Adding the 10 header
  // bytes to this length would pass the largest signed 64-bit value, so a bounds check has to
  // compare before it adds.
  Bytes wraps = {0x81, 127, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(net::ws::take_frame(wraps, frame), net::ws::TakeResult::Oversized);
  // Only the header is present, so the refusal has to come from the announced length, without
  // waiting for a payload.
  Bytes big = {0x81, 127, 0, 0, 0, 0, 0x01, 0, 0, 1};  // 16 MiB + 1
  EXPECT_EQ(net::ws::take_frame(big, frame), net::ws::TakeResult::Oversized);
  // 126 promises two length bytes and just one has arrived: more input could complete the frame,
  // so this is not an error.
  Bytes partial = {0x81, 126, 0};
  EXPECT_EQ(net::ws::take_frame(partial, frame), net::ws::TakeResult::Incomplete);
  EXPECT_EQ(read_all({0x81, 127, 0x80, 0, 0, 0, 0, 0, 0, 0}, 4).back().kind, WsRead::Kind::Closed);
}

TEST(WebSocketRead, SkipsPingsAndBadTextKeepsBinaryAndUnmasks) {
  // 0x83 is the mask bit with length 3. The mask 1, 2, 3, 4 follows, and its fourth byte goes
  // unused by the three payload bytes.
  const Bytes masked = {0x81, 0x83, 1, 2, 3, 4, 'x' ^ 1, 'y' ^ 2, 'z' ^ 3};
  const Bytes incoming = joined({server_frame(9, "ping"), server_frame(2, "bin"), server_frame(1, "\xFF"),
                                 server_frame(1, std::string(126, 'q')), masked, server_frame(1, ""),
                                 server_frame(8, ""), server_frame(1, "after close")});
  // One byte at a time splits headers, lengths and payloads at every position, while 4096 delivers
  // several frames together. The results must be the same.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
    const auto reads = read_all(incoming, piece);
    // Eight frames give five reads: the ping and the text that is not UTF-8 yield nothing, and
    // read_all stops at the close, before the last frame.
    ASSERT_EQ(reads.size(), 5u) << piece;
    EXPECT_EQ(reads[0].kind, WsRead::Kind::Binary);
    EXPECT_EQ(reads[0].text, "bin");
    EXPECT_EQ(reads[1].text, std::string(126, 'q'));
    EXPECT_EQ(reads[2].text, "xyz");
    EXPECT_EQ(reads[3].text, "");
    // An empty text frame is still a message. Only its kind tells it from a close with no reason,
    // since both have empty text.
    EXPECT_EQ(reads[3].kind, WsRead::Kind::Text);
    EXPECT_EQ(reads[4].kind, WsRead::Kind::Closed);
  }
}

TEST(WebSocketRead, ReportsTheCloseCodeAndWhetherTheCloseWasClean) {
  struct Case {
    Bytes incoming;
    // The first two payload bytes of a close frame, big-endian: 0x0f 0xa1 is 4001 and 0x0b 0xb8 is
    // 3000. 1005 and 1006 never travel in a frame; the reader reports them itself.
    uint16_t code;
    // True when a close frame arrived, even an empty one; false when the stream just ended.
    bool clean;
    std::string reason = {};
  } cases[] = {
      {server_frame(8, std::string("\x0f\xa1" "bye", 5)), 4001, true, "bye"},
      {server_frame(8, std::string("\x0b\xb8" "\xff", 3)), 3000, true},  // a reason that is not UTF-8 is dropped
      {server_frame(8, ""), 1005, true},          // a close frame without a status code
      {Bytes{0x81, 0x02, 'a'}, 1006, false},  // the stream ends mid-frame
      {{}, 1006, false},
  };
  for (const Case& c : cases) {
    const auto reads = read_all(c.incoming, 4096);
    ASSERT_EQ(reads.back().kind, WsRead::Kind::Closed);
    EXPECT_EQ(reads.back().close_code, c.code);
    EXPECT_EQ(reads.back().clean, c.clean);
    EXPECT_EQ(reads.back().text, c.reason);
  }
}

TEST(WebSocketFrames, WritesCloseFramesWithTheirCode) {
  const uint8_t mask[4] = {0, 0, 0, 0};
  // An all-zero mask leaves the payload readable: 0x03e8 is code 1000. 0x88 is the final bit with
  // opcode 8, and 0x82 the mask bit with length 2.
  EXPECT_EQ(net::ws::masked_frame(8, std::string("\x03\xe8", 2), mask), (Bytes{0x88, 0x82, 0, 0, 0, 0, 0x03, 0xe8}));
}

// A server on loopback that answers the handshake with `head(key)` and then `after`.
struct RawServer {
  loopback::Listener listener;
  // Guards `requests` and `received`, which the server thread extends by one entry each per
  // completed connection.
  std::mutex lock;
  std::vector<std::string> requests;
  std::vector<Bytes> received;
  std::thread thread;
  // The thread copies `head` and `after`, so they outlive the constructor call. It serves the
  // connections one after another and ends early if a client leaves before finishing its request.
  RawServer(std::function<std::string(const std::string& key)> head, Bytes after, int connections = 1) {
    thread = std::thread([this, head, after, connections] {
      for (int c = 0; c < connections; ++c) {
        net::sys::Socket socket = listener.accept();
        std::string request;
        uint8_t byte;
        // Reading single bytes stops exactly at the blank line, so no frame bytes sent after it
        // end up in the request.
        while (!request.ends_with("\r\n\r\n")) {
          auto got = net::sys::read(socket, {&byte, 1});
          if (!got || *got == 0) return;
          request.push_back(static_cast<char>(byte));
        }
        // 19 is the length of "Sec-WebSocket-Key: ", so `at` is where the key starts.
        const size_t at = request.find("Sec-WebSocket-Key: ") + 19;
        const std::string key = request.substr(at, request.find("\r\n", at) - at);
        Bytes reply;
        const std::string text = head(key);
        reply.assign(text.begin(), text.end());
        // The frames go out in the same write as the header, so the client may receive both in one
        // read and must keep what follows the blank line.
        reply.insert(reply.end(), after.begin(), after.end());
        (void)net::sys::write_all(socket, reply);
        (void)net::sys::set_read_timeout(socket, std::chrono::milliseconds(500));
        // Up to two short frames, then silence for a while before the close.
        Bytes incoming;
        uint8_t piece[4096];
        // Two masked frames with 4-byte payloads take 2 × (2 + 4 + 4) = 20 bytes. A client that
        // sends less is given up on at the read timeout or when it closes.
        while (incoming.size() < 20) {
          auto got = net::sys::read(socket, piece);
          if (!got || *got == 0) break;
          incoming.insert(incoming.end(), piece, piece + *got);
        }
        // Longer than the client's 150 ms read timeout in the handshake test, so that client sees
        // TimedOut and not a closed stream.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard guard(lock);
        requests.push_back(request);
        received.push_back(incoming);
      }
    });
  }
  ~RawServer() { thread.join(); }
  std::string url(const std::string& path = "/") const {
    return "ws://ws.test:" + std::to_string(listener.port()) + path;
  }
};

// The mixed-case "WebSocket" and the two-item Connection list require the client to ignore case
// and to look for Upgrade within a list.
std::string good_head(const std::string& key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n"
         "Sec-WebSocket-Accept: " + net::ws::accept_value(key) + "\r\n\r\n";
}

TEST(WebSocketConnect, HandshakesReadsTheFirstFrameAndMasksEachSend) {
  net::seams::map_host("ws.test", "127.0.0.1");
  RawServer server(good_head, server_frame(1, "hello"), 2);
  std::vector<Bytes> keys;
  for (int c = 0; c < 2; ++c) {
    auto socket = net::WebSocket::connect(*url::parse(server.url("/chat?room=1")));
    ASSERT_TRUE(socket) << socket.error();
    socket->set_read_timeout(std::chrono::milliseconds(150));
    const WsRead first = socket->read_message();
    EXPECT_EQ(first.text, "hello");
    ASSERT_TRUE(socket->send_text("abcd"));
    ASSERT_TRUE(socket->send_text("abcd"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket->read_message().kind, WsRead::Kind::TimedOut);
    // The lower bound leaves 10 ms of slack under the 150 ms timeout.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
  }
  // Joining first ensures both connections have been recorded. The destructor joins again, which
  // would throw on a thread already joined, so an empty thread takes its place.
  server.thread.join();
  server.thread = std::thread([] {});
  std::lock_guard guard(server.lock);
  ASSERT_EQ(server.requests.size(), 2u);
  const std::string& request = server.requests[0];
  EXPECT_TRUE(request.starts_with("GET /chat?room=1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nHost: ws.test:" + std::to_string(server.listener.port()) + "\r\n"), std::string::npos);
  EXPECT_NE(server.requests[0], server.requests[1]);  // a fresh key per connection
  // Two frames of 10 bytes each; their masks differ.
  for (const Bytes& bytes : server.received) {
    ASSERT_EQ(bytes.size(), 20u);
    // In 10-byte frames the masks are bytes 2 to 5 and 12 to 15.
    EXPECT_NE(Bytes(bytes.begin() + 2, bytes.begin() + 6), Bytes(bytes.begin() + 12, bytes.begin() + 16));
  }
}

TEST(WebSocketConnect, RefusesHandshakesThatDoNotAccept) {
  net::seams::map_host("ws.test", "127.0.0.1");
  // Each reply fails on one point: the status, an Accept value not derived from the key, a missing
  // Upgrade header, and 9,000 bytes without a closing blank line. The error quotes the status line
  // in every case.
  const std::pair<std::function<std::string(const std::string&)>, std::string> cases[] = {
      {[](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); },
       "ws handshake failed: HTTP/1.1 200 OK"},
      {[](const std::string&) {
         return std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGJRs0pEbbj8o=\r\n\r\n");
       },
       "ws handshake failed: HTTP/1.1 101 Switching Protocols"},
      {[](const std::string& key) {
         return "HTTP/1.1 101 OK\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + net::ws::accept_value(key) +
                "\r\n\r\n";
       },
       "ws handshake failed: HTTP/1.1 101 OK"},
      {[](const std::string&) { return "HTTP/1.1 101 X\r\n" + std::string(9000, 'h'); },
       "ws handshake failed: HTTP/1.1 101 X"},
  };
  for (const auto& [head, expected] : cases) {
    // Destroyed at the end of each pass, where its destructor waits for the thread, including the
    // 300 ms sleep.
    RawServer server(head, {});
    auto socket = net::WebSocket::connect(*url::parse(server.url()));
    ASSERT_FALSE(socket);
    EXPECT_EQ(socket.error(), expected);
  }
  // rfind with position 0 matches only at the start, so the system's own error text after the
  // prefix is free to vary.
  EXPECT_EQ(net::WebSocket::connect(*url::parse("ws://127.0.0.1:1/")).error().rfind("ws connect 127.0.0.1:1: ", 0),
            0u);
}

}  // namespace
