// WebSockets: the thread that holds one connection, and the script thread's
// socket host that holds the page's ends of its channels. A command wakes
// the socket thread at once (an eventfd polled beside the socket); with
// nothing to do it waits at most kSocketWait at a time.
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "net/websocket.h"
#include "url/url.h"
#include "webapi/thread_registry.h"

namespace js {

namespace {

constexpr std::chrono::milliseconds kSocketWait{150};
// How long a socket that sent its close frame waits for the peer's.
constexpr std::chrono::milliseconds kCloseWait{2000};
// RFC 6455 §7.4.1: a normal closure; 1006 when the connection ended without
// a close frame.
constexpr uint16_t kNormalClosure = 1000;
constexpr uint16_t kAbnormalClosure = 1006;

// What the page asks of its socket's thread.
struct SocketCommand {
  enum class Kind : uint8_t { Text, Binary, Close };
  Kind kind = Kind::Text;
  std::string data;  // the message, or the close reason
  std::optional<uint16_t> code;
  bool while_connecting = false;  // close() before the page heard open
};
using SocketOrder = std::optional<SocketCommand>;  // none: close with 1000 (a page start)

class PageSocketHost final : public WebSocketHost {
 public:
  ThreadRegistry<SocketEvent, SocketOrder> registry;
  uint64_t next_id = 1;

  uint64_t activity = 0;

  std::optional<SocketEvent> poll_event() override {
    std::optional<SocketEvent> e = registry.poll();
    if (e) ++activity;
    return e;
  }
  void remove(uint64_t socket) override { registry.remove(socket); }
  size_t live_sockets() override { return registry.count(); }
  uint64_t event_counter() override { return activity; }
};

thread_local PageSocketHost t_sockets;

// Spawning installs the host among the thread's event hosts; the other
// operations only reach the thread's registry.
PageSocketHost& socket_host() {
  install_event_host<WebSocketHost>(&EventHosts::websocket, &t_sockets);
  return t_sockets;
}

SocketEvent socket_event(uint64_t id, uint8_t kind, std::string payload = {}) { return {id, kind, std::move(payload)}; }
SocketEvent socket_close_event(uint64_t id, uint16_t code, bool clean, std::string reason = {}) {
  SocketEvent e{id, 3, std::move(reason)};
  e.code = code;
  e.was_clean = clean;
  return e;
}

// The socket thread's end of the event channel: every event it reports
// carries the message bytes written so far, which the page takes off its
// bufferedAmount as the event is delivered.
struct SocketReports {
  base::Sender<SocketEvent>& channel;
  uint64_t sent = 0;
  // As the channel's send: the event handed back once the page's end is
  // gone.
  std::optional<SocketEvent> send(SocketEvent e) {
    e.sent = sent;
    return channel.send(std::move(e));
  }
};

void fail_socket(uint64_t id, SocketReports& events, std::string text) {
  (void)events.send(socket_event(id, 2, std::move(text)));
  (void)events.send(socket_close_event(id, kAbnormalClosure, false));
}

enum class SocketStep : uint8_t { Go, End };

// RFC 6455 §7.1.2-7.1.4: after our close frame, messages still arriving are
// dropped until the peer's close frame; its code and reason are the close
// event's. No answer within kCloseWait is an unclean 1006.
void finish_closing(uint64_t id, net::WebSocket& socket, SocketReports& events) {
  const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
  while (std::chrono::steady_clock::now() < deadline) {
    net::WsRead read = socket.read_message();
    if (read.kind == net::WsRead::Kind::Closed) {
      (void)events.send(socket_close_event(id, read.close_code, read.clean, read.clean ? std::move(read.text) : ""));
      return;
    }
  }
  (void)events.send(socket_close_event(id, kAbnormalClosure, false));
}

// Every queued command goes out before the socket is read again.
SocketStep run_commands(uint64_t id, net::WebSocket& socket, base::Receiver<SocketOrder>& commands,
                        SocketReports& events) {
  while (std::optional<SocketOrder> command = commands.try_recv()) {
    if (!*command) {
      (void)socket.send_close(kNormalClosure);
      (void)events.send(socket_close_event(id, kNormalClosure, true));
      return SocketStep::End;
    }
    SocketCommand& c = **command;
    if (c.kind == SocketCommand::Kind::Close && c.while_connecting) {
      fail_socket(id, events, "closed before the connection was established");
      return SocketStep::End;
    }
    if (c.kind == SocketCommand::Kind::Close) {
      if (!socket.send_close(c.code, c.data)) {
        (void)events.send(socket_close_event(id, kAbnormalClosure, false));
        return SocketStep::End;
      }
      finish_closing(id, socket, events);
      return SocketStep::End;
    }
    base::Result<void> sent =
        c.kind == SocketCommand::Kind::Binary ? socket.send_binary(c.data) : socket.send_text(c.data);
    if (!sent) {
      (void)events.send(socket_close_event(id, kAbnormalClosure, false));
      return SocketStep::End;
    }
    events.sent += c.data.size();
  }
  return commands.disconnected() ? SocketStep::End : SocketStep::Go;
}

void websocket_thread_main(uint64_t id, std::string url_text, base::Receiver<SocketOrder> commands,
                           base::Sender<SocketEvent> channel, std::shared_ptr<net::Waker> waker) {
  SocketReports events{channel};
  std::optional<url::Url> target = url::parse(url_text);
  if (!target) return fail_socket(id, events, "invalid url: " + url_text);
  base::Result<net::WebSocket> connected = net::WebSocket::connect(*target);
  if (!connected) return fail_socket(id, events, connected.error());
  net::WebSocket& socket = *connected;
  socket.set_read_timeout(kSocketWait);
  // WebSockets §3.2 close() while connecting fails the connection: the page
  // hears error and an unclean close, never open. (Nothing else can be
  // queued before open: send() throws then.)
  // A close() that comes later but before the page heard open carries
  // `while_connecting` and fails the connection the same way.
  std::vector<SocketOrder> early;
  while (std::optional<SocketOrder> command = commands.try_recv()) early.push_back(std::move(*command));
  for (const SocketOrder& command : early)
    if (command && command->kind == SocketCommand::Kind::Close && command->while_connecting)
      return fail_socket(id, events, "closed before the connection was established");
  if (events.send(socket_event(id, 0))) return;
  // What was asked before the connection stood goes out now, in order.
  if (!early.empty()) {
    auto [replay, replayed] = base::make_channel<SocketOrder>();
    for (SocketOrder& command : early) (void)replay.send(std::move(command));
    // `replay` is still held, so End here means a close or a failed send.
    if (run_commands(id, socket, replayed, events) == SocketStep::End) return;
  }
  for (;;) {
    if (run_commands(id, socket, commands, events) == SocketStep::End) return;
    if (!socket.wait_for_input(waker->fd(), kSocketWait)) {
      waker->drain();
      continue;
    }
    net::WsRead read = socket.read_message();
    switch (read.kind) {
      case net::WsRead::Kind::Text:
        if (events.send(socket_event(id, 1, std::move(read.text)))) return;
        break;
      case net::WsRead::Kind::Binary: {
        SocketEvent e = socket_event(id, 1, std::move(read.text));
        e.binary = true;
        if (events.send(std::move(e))) return;
        break;
      }
      case net::WsRead::Kind::TimedOut: break;
      case net::WsRead::Kind::Closed:
        // RFC 6455 §5.5.1: a close frame is answered with one.
        if (read.clean) (void)socket.send_close(read.close_code == 1005 ? kNormalClosure : read.close_code);
        (void)events.send(socket_close_event(id, read.close_code, read.clean, std::move(read.text)));
        return;
    }
  }
}

}  // namespace

uint64_t spawn_websocket(std::string url) {
  PageSocketHost& host = socket_host();
  const uint64_t id = host.next_id++;
  auto refuse = [&](std::string text) {
    host.registry.add(id, threadless_entry<SocketEvent, SocketOrder>(
                              {socket_event(id, 2, std::move(text)), socket_close_event(id, kAbnormalClosure, false)}));
    return id;
  };
  if (host.registry.count() >= kMaxSocketsPerPage) return refuse("too many sockets");
  // The private-network rule of fetches holds for sockets too.
  if (std::optional<url::Url> target = url::parse(url); target && private_network_refused(*target))
    return refuse("cors");
  if (std::optional<url::Url> target = url::parse(url); target && request_port_blocked(*target))
    return refuse("bad port");
  auto waker = std::make_shared<net::Waker>();
  (void)waker->open();  // without one the thread still wakes every kSocketWait
  auto [commands, command_receiver] = base::make_channel<SocketOrder>();
  auto [event_sender, events] = base::make_channel<SocketEvent>();
  try {
    std::thread(websocket_thread_main, id, std::move(url), std::move(command_receiver), std::move(event_sender),
                waker)
        .detach();
  } catch (const std::system_error&) {
    return refuse("no thread");
  }
  host.registry.add(id, {std::move(commands), std::move(events), std::move(waker)});
  return id;
}

void ws_host_send(uint64_t id, std::string data, bool binary) {
  t_sockets.registry.command(
      id, SocketCommand{binary ? SocketCommand::Kind::Binary : SocketCommand::Kind::Text, std::move(data), {}});
}
void ws_host_close(uint64_t id, std::optional<uint16_t> code, std::string reason, bool while_connecting) {
  t_sockets.registry.command(id, SocketCommand{SocketCommand::Kind::Close, std::move(reason), code, while_connecting});
}
void ws_host_remove(uint64_t id) { t_sockets.registry.remove(id); }
void ws_host_reset() { t_sockets.registry.reset(); }
std::optional<SocketEvent> ws_host_poll_event() { return t_sockets.poll_event(); }
size_t ws_host_count() { return t_sockets.registry.count(); }
size_t ws_host_connection_count() { return t_sockets.registry.count_with_waker(); }

}  // namespace js
