// The reader thread of an HTTP/2 connection: writes what callers queued, reads
// and dispatches the server's frames (RFC 9113 §6), wakes the callers.
#include <poll.h>

#include <charconv>
#include <thread>

#include "h2/mux_state.h"
#include "net/hpack.h"

namespace net::h2 {
namespace {

constexpr size_t kReadSize = 65536;
// A header block being assembled is refused past this size; the decoder's own
// output limit is far below it.
constexpr size_t kMaxHeaderBlock = size_t{1} << 20;
constexpr int kIdlePollMs = 1000;

uint32_t reader_u32(const Bytes& payload) {
  if (payload.size() < 4) return 0;
  return uint32_t{payload[0]} << 24 | uint32_t{payload[1]} << 16 | uint32_t{payload[2]} << 8 | payload[3];
}

uint32_t saturating_add(uint32_t a, size_t b) {
  const uint64_t sum = uint64_t{a} + b;
  return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

// ":status" as an unsigned 16-bit decimal number, an optional '+' first.
std::optional<uint16_t> reader_status(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Room for a body of the announced length, so that a large one is not copied
// as it grows; bounded, since the length is only the server's word.
constexpr size_t kMaxBodyReserve = size_t{128} << 20;

void reserve_body(H2Stream& stream, std::string_view length_text) {
  size_t length = 0;
  const auto [end, error] = std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
  if (error != std::errc() || end != length_text.data() + length_text.size()) return;
  stream.body.reserve(std::min(length, kMaxBodyReserve));
}

class FrameReader {
 public:
  FrameReader(Transport& transport, H2ConnState& state) : transport_(transport), state_(state) {}

  // Until the connection fails or is closed.
  void run() {
    Bytes chunk(kReadSize);
    for (;;) {
      std::deque<Bytes> taken;
      bool finished = false;
      {
        std::lock_guard guard(state_.lock);
        taken.swap(state_.outgoing);
        finished = state_.closed && state_.stream_table.empty() && taken.empty();
        if (state_.error) return;
      }
      if (finished) return;
      if (!write_taken(taken)) return;
      if (!wait_for_input()) continue;
      auto got = transport_.read(chunk);
      if (!got) {
        if (got.error() == sys::kTimedOut) {
          if (transport_.poll_fd() < 0) std::this_thread::yield();
          continue;
        }
        return lose("h2 mux read: " + got.error());
      }
      if (*got == 0) return lose("h2 mux: connection closed");
      input_.insert(input_.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(*got));
      if (!dispatch_input()) return;
    }
  }

 private:
  void fail(std::string text) { fail_connection(state_, std::move(text)); }

  // The transport ended. After a GOAWAY the server may end it any way it
  // likes, and what it left unfinished fails with the GOAWAY's text.
  void lose(std::string text) {
    if (going_away_) return fail("h2 mux: server sent GOAWAY");
    {
      std::lock_guard guard(state_.lock);
      state_.lost = true;
    }
    fail(std::move(text));
  }

  bool write_taken(const std::deque<Bytes>& taken) {
    for (const Bytes& bytes : taken) {
      if (auto written = transport_.write_all(bytes); !written) {
        lose("h2 mux write: " + written.error());
        return false;
      }
    }
    if (!taken.empty() && transport_.is_tls()) {
      if (auto flushed = transport_.flush(); !flushed) {
        lose("h2 mux flush: " + flushed.error());
        return false;
      }
    }
    return true;
  }

  // True when the transport may have bytes; false when only a caller woke us.
  bool wait_for_input() {
    const int fd = transport_.poll_fd();
    if (fd < 0 || transport_.buffered_input()) return true;
    pollfd waiters[2] = {{fd, POLLIN, 0}, {state_.waker.fd(), POLLIN, 0}};
    const int ready = ::poll(waiters, 2, kIdlePollMs);
    if (ready <= 0) return false;
    if (waiters[1].revents) state_.waker.drain();
    return waiters[0].revents != 0;
  }

  // Every complete frame at the front of the input, in order.
  bool dispatch_input() {
    size_t at = 0;
    for (;;) {
      auto parsed = parse_frame(std::span(input_).subspan(at), kClientMaxFrameSize);
      if (!parsed) {
        fail(parsed.error());
        return false;
      }
      if (!*parsed) break;
      at += static_cast<size_t>((*parsed)->consumed);
      if (auto handled = dispatch((*parsed)->frame); !handled) {
        tell_connection_error();
        fail(handled.error());
        return false;
      }
    }
    input_.erase(input_.begin(), input_.begin() + static_cast<ptrdiff_t>(at));
    return true;
  }

  base::Result<void> dispatch(const H2Frame& frame) {
    // RFC 9113 §6.10: nothing may come between a block's frames.
    if (block_ && frame.kind != kContinuation) return base::fail("h2 mux: frame inside a header block");
    switch (frame.kind) {
      case kData: return on_data(frame);
      case kHeaders: return on_headers(frame);
      case kContinuation: return on_continuation(frame);
      case kRstStream: return on_reset(frame);
      case kSettings: return on_settings(frame);
      case kPing: return on_ping(frame);
      case kGoaway: return on_goaway(frame);
      case kWindowUpdate: return on_window_update(frame);
      case kPushPromise:
        // RFC 9113 §8.4: the client sent SETTINGS_ENABLE_PUSH = 0, so a
        // promise is a connection error of type PROTOCOL_ERROR.
        goaway_code_ = kProtocolError;
        return base::fail("h2 mux: PUSH_PROMISE with push disabled");
      default: return {};  // PRIORITY and unknown types
    }
  }

  // RFC 9113 §6.8: streams above the last stream id were never processed and
  // fail at once as such; those at or below it may still finish, until the
  // server closes the connection.
  base::Result<void> on_goaway(const H2Frame& frame) {
    auto goaway = parse_goaway(frame);
    if (!goaway) {
      goaway_code_ = kProtocolError;
      return base::fail(goaway.error());
    }
    going_away_ = true;
    {
      std::lock_guard guard(state_.lock);
      state_.going_away = true;
      for (auto& [id, stream] : state_.stream_table) {
        if (id <= goaway->last_stream_id || stream.done || stream.error) continue;
        stream.error = "h2 mux: stream above the last one GOAWAY named";
        stream.unprocessed = true;
        stream.sending = false;
        stream.wake.notify_one();
      }
    }
    state_.changed.notify_all();
    return {};
  }

  // A connection error the server is told of (RFC 9113 §5.4.1): a GOAWAY
  // with its code, written at once and best effort, as the connection ends
  // here. No server-initiated stream is ever accepted, so the last is 0.
  void tell_connection_error() {
    if (!goaway_code_) return;
    const Bytes goaway = *encode_frame(goaway_frame(0, *goaway_code_));
    if (transport_.write_all(goaway) && transport_.is_tls()) (void)transport_.flush();
  }

  // Frames the reader itself sends go behind what is queued, in order.
  void queue_reply(const H2Frame& frame) {
    std::lock_guard guard(state_.lock);
    queue_frame(state_, frame);
  }

  base::Result<void> on_data(const H2Frame& frame) {
    auto data = strip_padding(frame);
    if (!data) return base::fail(data.error());
    const size_t length = frame.payload.size();  // padding counts against the window
    connection_unacked_ = saturating_add(connection_unacked_, length);
    {
      std::lock_guard guard(state_.lock);
      auto found = state_.stream_table.find(frame.stream_id);
      if (found != state_.stream_table.end()) {
        H2Stream& stream = found->second;
        stream.last_frame = std::chrono::steady_clock::now();
        stream.heard = true;
        bool reset = false;
        if (!stream.error && !stream.done) {
          if (stream.body.size() + data->size() > kMaxStreamBody) {
            stream.error = "response too large";
            reset = true;
            queue_frame(state_, H2Frame{{0, 0, 0, static_cast<uint8_t>(kCancel)}, frame.stream_id, kRstStream, 0});
          } else {
            stream.body.insert(stream.body.end(), data->begin(), data->end());
          }
        }
        stream.unacked = saturating_add(stream.unacked, length);
        if (stream.unacked >= kWindowUpdateThreshold && !reset) {
          queue_frame(state_, window_update(frame.stream_id, stream.unacked));
          stream.unacked = 0;
        }
        if (frame.flags & kEndStream) stream.done = true;
        if (reset || stream.done) stream.wake.notify_one();
      }
      if (connection_unacked_ >= kWindowUpdateThreshold) {
        queue_frame(state_, window_update(0, connection_unacked_));
        connection_unacked_ = 0;
      }
    }
    return {};
  }

  base::Result<void> on_headers(const H2Frame& frame) {
    auto fragment = strip_padding(frame);
    if (!fragment) return base::fail(fragment.error());
    block_ = Block{frame.stream_id, std::move(*fragment), (frame.flags & kEndStream) != 0};
    return finish_block_if_ended(frame);
  }

  base::Result<void> on_continuation(const H2Frame& frame) {
    if (!block_ || block_->stream_id != frame.stream_id) return base::fail("h2 mux: unexpected CONTINUATION");
    if (block_->bytes.size() + frame.payload.size() > kMaxHeaderBlock) {
      return base::fail("h2 mux: header block too large");
    }
    block_->bytes.insert(block_->bytes.end(), frame.payload.begin(), frame.payload.end());
    return finish_block_if_ended(frame);
  }

  // A whole block is decoded even for a stream nobody waits for, so that the
  // decoder's table stays in step with the server's encoder (RFC 7541 §2.2).
  base::Result<void> finish_block_if_ended(const H2Frame& frame) {
    if (!(frame.flags & kEndHeaders)) return {};
    Block block = std::move(*block_);
    block_.reset();
    auto fields = hpack::decode_block(decoder_, block.bytes);
    if (!fields) {
      // RFC 9113 §4.3: a block that does not decode leaves the two tables
      // out of step, so the whole connection fails.
      goaway_code_ = kCompressionError;
      return base::fail(fields.error());
    }
    {
      std::lock_guard guard(state_.lock);
      auto found = state_.stream_table.find(block.stream_id);
      if (found == state_.stream_table.end()) return {};
      H2Stream& stream = found->second;
      stream.last_frame = std::chrono::steady_clock::now();
      stream.heard = true;
      if (stream.error) return {};
      for (const auto& [name, value] : *fields) stream.header_bytes += name.size() + value.size();
      if (stream.header_bytes > kMaxResponseHeaderBytes) {
        stream.error = "response headers too large";
        queue_frame(state_, H2Frame{{0, 0, 0, static_cast<uint8_t>(kCancel)}, block.stream_id, kRstStream, 0});
        stream.wake.notify_one();
        return {};
      }
      for (auto& [name, value] : *fields) {
        if (name == ":status") {
          const auto status = reader_status(value);
          if (!status) {
            stream.status_present = false;
          } else if (*status < 100 || *status > 199) {
            stream.status = *status;
            stream.status_present = true;
          }
        } else if (name.empty() || name.front() != ':') {
          if (name == "content-length" && stream.body.empty()) reserve_body(stream, value);
          stream.headers.emplace_back(std::move(name), std::move(value));
        }
      }
      if (block.end_stream) {
        stream.done = true;
        stream.wake.notify_one();
      }
    }
    return {};
  }

  base::Result<void> on_reset(const H2Frame& frame) {
    const uint32_t code = reader_u32(frame.payload);
    {
      std::lock_guard guard(state_.lock);
      auto found = state_.stream_table.find(frame.stream_id);
      if (found == state_.stream_table.end()) return {};
      found->second.error = "h2 mux: stream reset (error " + std::to_string(code) + ")";
      found->second.unprocessed = code == kRefusedStream;  // RFC 9113 §8.7
      found->second.wake.notify_one();
    }
    return {};
  }

  base::Result<void> on_settings(const H2Frame& frame) {
    if (frame.flags & kAck) return {};
    auto settings = parse_settings(frame.payload);
    if (!settings) return base::fail(settings.error());
    {
      std::lock_guard guard(state_.lock);
      state_.peer_settings_seen = true;
      for (const H2Setting& setting : *settings) {
        if (setting.id == kMaxConcurrentStreams) {
          state_.max_concurrent = setting.value == 0 ? 1 : setting.value;
        } else if (setting.id == kInitialWindowSize) {
          // RFC 9113 §6.9.2: the change applies to every open stream's window.
          if (setting.value > kMaxWindow) return base::fail("h2 mux: flow-control window overflow");
          const int64_t delta = int64_t{setting.value} - state_.peer_initial_window;
          state_.peer_initial_window = setting.value;
          for (auto& [id, stream] : state_.stream_table) {
            stream.send_window += delta;
            if (stream.send_window > kMaxWindow) return base::fail("h2 mux: flow-control window overflow");
          }
        } else if (setting.id == kMaxFrameSize) {
          // RFC 9113 §6.5.2: only 16,384 to 16,777,215 are allowed.
          if (setting.value >= kDefaultMaxFrame && setting.value <= kMaxEncodablePayload) {
            state_.peer_max_frame = setting.value;
          }
        }
      }
      queue_ready_data(state_);
      // Behind every frame queued under the old values: the server applies
      // its settings once it reads the acknowledgement (RFC 9113 §6.5.3).
      queue_frame(state_, H2Frame{{}, 0, kSettings, kAck});
    }
    state_.changed.notify_all();
    return {};
  }

  base::Result<void> on_ping(const H2Frame& frame) {
    if (frame.flags & kAck) return {};
    queue_reply(H2Frame{frame.payload, 0, kPing, kAck});
    return {};
  }

  base::Result<void> on_window_update(const H2Frame& frame) {
    if (frame.payload.size() != 4) return base::fail("h2 mux: bad WINDOW_UPDATE");
    const int64_t increment = reader_u32(frame.payload) & 0x7fffffff;
    std::lock_guard guard(state_.lock);
    if (frame.stream_id == 0) {
      state_.send_window += increment;
      if (state_.send_window > kMaxWindow) return base::fail("h2 mux: flow-control window overflow");
    } else {
      auto found = state_.stream_table.find(frame.stream_id);
      if (found == state_.stream_table.end()) return {};
      found->second.send_window += increment;
      found->second.last_frame = std::chrono::steady_clock::now();
      if (found->second.send_window > kMaxWindow) return base::fail("h2 mux: flow-control window overflow");
    }
    queue_ready_data(state_);
    return {};
  }

  struct Block {
    uint32_t stream_id = 0;
    Bytes bytes;
    bool end_stream = false;
  };

  Transport& transport_;
  H2ConnState& state_;
  hpack::HpackDecoder decoder_;
  Bytes input_;
  uint32_t connection_unacked_ = 0;
  std::optional<Block> block_;
  std::optional<uint32_t> goaway_code_;  // set with a failure the server is told of
  bool going_away_ = false;
};

}  // namespace

void reader_loop(TransportPtr transport, std::shared_ptr<H2ConnState> state) {
  {
    FrameReader reader(*transport, *state);
    reader.run();
  }
  transport->close();
}

}  // namespace net::h2
