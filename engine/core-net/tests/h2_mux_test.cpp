// HTTP/2 connections against a frame-level peer in the test, over a socket
// pair: the bytes the client writes, flow control both ways, header blocks,
// resets, GOAWAY, time-outs and closing.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <deque>
#include <future>
#include <unistd.h>

#include "hex_bytes.h"
#include "net/h2_mux.h"
#include "net/hpack.h"
#include "net/seams.h"
#include "net/transport.h"

namespace h2_mux_test {

using namespace std::chrono_literals;
using net::h2::Bytes;
using net::h2::H2Frame;
using net::h2::H2Request;
using net::h2::H2Response;

// The server's side of the connection: reads and writes whole frames.
class FramePeer {
 public:
  // Joins the two ends with a socket pair, so no port or listener is needed. The client's end is
  // only kept here until start() moves it out. The read time-out on the server's end turns a frame
  // that never comes into a failed test instead of a hang.
  FramePeer() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    server_ = net::sys::Socket(fds[0]);
    client_ = net::sys::Socket(fds[1]);
    (void)net::sys::set_read_timeout(server_, 5s);
  }

  // Starts the client's connection on the other end and checks its opening.
  net::h2::H2ConnectionRef start() {
    // Moves the client's socket away, so start() works once per peer. The short read time-out
    // keeps a read on the client's side from blocking for long when nothing arrives.
    auto transport = net::plain_transport(std::move(client_));
    (void)transport->set_read_timeout(2ms);
    auto connection = net::h2::start_h2_connection(std::move(transport));
    EXPECT_TRUE(connection);
    // The opening has to be taken off the socket here, since its first 24 bytes are no frame and
    // read_frame() would misread them as a frame head.
    EXPECT_EQ(read_exact(70), net::h2::opening_sequence());
    return connection ? *connection : nullptr;
  }

  // A stream socket may return less than was asked for, so reads are repeated until n bytes are
  // in. No more than the missing part is ever requested, which leaves the next frame in the
  // socket. On a time-out or the end of the stream a failure is recorded and the result is short,
  // so callers that index into it must check its size.
  Bytes read_exact(size_t n) {
    Bytes out;
    uint8_t chunk[65536];
    while (out.size() < n) {
      auto got = net::sys::read(server_, std::span(chunk, std::min(sizeof chunk, n - out.size())));
      if (!got || *got == 0) {
        ADD_FAILURE() << "peer read: " << (got ? "end of stream" : got.error());
        break;
      }
      out.insert(out.end(), chunk, chunk + *got);
    }
    return out;
  }

  H2Frame read_frame() {
    // Frames that settle() set aside are older than anything still in the socket, so they are
    // handed out first to keep the order of arrival.
    if (!early_.empty()) {
      H2Frame frame = std::move(early_.front());
      early_.pop_front();
      return frame;
    }
    return read_wire_frame();
  }

  H2Frame read_wire_frame() {
    const Bytes head = read_exact(9);
    if (head.size() < 9) return {};
    // The length is three bytes, high byte first: 00 40 00 is 16384. It does not count the nine
    // bytes of the head.
    const size_t length = size_t{head[0]} << 16 | size_t{head[1]} << 8 | head[2];
    Bytes whole = head;
    const Bytes payload = read_exact(length);
    whole.insert(whole.end(), payload.begin(), payload.end());
    // The limit of 1 << 24 is above any length that three bytes can express, so here it never
    // refuses a frame; checks on frame size belong to the tests.
    auto parsed = net::h2::parse_frame(whole, 1 << 24);
    EXPECT_TRUE(parsed && *parsed);
    return parsed && *parsed ? (*parsed)->frame : H2Frame{};
  }

  // The next frame of `kind`, skipping SETTINGS acknowledgements.
  H2Frame next(uint8_t kind) {
    for (;;) {
      H2Frame frame = read_frame();
      // Acknowledgements may turn up between other frames, so they are skipped unless SETTINGS are
      // what the caller wants. Any other unexpected kind is recorded as a failure but still
      // returned, so the test goes on with the wrong frame.
      if (frame.kind == net::h2::kSettings && (frame.flags & net::h2::kAck) && kind != net::h2::kSettings) continue;
      EXPECT_EQ(frame.kind, kind);
      return frame;
    }
  }

  // The encoded frame is used without a check, so the payload must fit in 24 bits.
  void write(const H2Frame& frame) { write_raw(*net::h2::encode_frame(frame)); }
  void write_raw(const Bytes& bytes) { ASSERT_TRUE(net::sys::write_all(server_, bytes)); }

  // SETTINGS, then waits for their acknowledgement: from then on the client uses them.
  void settle(const std::vector<net::h2::H2Setting>& settings) {
    write(net::h2::settings_frame(settings));
    for (;;) {
      // Reads from the socket and not through read_frame(): that would hand back the frames set
      // aside below, and the loop would go round them for ever.
      H2Frame frame = read_wire_frame();
      if (frame.kind == net::h2::kSettings && frame.flags == net::h2::kAck) break;
      early_.push_back(std::move(frame));  // frames queued before the acknowledgement
    }
  }

  void headers(uint32_t stream, const net::HeaderList& fields, uint8_t flags) {
    // Puts the whole block in one frame. Unless kEndHeaders is in `flags`, the caller has to write
    // the CONTINUATION that completes it.
    write(H2Frame{net::hpack::encode_block(fields), stream, net::h2::kHeaders, flags});
  }
  void data(uint32_t stream, const std::string& body, uint8_t flags) {
    write(H2Frame{Bytes(body.begin(), body.end()), stream, net::h2::kData, flags});
  }
  // A whole response: status 200 and the body.
  void respond(uint32_t stream, const std::string& body) {
    // The stream must end exactly once: without a body END_STREAM goes on the HEADERS, otherwise
    // on the DATA frame that follows.
    headers(stream, {{":status", "200"}}, net::h2::kEndHeaders | (body.empty() ? net::h2::kEndStream : 0));
    if (!body.empty()) data(stream, body, net::h2::kEndStream);
  }

  void close() { server_.close(); }
  bool at_end() {
    uint8_t byte;
    auto got = net::sys::read(server_, std::span(&byte, 1));
    // Only a clean end of the stream counts. A time-out or other error gives false, and so does a
    // byte that is still waiting to be read, which this call then consumes.
    return got && *got == 0;
  }

 private:
  net::sys::Socket server_;
  net::sys::Socket client_;
  // Filled by settle() and emptied by read_frame(), oldest first.
  std::deque<H2Frame> early_;
};

net::HeaderList decode(const H2Frame& headers) {
  // A new decoder starts with an empty dynamic table, so it can read a connection's first block
  // but not a later one that refers to fields the client added earlier.
  net::hpack::HpackDecoder decoder;
  auto fields = net::hpack::decode_block(decoder, headers.payload);
  EXPECT_TRUE(fields);
  return fields ? *fields : net::HeaderList{};
}

H2Request get(std::string path = "/", Bytes body = {}) {
  // A body makes the request a POST. "Accept" is capitalised on purpose: HTTP/2 names must be
  // lower case, so a test can see that the client lowers it.
  return H2Request{body.empty() ? "GET" : "POST", "https", "a.test", std::move(path), {{"Accept", "*/*"}},
                   std::move(body)};
}

std::future<base::Result<H2Response>> send_async(const net::h2::H2ConnectionRef& connection, H2Request request) {
  // send_request() returns only when the request has ended, so it runs on its own thread while the
  // test plays the server. The lambda keeps its own copy of the connection reference and the
  // request. A future from std::async also waits in its destructor, so leaving a test early still
  // waits for the call to end.
  return std::async(std::launch::async,
                    [connection, request = std::move(request)] { return net::h2::send_request(*connection, request); });
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(H2Mux, OpensWithoutWaitingAndAnswersSettingsAndPing) {
  FramePeer peer;
  auto connection = peer.start();
  auto pending = send_async(connection, get("/x"));
  // The request comes before the server has said anything.
  const H2Frame headers = peer.next(net::h2::kHeaders);
  EXPECT_EQ(headers.stream_id, 1u);
  // END_STREAM (1) and END_HEADERS (4) together: the block fits in one frame and a GET has no body
  // to follow.
  EXPECT_EQ(headers.flags, 0x05);
  EXPECT_EQ(decode(headers), (net::HeaderList{{":method", "GET"},
                                              {":scheme", "https"},
                                              {":authority", "a.test"},
                                              {":path", "/x"},
                                              {"accept", "*/*"}}));

  peer.write(net::h2::settings_frame({}));
  // Exact bytes are read here in place of next(), which would skip the acknowledgement that is
  // being checked.
  EXPECT_EQ(peer.read_exact(9), hex("00 00 00 04 01 00 00 00 00"));
  peer.write(H2Frame{hex("01 02 03 04 05 06 07 08"), 0, net::h2::kPing, 0});
  // A PING is answered with its own eight bytes and the ACK flag, on stream 0.
  EXPECT_EQ(peer.read_exact(17), hex("00 00 08 06 01 00 00 00 00 01 02 03 04 05 06 07 08"));
  peer.write(H2Frame{hex("01 02 03 04 05 06 07 08"), 0, net::h2::kPing, net::h2::kAck});  // not answered

  // 103 first; the final block is split over HEADERS (END_STREAM) and CONTINUATION.
  peer.headers(1, {{":status", "103"}, {"link", "</a.css>"}}, net::h2::kEndHeaders);
  const Bytes block = net::hpack::encode_block({{":status", "200"}, {"content-type", "text/plain"}});
  const size_t half = block.size() / 2;
  // END_STREAM is carried by HEADERS although the block is not finished. The client has to
  // remember it and end the response only when the CONTINUATION brings END_HEADERS.
  peer.write(H2Frame{Bytes(block.begin(), block.begin() + half), 1, net::h2::kHeaders, net::h2::kEndStream});
  peer.write(H2Frame{Bytes(block.begin() + half, block.end()), 1, net::h2::kContinuation, net::h2::kEndHeaders});
  auto response = pending.get();
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  // The fields of the interim 103 are kept in front of the final ones, while the status is that of
  // the final block.
  EXPECT_EQ(response->headers, (net::HeaderList{{"link", "</a.css>"}, {"content-type", "text/plain"}}));
  EXPECT_TRUE(response->body.empty());
}

TEST(H2Mux, StreamsTakeOddIdentifiersAndBodiesGoInFrames) {
  FramePeer peer;
  auto connection = peer.start();
  // Streams opened by a client have odd numbers, and a number is never used again, so the fourth
  // request below gets 7 although the first three have ended.
  for (uint32_t expected : {1u, 3u, 5u}) {
    auto pending = send_async(connection, get("/" + std::to_string(expected)));
    const H2Frame headers = peer.next(net::h2::kHeaders);
    EXPECT_EQ(headers.stream_id, expected);
    peer.respond(expected, "body " + std::to_string(expected));
    auto response = pending.get();
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(text(response->body), "body " + std::to_string(expected));
  }

  // A body waits for the server's SETTINGS; the request's HEADERS do not.
  auto pending = send_async(connection, get("/post", Bytes(40000, 'p')));
  const H2Frame headers = peer.next(net::h2::kHeaders);
  EXPECT_EQ(headers.stream_id, 7u);
  EXPECT_EQ(headers.flags, net::h2::kEndHeaders);
  peer.settle({});
  // 40000 bytes are cut at the default frame size: 16384 + 16384 + 7232. Only the last piece has
  // END_STREAM, whose value is 1.
  for (auto [size, flags] : {std::pair{16384, 0}, {16384, 0}, {7232, 1}}) {
    const H2Frame data = peer.next(net::h2::kData);
    EXPECT_EQ(data.payload.size(), size_t(size));
    EXPECT_EQ(data.flags, flags);
    EXPECT_EQ(data.stream_id, 7u);
  }
  peer.respond(7, "");
  ASSERT_TRUE(pending.get());
}

TEST(H2Mux, SendsBodiesWithinTheServersWindowsAndFrameSize) {
  FramePeer peer;
  auto connection = peer.start();
  // Settled before the request is made, so the new stream starts with a window of 1000 in place of
  // the default 65,535.
  peer.settle({{net::h2::kInitialWindowSize, 1000}});
  Bytes body(200000);
  // The bytes vary with their position, so the final comparison notices pieces that are lost,
  // repeated or out of order, which a uniform fill could hide.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
  auto pending = send_async(connection, get("/up", body));
  EXPECT_EQ(peer.next(net::h2::kHeaders).flags, net::h2::kEndHeaders);
  Bytes received;
  H2Frame first = peer.next(net::h2::kData);
  EXPECT_EQ(first.payload.size(), 1000u);  // the stream's window
  received.insert(received.end(), first.payload.begin(), first.payload.end());
  // The connection's window (65,535) now limits; a larger frame size is used.
  peer.settle({{net::h2::kMaxFrameSize, 30000}});
  // Sent after the new frame size is acknowledged, because the exhausted stream window is all that
  // holds the data back until now. 500,000 is more than the 199,000 bytes still to send, so from
  // here the stream's window is no limit.
  peer.write(net::h2::window_update(1, 500000));
  // The first 1000 bytes were charged to the connection's window too. SETTINGS change the windows
  // of streams only, so this one is still the default minus those bytes: 64,535.
  size_t connection_window = 65535 - 1000;
  while (connection_window > 0) {
    H2Frame data = peer.next(net::h2::kData);
    EXPECT_LE(data.payload.size(), 30000u);
    // The min keeps the unsigned count from wrapping if the client sends too much; the size check
    // after the loop would then show the excess.
    connection_window -= std::min(connection_window, data.payload.size());
    received.insert(received.end(), data.payload.begin(), data.payload.end());
  }
  EXPECT_EQ(received.size(), 65535u);
  // 134,465 bytes are left, so 200,000 more on the connection lets the rest go out.
  peer.write(net::h2::window_update(0, 200000));
  while (received.size() < body.size()) {
    H2Frame data = peer.next(net::h2::kData);
    received.insert(received.end(), data.payload.begin(), data.payload.end());
    // END_STREAM has to be on the last piece and on no earlier one.
    EXPECT_EQ((data.flags & net::h2::kEndStream) != 0, received.size() == body.size());
  }
  EXPECT_EQ(received, body);
  peer.respond(1, "ok");
  ASSERT_TRUE(pending.get());
}

TEST(H2Mux, AWindowPastTheLimitFailsTheConnection) {
  // Stream 0 stands for the connection's window and 1 for the request's. The increment is the
  // largest that can be written, so added to a window that is already open it goes past the
  // maximum of 0x7fffffff.
  for (uint32_t stream : {0u, 1u}) {
    SCOPED_TRACE(stream);
    FramePeer peer;
    auto connection = peer.start();
    auto pending = send_async(connection, get());
    peer.next(net::h2::kHeaders);
    peer.write(net::h2::window_update(stream, 0x7fffffff));
    auto response = pending.get();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "h2 mux: flow-control window overflow");
  }
}

TEST(H2Mux, LargeHeaderBlocksGoOutWithContinuation) {
  FramePeer peer;
  auto connection = peer.start();
  H2Request request = get();
  // Far longer than one frame of 16,384 bytes, so the block has to be cut.
  request.headers.emplace_back("x-big", std::string(40000, 'v'));
  auto pending = send_async(connection, request);
  Bytes block;
  H2Frame headers = peer.next(net::h2::kHeaders);
  // END_STREAM without END_HEADERS: the request has no body, but its header block goes on in the
  // next frames.
  EXPECT_EQ(headers.flags, net::h2::kEndStream);
  EXPECT_EQ(headers.payload.size(), 16384u);
  block = headers.payload;
  for (;;) {
    // Nothing else may come between the pieces of a block, so next() reports any other kind as a
    // failure.
    H2Frame more = peer.next(net::h2::kContinuation);
    EXPECT_EQ(more.stream_id, 1u);
    EXPECT_LE(more.payload.size(), 16384u);
    block.insert(block.end(), more.payload.begin(), more.payload.end());
    if (more.flags & net::h2::kEndHeaders) break;
  }
  net::hpack::HpackDecoder decoder;
  // Decoded only when complete, because a cut may fall in the middle of a field.
  auto fields = net::hpack::decode_block(decoder, block);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->back(), (std::pair<std::string, std::string>("x-big", std::string(40000, 'v'))));
  peer.respond(1, "");
  ASSERT_TRUE(pending.get());
}

TEST(H2Mux, AssemblesWholeBlocksAndKeepsTheDecoderInStep) {
  FramePeer peer;
  auto connection = peer.start();
  auto pending = send_async(connection, get());
  peer.next(net::h2::kHeaders);
  // A block for a stream nobody waits for, split in two, adds "x-kept: yes"
  // to the table in its second fragment (RFC 7541 §6.2.1).
  const Bytes unknown = hex("88 40 06 78 2d 6b 65 70 74 03 79 65 73");
  // The cut falls inside the new field, before its name, so the fragments cannot be decoded one by
  // one: the client has to join them first.
  peer.write(H2Frame{Bytes(unknown.begin(), unknown.begin() + 3), 99, net::h2::kHeaders, 0});
  peer.write(H2Frame{Bytes(unknown.begin() + 3, unknown.end()), 99, net::h2::kContinuation, net::h2::kEndHeaders});
  // Stream 1's block refers to that entry by its index, 62.
  peer.write(H2Frame{hex("88 be"), 1, net::h2::kHeaders, net::h2::kEndHeaders | net::h2::kEndStream});
  // Succeeds only if the block for stream 99 was decoded although its result was of no use. The
  // decoder's table belongs to the whole connection, so with that block skipped index 62 would
  // name no entry.
  auto response = pending.get();
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->headers, (net::HeaderList{{"x-kept", "yes"}}));
}

TEST(H2Mux, ConnectionErrorsEndEveryRequest) {
  struct Case {
    const char* label;
    std::vector<H2Frame> frames;  // after the request's HEADERS
    const char* error;            // nullptr: any HPACK text
    Bytes raw = {};               // written after the frames
  } cases[] = {
      {"PUSH_PROMISE", {H2Frame{hex("00 00 00 02 82 86 84"), 1, net::h2::kPushPromise, 4}},
       "h2 mux: PUSH_PROMISE with push disabled"},
      {"GOAWAY too short", {H2Frame{hex("00 00 00 07"), 0, net::h2::kGoaway, 0}}, "h2 mux: bad GOAWAY"},
      {"a frame inside a header block",
       {H2Frame{hex("88"), 1, net::h2::kHeaders, 0}, H2Frame{hex("00 00 00 00 00 00 00 00"), 0, net::h2::kPing, 0}},
       "h2 mux: frame inside a header block"},
      {"CONTINUATION of another stream",
       {H2Frame{hex("88"), 1, net::h2::kHeaders, 0}, H2Frame{hex("88"), 3, net::h2::kContinuation, 4}},
       "h2 mux: unexpected CONTINUATION"},
      {"bad HPACK", {H2Frame{hex("ff ff ff ff ff ff ff"), 1, net::h2::kHeaders, 4}}, nullptr},
      {"frame too long", {}, "h2 frame length 262145 exceeds max 262144", hex("04 00 01 00 00 00 00 00 01")},
      {"bad SETTINGS", {H2Frame{hex("00 01 00"), 0, net::h2::kSettings, 0}}, "h2 SETTINGS payload not a multiple of 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FramePeer peer;
    auto connection = peer.start();
    auto first = send_async(connection, get("/1"));
    // Waiting for each HEADERS makes sure that both streams, 1 and 3, are open before the bad
    // frames arrive, and in a known order.
    peer.next(net::h2::kHeaders);
    auto second = send_async(connection, get("/2"));
    peer.next(net::h2::kHeaders);
    for (const H2Frame& frame : c.frames) peer.write(frame);
    // Needed for the frame that is too long: only its head is written, with a length that no
    // payload backs up. write() could not produce that, as it takes the length from the payload.
    if (!c.raw.empty()) peer.write_raw(c.raw);
    auto one = first.get();
    auto two = second.get();
    ASSERT_FALSE(one);
    ASSERT_FALSE(two);
    // The fault concerns one stream or none, but it ends the connection, so the other request has
    // to fail with the same text.
    EXPECT_EQ(one.error(), two.error());
    if (c.error) {
      EXPECT_EQ(one.error(), c.error);
    } else {
      // rfind with position 0 tests whether the text starts with "hpack"; the rest of the message
      // is left open.
      EXPECT_EQ(one.error().rfind("hpack", 0), 0u) << one.error();
    }
    // A later request fails at once with the same text.
    auto later = net::h2::send_request(*connection, get());
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error(), one.error());
  }
}

std::future<std::expected<H2Response, net::h2::H2Failure>> exchange_async(const net::h2::H2ConnectionRef& connection,
                                                                          H2Request request) {
  // Works like send_async(), but the failure it returns is a struct that also says whether the
  // request went unprocessed or unanswered.
  return std::async(std::launch::async, [connection, request = std::move(request)] {
    return net::h2::exchange_request(*connection, request);
  });
}

// The client tells the server of the connection errors it finds: a GOAWAY
// with the error's code (RFC 9113 §5.4.1), before it ends the connection.
TEST(H2Mux, ConnectionErrorsAreSentAsGoaway) {
  // The expected GOAWAY payload is the last stream id in four bytes, 0 since the server has opened
  // no stream, then the error code: 9 is COMPRESSION_ERROR and 1 is PROTOCOL_ERROR.
  struct Case {
    const char* label;
    H2Frame frame;
    const char* error;
    Bytes goaway;
  } cases[] = {
      {"a size update after a field", H2Frame{hex("88 20"), 1, net::h2::kHeaders, 4},
       "hpack: table size update after a field", hex("00 00 00 00 00 00 00 09")},
      {"three size updates", H2Frame{hex("20 20 20 88"), 1, net::h2::kHeaders, 4},
       "hpack: more than two table size updates", hex("00 00 00 00 00 00 00 09")},
      {"a push promise", H2Frame{hex("00 00 00 02 82 86 84"), 1, net::h2::kPushPromise, 4},
       "h2 mux: PUSH_PROMISE with push disabled", hex("00 00 00 00 00 00 00 01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FramePeer peer;
    auto connection = peer.start();
    auto pending = send_async(connection, get());
    peer.next(net::h2::kHeaders);
    peer.write(c.frame);
    auto response = pending.get();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), c.error);
    // Read after the request has failed, which works because bytes already written wait in the
    // socket even when the client has ended the connection.
    EXPECT_EQ(peer.next(net::h2::kGoaway).payload, c.goaway);
  }
  // Two size updates at the start of a block are fine.
  FramePeer peer;
  auto connection = peer.start();
  auto pending = send_async(connection, get());
  peer.next(net::h2::kHeaders);
  // The first update sets the table size to 0. The second, 3f e1 1f, is 31 + 97 + 31 * 128 = 4096,
  // back to the default, and 88 is the status field.
  peer.write(H2Frame{hex("20 3f e1 1f 88"), 1, net::h2::kHeaders, net::h2::kEndHeaders | net::h2::kEndStream});
  auto response = pending.get();
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
}

// RFC 9113 §6.8: a GOAWAY fails at once, as unprocessed, only the streams
// above its last stream id and refuses new ones; those at or below it may
// still finish, and fail as the server's GOAWAY once it closes.
TEST(H2Mux, GoawayLeavesStreamsAboveItsLastUnprocessed) {
  FramePeer peer;
  auto connection = peer.start();
  // Each request is started only after the HEADERS of the one before it was seen, so the paths /1,
  // /3 and /5 match their stream ids.
  auto first = exchange_async(connection, get("/1"));
  peer.next(net::h2::kHeaders);
  auto second = exchange_async(connection, get("/3"));
  peer.next(net::h2::kHeaders);
  auto third = exchange_async(connection, get("/5"));
  peer.next(net::h2::kHeaders);
  // Names 3 as the last stream, with error code 0: stream 5 lies above it, 1 and 3 do not.
  peer.write(H2Frame{hex("00 00 00 03 00 00 00 00"), 0, net::h2::kGoaway, 0});
  auto above = third.get();
  ASSERT_FALSE(above);
  EXPECT_EQ(above.error().text, "h2 mux: stream above the last one GOAWAY named");
  EXPECT_TRUE(above.error().unprocessed);
  auto later = net::h2::exchange_request(*connection, get("/later"));
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().text, "h2 mux: connection going away");
  // The new request was never sent, so it counts as unprocessed too and the caller may repeat it
  // elsewhere.
  EXPECT_TRUE(later.error().unprocessed);

  peer.respond(1, "one");
  auto one = first.get();
  ASSERT_TRUE(one) << one.error().text;
  EXPECT_EQ(text(one->body), "one");
  peer.close();
  // Stream 3 was covered by the GOAWAY, so the server may have acted on it. It fails only at the
  // close, with the GOAWAY as its reason, and neither flag is set to suggest that repeating it is
  // harmless.
  auto three = second.get();
  ASSERT_FALSE(three);
  EXPECT_EQ(three.error().text, "h2 mux: server sent GOAWAY");
  EXPECT_FALSE(three.error().unprocessed);
  EXPECT_FALSE(three.error().unanswered);
}

// REFUSED_STREAM (RFC 9113 §8.7) leaves the request unprocessed; other
// resets, and a connection lost after the response began, do not.
TEST(H2Mux, RefusedStreamsAndLostConnectionsSayWhetherTheServerActed) {
  FramePeer peer;
  auto connection = peer.start();
  auto refused = exchange_async(connection, get("/refused"));
  peer.next(net::h2::kHeaders);
  auto cancelled = exchange_async(connection, get("/cancelled"));
  peer.next(net::h2::kHeaders);
  auto begun = exchange_async(connection, get("/begun"));
  peer.next(net::h2::kHeaders);
  auto silent = exchange_async(connection, get("/silent"));
  peer.next(net::h2::kHeaders);
  // Error 7 is REFUSED_STREAM and 8, in the next frame, is CANCEL; both are resets, and only the
  // first promises that nothing was done.
  peer.write(H2Frame{hex("00 00 00 07"), 1, net::h2::kRstStream, 0});
  peer.write(H2Frame{hex("00 00 00 08"), 3, net::h2::kRstStream, 0});
  // Starts a response on stream 5 without ending it, while stream 7 gets nothing at all. The close
  // below then hits one request in each state.
  peer.headers(5, {{":status", "200"}}, net::h2::kEndHeaders);
  auto r = refused.get();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().unprocessed);
  auto c = cancelled.get();
  ASSERT_FALSE(c);
  EXPECT_FALSE(c.error().unprocessed);
  peer.close();
  auto b = begun.get();
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().text, "h2 mux: connection closed");
  EXPECT_FALSE(b.error().unanswered);
  auto s = silent.get();
  ASSERT_FALSE(s);
  // Not one frame came back for this request, but the server may still have read it. That is why
  // it is unanswered and yet not unprocessed.
  EXPECT_TRUE(s.error().unanswered);
  EXPECT_FALSE(s.error().unprocessed);
}

TEST(H2Mux, TheServerClosingFailsWaitingAndLaterRequests) {
  FramePeer peer;
  auto connection = peer.start();
  auto pending = send_async(connection, get());
  // Makes sure that the request is on the wire, so the close finds it waiting for an answer.
  peer.next(net::h2::kHeaders);
  peer.close();
  auto response = pending.get();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "h2 mux: connection closed");
  // The connection keeps the reason for its end, so a request made afterwards gets the same text.
  auto later = net::h2::send_request(*connection, get());
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), "h2 mux: connection closed");
}

TEST(H2Mux, AResetEndsOnlyItsRequest) {
  FramePeer peer;
  auto connection = peer.start();
  auto reset = send_async(connection, get("/reset"));
  peer.next(net::h2::kHeaders);
  auto kept = send_async(connection, get("/kept"));
  peer.next(net::h2::kHeaders);
  // Error 8 is CANCEL, and the number is repeated in the text of the failure. Stream 3 must not
  // notice.
  peer.write(H2Frame{hex("00 00 00 08"), 1, net::h2::kRstStream, 0});
  auto failed = reset.get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "h2 mux: stream reset (error 8)");
  // Trailers join the fields; the status stays.
  peer.headers(3, {{":status", "200"}, {"content-type", "text/plain"}}, net::h2::kEndHeaders);
  // The body ends without END_STREAM here; the trailers that follow carry it, so the response is
  // complete only after them.
  peer.data(3, "kept", 0);
  peer.headers(3, {{"x-checksum", "abc"}}, net::h2::kEndHeaders | net::h2::kEndStream);
  auto response = kept.get();
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(text(response->body), "kept");
  EXPECT_EQ(response->headers, (net::HeaderList{{"content-type", "text/plain"}, {"x-checksum", "abc"}}));
}

TEST(H2Mux, EndlessInterimBlocksEndTheirRequest) {
  FramePeer peer;
  auto connection = peer.start();
  auto flooded = send_async(connection, get());
  peer.next(net::h2::kHeaders);
  // Every block is a complete 103 (4 is END_HEADERS) and none is final, so a client without a
  // limit would go on collecting. Thirty of them bring 300,000 bytes of padding values.
  for (int i = 0; i < 30; ++i) peer.headers(1, {{":status", "103"}, {"x-pad", std::string(10000, 'p')}}, 4);
  auto response = flooded.get();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "response headers too large");
  // The server is told to stop as well: the stream is reset with code 8, CANCEL.
  EXPECT_EQ(peer.next(net::h2::kRstStream).payload, hex("00 00 00 08"));
}

TEST(H2Mux, TopsUpReceiveWindowsAfterAMebibyte) {
  FramePeer peer;
  auto connection = peer.start();
  auto pending = send_async(connection, get());
  peer.next(net::h2::kHeaders);
  peer.headers(1, {{":status", "200"}}, net::h2::kEndHeaders);
  const std::string chunk(16384, 'd');
  // 64 * 16384 = 1,048,576 bytes, exactly one mebibyte, or 0x00100000 as it appears in the updates
  // below.
  for (int i = 0; i < 64; ++i) peer.data(1, chunk, 0);
  // Two frames of 13 bytes in a fixed order, first for stream 1 and then for the connection, as a
  // DATA frame uses up both windows. Each gives back the full mebibyte.
  EXPECT_EQ(peer.read_exact(26), hex("00 00 04 08 00 00 00 00 01 00 10 00 00"
                                     "00 00 04 08 00 00 00 00 00 00 10 00 00"));
  peer.data(1, "end", net::h2::kEndStream);
  auto response = pending.get();
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->body.size(), 64u * 16384 + 3);
}

TEST(H2Mux, HonoursMaxConcurrentStreams) {
  FramePeer peer;
  auto connection = peer.start();
  // Taken literally, a limit of 0 would leave every request waiting.
  peer.settle({{net::h2::kMaxConcurrentStreams, 0}});  // read as 1
  auto first = send_async(connection, get("/1"));
  EXPECT_EQ(peer.next(net::h2::kHeaders).stream_id, 1u);
  auto second = send_async(connection, get("/2"));
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  // The end of stream 1 frees the only place, which the second request then takes as stream 3.
  peer.respond(1, "one");
  ASSERT_TRUE(first.get());
  EXPECT_EQ(peer.next(net::h2::kHeaders).stream_id, 3u);
  peer.respond(3, "two");
  ASSERT_TRUE(second.get());
}

TEST(H2Mux, ASilentStreamTimesOutAndIsCancelled) {
  net::Timeouts limits;
  // Well below the five seconds that the peer waits for a frame, so the client's limit is the one
  // that runs out.
  limits.h2_request = 200ms;
  net::seams::set_timeouts(limits);
  FramePeer peer;
  auto connection = peer.start();
  auto silent = send_async(connection, get("/silent"));
  peer.next(net::h2::kHeaders);
  auto response = silent.get();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "h2 mux: request timed out");
  // Giving up is not silent: the server receives RST_STREAM with code 8, CANCEL, and can stop
  // working on the request.
  const H2Frame reset = peer.next(net::h2::kRstStream);
  EXPECT_EQ(reset.stream_id, 1u);
  EXPECT_EQ(reset.payload, hex("00 00 00 08"));
  // The connection goes on.
  auto next = send_async(connection, get("/next"));
  EXPECT_EQ(peer.next(net::h2::kHeaders).stream_id, 3u);
  peer.respond(3, "fine");
  ASSERT_TRUE(next.get());
  // The limits are set for the process and not for this connection, so the defaults are put back
  // for the tests that follow.
  net::seams::set_timeouts(net::Timeouts{});
}

TEST(H2Mux, DroppingAnIdleConnectionEndsItsReaderQuickly) {
  FramePeer peer;
  auto connection = peer.start();
  const auto started = std::chrono::steady_clock::now();
  // The test holds the only reference, so the connection is destroyed within this call, and the
  // time measured includes the wait for its reader to end.
  connection.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
  // at_end() accepts no byte before the end, so an idle connection also closes without sending
  // anything more.
  EXPECT_TRUE(peer.at_end());  // the transport is closed
}

TEST(H2Mux, AStartWhoseWriteFailsReportsIt) {
  // FramePeer is not used here because its start() expects an opening that gets through. The
  // server's end is closed before the connection is started, so the very first write fails.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  net::sys::Socket client(fds[1]);
  ::close(fds[0]);
  auto connection = net::h2::start_h2_connection(net::plain_transport(std::move(client)));
  ASSERT_FALSE(connection);
  // Only the prefix is compared, since what follows it is the text of the failed write.
  EXPECT_EQ(connection.error().rfind("h2 mux preface: ", 0), 0u) << connection.error();
}

}  // namespace h2_mux_test
