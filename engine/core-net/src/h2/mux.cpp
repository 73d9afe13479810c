// HTTP/2 connections on the requesting side: start, sending one request and
// waiting for it, send-side flow control (RFC 9113 §5.1, §5.2, §6.9).
#include <algorithm>
#include <system_error>

#include "base/ascii.h"
#include "h2/mux_state.h"
#include "net/hpack.h"
#include "net/seams.h"

namespace net::h2 {
namespace {

constexpr uint32_t kLastStreamId = 0x7fffffff;

// The request's header block as HEADERS and CONTINUATION frames within the
// server's frame size (RFC 9113 §4.3, §6.10).
void queue_header_block(H2ConnState& state, uint32_t stream_id, const Bytes& block, bool end_stream) {
  const size_t limit = state.peer_max_frame;
  size_t at = 0;
  bool first = true;
  do {
    const size_t take = std::min(limit, block.size() - at);
    H2Frame frame;
    frame.stream_id = stream_id;
    frame.kind = first ? kHeaders : kContinuation;
    if (first && end_stream) frame.flags |= kEndStream;
    if (at + take == block.size()) frame.flags |= kEndHeaders;
    frame.payload.assign(block.begin() + static_cast<ptrdiff_t>(at),
                         block.begin() + static_cast<ptrdiff_t>(at + take));
    queue_frame(state, frame);
    at += take;
    first = false;
  } while (at < block.size());
}

Bytes encode_request_block(const H2Request& request) {
  HeaderList fields;
  fields.reserve(request.headers.size() + 4);
  fields.emplace_back(":method", request.method);
  fields.emplace_back(":scheme", request.scheme);
  fields.emplace_back(":authority", request.authority);
  fields.emplace_back(":path", request.path);
  for (const auto& [name, value] : request.headers) fields.emplace_back(base::to_ascii_lower(name), value);
  return hpack::encode_block(fields);
}

// The caller's stream leaves the table; a free slot may let another caller on.
void release_stream(H2ConnState& state, uint32_t stream_id) {
  state.stream_table.erase(stream_id);
  if (state.active > 0) --state.active;
  state.changed.notify_all();
}

}  // namespace

void wake_all(H2ConnState& state) {
  for (auto& [id, stream] : state.stream_table) stream.wake.notify_all();
  state.changed.notify_all();
}

void fail_connection(H2ConnState& state, std::string text) {
  std::lock_guard guard(state.lock);
  if (!state.error) state.error = std::move(text);
  wake_all(state);
}

void queue_frame(H2ConnState& state, const H2Frame& frame) {
  // Every frame queued here is within the server's frame size, far below the
  // 24-bit limit, so encoding cannot refuse it.
  state.outgoing.push_back(*encode_frame(frame));
}

void queue_ready_data(H2ConnState& state) {
  if (!state.peer_settings_seen) return;
  for (auto& [id, stream] : state.stream_table) {
    if (state.send_window <= 0) return;
    while (stream.sending) {
      const size_t left = stream.send_body.size() - stream.send_at;
      const int64_t window = std::min(state.send_window, stream.send_window);
      if (left > 0 && window <= 0) break;
      const size_t take = std::min({left, static_cast<size_t>(std::max<int64_t>(window, 0)),
                                    static_cast<size_t>(state.peer_max_frame)});
      H2Frame frame;
      frame.stream_id = id;
      frame.kind = kData;
      const auto from = stream.send_body.begin() + static_cast<ptrdiff_t>(stream.send_at);
      frame.payload.assign(from, from + static_cast<ptrdiff_t>(take));
      stream.send_at += take;
      state.send_window -= static_cast<int64_t>(take);
      stream.send_window -= static_cast<int64_t>(take);
      if (stream.send_at == stream.send_body.size()) {
        frame.flags = kEndStream;
        stream.sending = false;
        Bytes().swap(stream.send_body);
        stream.send_at = 0;
      }
      queue_frame(state, frame);
    }
  }
}

H2Connection::H2Connection(std::shared_ptr<H2ConnState> state, std::thread reader)
    : state_(std::move(state)), reader_(std::move(reader)) {}

H2Connection::~H2Connection() {
  {
    std::lock_guard guard(state_->lock);
    state_->closed = true;
  }
  state_->changed.notify_all();
  state_->waker.signal();
  if (reader_.joinable()) reader_.join();
}

base::Result<H2ConnectionRef> start_h2_connection(TransportPtr transport) {
  const Bytes opening = opening_sequence();
  if (auto written = transport->write_all(opening); !written) {
    transport->close();
    return base::fail("h2 mux preface: " + written.error());
  }
  if (transport->is_tls()) {
    if (auto flushed = transport->flush(); !flushed) {
      transport->close();
      return base::fail("h2 mux flush: " + flushed.error());
    }
  }
  auto state = std::make_shared<H2ConnState>();
  if (auto opened = state->waker.open(); !opened) {
    transport->close();
    return base::fail("h2 mux waker: " + opened.error());
  }
  std::thread reader;
  Transport* raw = transport.get();
  try {
    reader = std::thread(reader_loop, std::move(transport), state);
  } catch (const std::system_error&) {
    // The thread never took the transport.
    raw->close();
    return base::fail("failed to spawn thread");
  }
  return std::make_shared<H2Connection>(std::move(state), std::move(reader));
}

std::expected<H2Response, H2Failure> exchange_request(H2Connection& connection, const H2Request& request) {
  H2ConnState& state = connection.state();
  // The encoder keeps no state, so the block is made before taking the lock.
  const Bytes block = encode_request_block(request);
  // Before its stream opens a request has reached nobody.
  auto refused = [](std::string text) { return std::unexpected(H2Failure{std::move(text), true}); };

  std::unique_lock lock(state.lock);
  for (;;) {
    if (state.error) return refused(*state.error);
    if (state.going_away) return refused("h2 mux: connection going away");
    if (state.active < state.max_concurrent) break;
    state.changed.wait(lock);
  }
  if (state.next_stream_id > kLastStreamId) {
    // RFC 9113 §5.1.1: identifiers cannot be reused; a new connection is needed.
    if (!state.error) state.error = "h2 mux: stream identifiers exhausted";
    wake_all(state);
    return refused(*state.error);
  }
  const uint32_t stream_id = state.next_stream_id;
  state.next_stream_id += 2;
  ++state.active;

  H2Stream& stream = state.stream_table[stream_id];
  stream.send_window = state.peer_initial_window;
  stream.last_frame = std::chrono::steady_clock::now();
  queue_header_block(state, stream_id, block, request.body.empty());
  if (!request.body.empty()) {
    stream.send_body = request.body;
    stream.sending = true;
    queue_ready_data(state);
  }
  state.waker.signal();

  const auto limit = timeouts().h2_request;
  for (;;) {
    if (stream.done) {
      H2Response response{stream.status_present ? stream.status : uint16_t{0}, std::move(stream.headers),
                          std::move(stream.body)};
      release_stream(state, stream_id);
      return response;
    }
    if (stream.error) {
      H2Failure failure{std::move(*stream.error), stream.unprocessed};
      release_stream(state, stream_id);
      return std::unexpected(std::move(failure));
    }
    if (state.error) return std::unexpected(H2Failure{*state.error, false, state.lost && !stream.heard});
    const SteadyTime deadline = stream.last_frame + limit;
    if (std::chrono::steady_clock::now() >= deadline) {
      // The connection stays usable: the server is told to drop the stream.
      H2Frame reset{{0, 0, 0, static_cast<uint8_t>(kCancel)}, stream_id, kRstStream, 0};
      queue_frame(state, reset);
      release_stream(state, stream_id);
      state.waker.signal();
      return std::unexpected(H2Failure{"h2 mux: request timed out"});
    }
    stream.wake.wait_until(lock, deadline);
  }
}

base::Result<H2Response> send_request(H2Connection& connection, const H2Request& request) {
  auto response = exchange_request(connection, request);
  if (!response) return base::fail(std::move(response.error().text));
  return std::move(*response);
}

}  // namespace net::h2
