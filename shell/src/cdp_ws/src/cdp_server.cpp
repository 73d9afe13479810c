// The listener, the request head, the websocket session, its writer and its
// pause poller over Boost.Beast and Boost.Asio; kept to this one file.
#include "cdp_ws/cdp_server.h"

#include <array>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>
#include <thread>

#include "cdp_ws/cdp_forward_event.h"

namespace cdp_ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kNetworkThreads = 2;
// One read takes at most this much of a message.
constexpr size_t kReadPart = 64 * 1024;

std::optional<std::string> field_of(const http::request<http::empty_body>& req, http::field f) {
  auto it = req.find(f);
  if (it == req.end()) return std::nullopt;
  return std::string(it->value());
}

RequestHead head_of(const http::request<http::empty_body>& req) {
  RequestHead head;
  head.target = std::string(req.target());
  head.host = field_of(req, http::field::host);
  head.origin = field_of(req, http::field::origin);
  head.upgrade = websocket::is_upgrade(req);
  return head;
}

struct Shared {
  CdpCallbacks callbacks;
  std::vector<std::string> allowed_origins;
  uint16_t port = 0;
  std::atomic<size_t> connections{0};
  asio::thread_pool* blocking = nullptr;
};

// Holds one of the connection cap's places while it lives.
struct ConnectionSlot {
  std::shared_ptr<Shared> shared;
  explicit ConnectionSlot(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
  ~ConnectionSlot() { shared->connections.fetch_sub(1); }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
};

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(tcp::socket socket, std::shared_ptr<Shared> shared, std::unique_ptr<ConnectionSlot> slot)
      : ws_(std::move(socket)), shared_(std::move(shared)), slot_(std::move(slot)), poll_(ws_.get_executor()) {}

  void start(http::request<http::empty_body> req) {
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.handshake_timeout = std::chrono::seconds(kHeadSeconds);
    ws_.set_option(timeouts);
    // The message cap is counted here, part by part, rather than left to the
    // websocket layer, whose own failure path may reset the connection
    // before its close frame (1009) reaches the peer.
    ws_.read_message_max(0);
    ws_.async_accept(req, beast::bind_front_handler(&WebSocketSession::on_accept, shared_from_this()));
  }

 private:
  void on_accept(beast::error_code ec) {
    if (ec) return;
    std::weak_ptr<WebSocketSession> weak = weak_from_this();
    outbox_.set_wake([weak, ex = ws_.get_executor()] {
      asio::post(ex, [weak] {
        if (auto self = weak.lock()) self->write_next();
      });
    });
    schedule_poll();
    read_next();
  }

  void read_next() {
    buffer_.clear();
    read_part();
  }

  void read_part() {
    ws_.async_read_some(buffer_, kReadPart,
                        beast::bind_front_handler(&WebSocketSession::on_read, shared_from_this()));
  }

  void on_read(beast::error_code ec, size_t) {
    if (ec) {
      end_reading();
      return;
    }
    if (buffer_.size() > kMaxMessageBytes) {
      refuse_oversized();
      return;
    }
    if (!ws_.is_message_done()) {
      read_part();
      return;
    }
    if (!ws_.got_text()) {
      read_next();  // binary messages are ignored
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.clear();
    auto self = shared_from_this();
    // The dispatcher waits for the engine: on the blocking pool, never here.
    asio::post(*shared_->blocking, [self, text = std::move(text)] {
      std::string reply;
      try {
        reply = cdp_dispatch(text, self->shared_->callbacks, self->state_, self->outbox_);
      } catch (...) {
        reply.clear();
      }
      asio::post(self->ws_.get_executor(), [self, reply = std::move(reply)]() mutable {
        if (!reply.empty() && !self->outbox_.send(std::move(reply))) {
          self->end_reading();
          return;
        }
        if (self->outbox_.overflowed()) {
          self->end_reading();
          return;
        }
        self->read_next();
      });
    });
  }

  // A message past the cap closes this session (1009, RFC 6455 §7.4.1); the
  // close handshake reads away the rest of it.
  void refuse_oversized() {
    buffer_.clear();
    reading_done_ = true;
    closing_ = true;
    poll_.cancel();
    outbox_.close();
    ws_.async_close(websocket::close_code::too_big, [self = shared_from_this()](beast::error_code) {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
  }

  void schedule_poll() {
    poll_.expires_after(kPausePollPeriod);
    poll_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->reading_done_) return;
      std::optional<std::pair<bool, std::string>> probe;
      if (self->shared_->callbacks.probe) probe = self->shared_->callbacks.probe();
      if (std::optional<std::string> event = self->watch_.step(probe)) {
        if (!self->outbox_.send(std::move(*event))) return;
      }
      self->schedule_poll();
    });
  }

  void write_next() {
    if (writing_ || closing_) return;
    if (outbox_.overflowed()) {
      // A client that reads too slowly: the session is closed as a policy breach.
      closing_ = true;
      poll_.cancel();
      ws_.async_close(websocket::close_code::policy_error, [self = shared_from_this()](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
      });
      return;
    }
    std::optional<std::string> next = outbox_.pop();
    if (!next) {
      if (reading_done_) finish();
      return;
    }
    writing_ = true;
    current_ = std::move(*next);
    ws_.text(true);
    ws_.async_write(asio::buffer(current_), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->writing_ = false;
      self->current_.clear();
      if (ec) {
        self->outbox_.close();
        self->reading_done_ = true;
        self->finish();
        return;
      }
      self->write_next();
    });
  }

  void end_reading() {
    reading_done_ = true;
    poll_.cancel();
    outbox_.close();
    write_next();
  }

  // The writer has emptied the outbox: the connection goes, without a close
  // message of the server's own. Our side is shut first and what the peer
  // still sends is read away (for at most a few seconds), so a close frame
  // already written reaches it instead of being lost to a reset.
  void finish() {
    if (closing_) return;
    closing_ = true;
    poll_.cancel();
    beast::error_code ignored;
    beast::tcp_stream& tcp_layer = beast::get_lowest_layer(ws_);
    tcp_layer.socket().shutdown(tcp::socket::shutdown_send, ignored);
    tcp_layer.expires_after(std::chrono::seconds(kHeadSeconds));
    drain();
  }

  void drain() {
    beast::get_lowest_layer(ws_).async_read_some(
        asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t) {
          if (!ec) return self->drain();
          beast::error_code ignored;
          beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<ConnectionSlot> slot_;
  asio::steady_timer poll_;
  beast::flat_buffer buffer_;
  CdpConnState state_;
  CdpOutbox outbox_;
  PauseWatch watch_;
  std::string current_;
  std::array<char, 16 * 1024> scratch_{};
  bool writing_ = false;
  bool reading_done_ = false;
  bool closing_ = false;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, std::shared_ptr<Shared> shared, std::unique_ptr<ConnectionSlot> slot)
      : stream_(std::move(socket)), shared_(std::move(shared)), slot_(std::move(slot)) {}

  void start() {
    parser_.emplace();
    parser_->header_limit(kMaxHeadBytes);
    stream_.expires_after(std::chrono::seconds(kHeadSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&HttpConnection::on_head, shared_from_this()));
  }

 private:
  void on_head(beast::error_code ec, size_t) {
    // A head too large, too slow or malformed: the connection is closed.
    if (ec) return close();
    http::request<http::empty_body> req = parser_->release();
    HeadAnswer answer = cdp_answer_head(head_of(req), shared_->port, shared_->allowed_origins);
    if (answer.kind == HeadAnswer::Kind::Upgrade) {
      std::make_shared<WebSocketSession>(stream_.release_socket(), shared_, std::move(slot_))->start(std::move(req));
      return;
    }
    response_ = std::move(answer.response);
    asio::async_write(stream_, asio::buffer(response_),
                      [self = shared_from_this()](beast::error_code, size_t) { self->close(); });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<ConnectionSlot> slot_;
  beast::flat_buffer buffer_{kMaxHeadBytes};
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::string response_;
};

// A connection past the cap: told so, then closed.
void refuse_connection(tcp::socket socket) {
  auto s = std::make_shared<tcp::socket>(std::move(socket));
  asio::async_write(*s, asio::buffer(too_many_connections_response()), [s](beast::error_code, size_t) {
    beast::error_code ignored;
    s->shutdown(tcp::socket::shutdown_both, ignored);
    s->close(ignored);
  });
}

}  // namespace

struct CdpServer::Impl {
  asio::io_context io;
  asio::thread_pool blocking{kMaxConnections + 2};
  tcp::acceptor acceptor{io};
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::vector<std::thread> threads;

  void accept_next() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (!ec) {
        if (shared->connections.fetch_add(1) >= kMaxConnections) {
          shared->connections.fetch_sub(1);
          refuse_connection(std::move(socket));
        } else {
          auto slot = std::make_unique<ConnectionSlot>(shared);
          std::make_shared<HttpConnection>(std::move(socket), shared, std::move(slot))->start();
        }
      }
      if (acceptor.is_open()) accept_next();
    });
  }

  ~Impl() {
    io.stop();
    for (std::thread& t : threads) t.join();
    blocking.stop();
    blocking.join();
  }
};

CdpServer::CdpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CdpServer::~CdpServer() = default;
uint16_t CdpServer::port() const { return impl_->shared->port; }

std::unique_ptr<CdpServer> cdp_listen(uint16_t port, CdpCallbacks callbacks, std::vector<std::string> allowed_origins) {
  auto impl = std::make_unique<CdpServer::Impl>();
  beast::error_code ec;
  const tcp::endpoint wanted(asio::ip::make_address_v4("127.0.0.1"), port);
  impl->acceptor.open(wanted.protocol(), ec);
  if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(wanted, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  tcp::endpoint bound;
  if (!ec) bound = impl->acceptor.local_endpoint(ec);
  if (ec) {
    std::fprintf(stderr, "engine: CDP ws bind failed on port %u: %s\n", static_cast<unsigned>(port),
                 ec.message().c_str());
    return nullptr;
  }
  impl->shared->callbacks = std::move(callbacks);
  impl->shared->allowed_origins = std::move(allowed_origins);
  impl->shared->port = bound.port();
  impl->shared->blocking = &impl->blocking;
  std::fprintf(stderr, "engine: CDP ws transport on %s\n", websocket_url(bound.port()).c_str());
  impl->accept_next();
  for (size_t i = 0; i < kNetworkThreads; ++i) impl->threads.emplace_back([io = &impl->io] { io->run(); });
  return std::make_unique<CdpServer>(std::move(impl));
}

std::optional<RequestHead> parse_request_head(std::string_view bytes) {
  http::request_parser<http::empty_body> parser;
  parser.header_limit(kMaxHeadBytes);
  parser.eager(false);
  beast::error_code ec;
  size_t used = 0;
  while (used < bytes.size() && !parser.is_header_done()) {
    const size_t n = parser.put(asio::buffer(bytes.data() + used, bytes.size() - used), ec);
    if (ec == http::error::need_more) return std::nullopt;
    if (ec) return std::nullopt;
    if (n == 0) return std::nullopt;
    used += n;
  }
  if (!parser.is_header_done()) return std::nullopt;
  return head_of(parser.get());
}

}  // namespace cdp_ws
