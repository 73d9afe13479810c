#pragma once
// The loopback harness of the network tests: free ports, temporary folders,
// peer processes started by the test and stopped by their process id, and a
// throw-away PKI made with the openssl tool.
#include <sys/types.h>

#include <cstdint>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "net/sys.h"

namespace loopback {

// A TCP port on 127.0.0.1 that was free a moment ago.
uint16_t free_port();

// A TCP socket listening on 127.0.0.1 (any free port); connections wait in its
// backlog until accept() takes one.
class Listener {
 public:
  Listener();
  uint16_t port() const { return port_; }
  int fd() const { return socket_.fd(); }
  net::sys::Socket accept();

 private:
  net::sys::Socket socket_;
  uint16_t port_ = 0;
};

// An HTTP/1.1 peer in a thread of the test: for every request it reads (head,
// then a Content-Length body) it asks `answer` for the bytes to send back.
// Each connection runs in its own thread; the destructor stops them all.
class ScriptedServer {
 public:
  struct Reply {
    std::string bytes;
    bool close = false;  // end the connection after sending
  };
  // (request bytes, index of the connection, index of the request on it)
  using Answer = std::function<Reply(const std::string& request, int connection, int request_index)>;
  explicit ScriptedServer(Answer answer);
  ~ScriptedServer();
  uint16_t port() const { return listener_.port(); }
  int accepts() const { return accepts_.load(); }
  // Every request received so far, in arrival order.
  std::vector<std::string> requests();
  // Closes every open connection from the server's side.
  void drop_connections();

 private:
  void serve(net::sys::Socket socket, int connection);
  void serve_requests(const net::sys::Socket& socket, int connection);
  Listener listener_;
  Answer answer_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepts_{0};
  std::mutex lock_;
  std::vector<std::string> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// An unmasked WebSocket frame as a server sends it (FIN set).
std::vector<uint8_t> server_frame(uint8_t opcode, std::string_view payload);

// A WebSocket peer in a thread of the test for `connections` connections, one
// after another: it answers the opening handshake, echoes each text message,
// answers the text "close" with a close frame of code 4001 and "drop" by
// ending the connection, and echoes a client's close frame. The destructor
// waits for the connections to end.
class WebSocketEcho {
 public:
  explicit WebSocketEcho(int connections);
  ~WebSocketEcho();
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(listener_.port()) + "/echo"; }
  // Waits for the connections to end.
  void join();
  // The status codes of the client close frames received, in order.
  std::vector<int> client_close_codes();

 private:
  void serve(net::sys::Socket socket);
  Listener listener_;
  std::mutex lock_;
  std::vector<int> close_codes_;
  std::thread thread_;
};

// A folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs a program to its end; true when it exits with status 0. Its output goes to `log`.
bool run(const std::vector<std::string>& argv, const std::string& log = "/dev/null");

// A peer process. start() returns once the peer accepts TCP connections on
// 127.0.0.1:port (at most `wait_seconds`); the destructor stops it by its id.
class Peer {
 public:
  Peer() = default;
  Peer(Peer&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  Peer& operator=(Peer&&) = delete;
  ~Peer() { stop(); }
  // False when the program could not be started or never accepted. The wait is
  // generous: a Python peer can take seconds to start on a loaded machine.
  bool start(const std::vector<std::string>& argv, uint16_t port, const std::string& log = "/dev/null",
             double wait_seconds = 20);
  void stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// nginx in the foreground, its files in `dir`, with `servers` (server blocks)
// inside its http block; true once 127.0.0.1:port accepts.
bool start_nginx(Peer& peer, const TempDir& dir, const std::string& servers, uint16_t port);

// Certificates made at test time: a CA, servers for "a.test", "hsts.test" and 127.0.0.1
// (ECDSA and RSA keys), one for "a.test" from a CA nobody trusts and one for
// "b.test" only. Paths to PEM files.
struct TestPki {
  std::string ca;
  std::string server_cert, server_key;        // ECDSA P-256
  std::string rsa_cert, rsa_key;              // RSA 2048
  std::string unknown_cert, unknown_key;      // issued by another CA
  std::string other_name_cert, other_name_key;  // "b.test"
};

// Made once per process in its own folder; its CA is added to the network
// stack's trust roots before any TLS configuration is built.
const TestPki& test_pki();

}  // namespace loopback
