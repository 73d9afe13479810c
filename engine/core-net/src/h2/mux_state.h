#pragma once
// What the requesting threads and the reader thread of one HTTP/2 connection
// share, under its one mutex; and the reader's own steps.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "h2/reader_waker.h"
#include "net/h2_mux.h"

namespace net::h2 {

using SteadyTime = std::chrono::steady_clock::time_point;

// RFC 9113 §6.5.2 defaults, in force until the server's SETTINGS say otherwise.
inline constexpr int64_t kDefaultWindow = 65535;
inline constexpr uint32_t kDefaultMaxFrame = 16384;
inline constexpr int64_t kMaxWindow = 0x7fffffff;
// The receive windows are topped up once this much arrived since the last update.
inline constexpr uint32_t kWindowUpdateThreshold = 1 << 20;
inline constexpr uint32_t kCancel = 8;  // RST_STREAM error code CANCEL
// The names and values of every header block of one response together, as
// the HTTP/1.1 reader bounds every head of one exchange.
inline constexpr size_t kMaxResponseHeaderBytes = 262144;

struct H2Stream {
  HeaderList headers;
  Bytes body;
  std::optional<std::string> error;
  bool unprocessed = false;  // with `error`: the server never acted on it, a new connection may
  bool heard = false;        // a frame of its response arrived
  uint16_t status = 0;
  bool status_present = false;
  bool done = false;
  uint32_t unacked = 0;  // DATA bytes received since this stream's last WINDOW_UPDATE
  size_t header_bytes = 0;
  // The request body not yet queued, and what the server lets this stream send.
  Bytes send_body;
  size_t send_at = 0;
  bool sending = false;
  int64_t send_window = kDefaultWindow;
  SteadyTime last_frame;  // when the stream was opened or last heard of
  // Its caller waits here, so that news of one stream wakes one thread.
  std::condition_variable wake;
};

struct H2ConnState {
  std::mutex lock;
  std::condition_variable changed;  // a stream slot came free or the connection failed
  std::deque<Bytes> outgoing;  // encoded frames for the reader thread to write
  std::optional<std::string> error;
  std::map<uint32_t, H2Stream> stream_table;  // ordered: older streams' bodies go first
  uint32_t next_stream_id = 1;
  uint32_t active = 0;
  uint32_t max_concurrent = 100;
  bool closed = false;
  // A GOAWAY arrived (RFC 9113 §6.8): no new stream opens here; the streams
  // up to its last stream id may still finish.
  bool going_away = false;
  // The connection ended by a read or write failure or the server closing it
  // without a GOAWAY; `error` says which.
  bool lost = false;
  // Send-side flow control (RFC 9113 §5.2, §6.9.2).
  int64_t send_window = kDefaultWindow;
  int64_t peer_initial_window = kDefaultWindow;
  uint32_t peer_max_frame = kDefaultMaxFrame;
  // Bodies wait for the server's first SETTINGS: a server that lowers
  // INITIAL_WINDOW_SIZE there may reset a stream that sent by the default.
  bool peer_settings_seen = false;
  ReaderWaker waker;
};

// Records the connection's first error and wakes every waiter.
void fail_connection(H2ConnState& state, std::string text);
// Wakes every waiting caller. The lock is held.
void wake_all(H2ConnState& state);
// Queues as much of every stream's waiting body as both windows allow, in
// frames no larger than the server's MAX_FRAME_SIZE. The lock is held.
void queue_ready_data(H2ConnState& state);
// Queues an already encoded frame. The lock is held.
void queue_frame(H2ConnState& state, const H2Frame& frame);
// The reader thread's body; closes the transport when it ends.
void reader_loop(TransportPtr transport, std::shared_ptr<H2ConnState> state);

}  // namespace net::h2
