// The loopback harness of the network tests.
#include "loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "net/seams.h"
#include "net/websocket.h"

namespace loopback {
namespace {

// Gives network tests something to talk to on the loopback address: servers on threads of the test
// process, child processes such as nginx, and certificates made for the run. `ScriptedServer` and
// `WebSocketEcho` accept through a `Listener` on a port the system picks, and keep what they saw
// under a lock for the test to read. `Peer` starts a child, probes its port until it accepts, and
// ends it again. `test_pki` creates the certificates once per process and registers their CA as
// trusted.
sockaddr_in loopback_address(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The probe is a real connection, closed at once, so the probed server sees a client that sends
// nothing.
bool accepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback_address(port);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = fork();
  // The parent leaves here, with the child's pid or with -1 when fork failed. The rest runs in the
  // child.
  if (pid != 0) return pid;
  // Its own process group keeps terminal signals meant for the test, such as Ctrl-C, from reaching
  // the child directly.
  setpgid(0, 0);
  // Opened for appending, so that several commands can share one log, as the openssl calls do.
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  const int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when the program could not be started. `_exit` skips the exit handlers and
  // buffered output inherited from the test process.
  _exit(127);
}

}  // namespace

// Binding port 0 lets the system choose, and getsockname reads the choice back. The port is no
// longer held on return, so that the peer can bind it.
uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback_address(0);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

Listener::Listener() {
  auto address = *net::sys::parse_address("127.0.0.1", 0);
  socket_ = net::sys::Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ::bind(socket_.fd(), reinterpret_cast<const sockaddr*>(&address.storage), address.length);
  ::listen(socket_.fd(), 16);
  socklen_t length = sizeof address.storage;
  // Overwrites the requested port 0 with the one the system assigned.
  getsockname(socket_.fd(), reinterpret_cast<sockaddr*>(&address.storage), &length);
  port_ = address.port();
}

net::sys::Socket Listener::accept() {
  return net::sys::Socket(::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
}

ScriptedServer::ScriptedServer(Answer answer) : answer_(std::move(answer)) {
  acceptor_ = std::thread([this] {
    while (!stopping_) {
      pollfd waiter{listener_.fd(), POLLIN, 0};
      // The short wait lets the loop notice `stopping_` within about 20 ms when no client
      // connects.
      if (poll(&waiter, 1, 20) <= 0) continue;
      net::sys::Socket socket = listener_.accept();
      if (!socket.valid()) continue;
      const int connection = accepts_++;
      std::lock_guard guard(lock_);
      // The descriptor is noted before the socket moves into the thread's closure.
      // `drop_connections` needs the number to reach a connection owned by another thread.
      open_fds_.push_back(socket.fd());
      threads_.emplace_back([this, connection, s = std::move(socket)]() mutable { serve(std::move(s), connection); });
    }
  });
}

// The order matters: once the acceptor has ended, no connection or thread is added; the shutdown
// then wakes threads blocked on their sockets. The joins run without `lock_`, because each `serve`
// takes it before it ends.
ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  acceptor_.join();
  drop_connections();
  for (auto& thread : threads_) thread.join();
}

std::vector<std::string> ScriptedServer::requests() {
  std::lock_guard guard(lock_);
  return requests_;
}

void ScriptedServer::drop_connections() {
  std::lock_guard guard(lock_);
  // Shut down rather than closed: the serving thread still owns the descriptor, and its next read
  // sees the end of the stream.
  for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
}

void ScriptedServer::serve(net::sys::Socket socket, int connection) {
  serve_requests(socket, connection);
  std::lock_guard guard(lock_);
  std::erase(open_fds_, socket.fd());  // before the socket closes and its number is reused
}

// Serves requests in turn on one connection until the reply asks to close, the peer ends or the
// server stops. Bytes past the current request stay in `pending` for the next round. The 100 ms
// read timeout exists so that `stopping_` is looked at regularly.
void ScriptedServer::serve_requests(const net::sys::Socket& socket, int connection) {
  (void)net::sys::set_read_timeout(socket, std::chrono::milliseconds(100));
  std::string pending;
  uint8_t chunk[16384];
  for (int index = 0; !stopping_; ++index) {
    size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      auto got = net::sys::read(socket, chunk);
      if (!got && got.error() == net::sys::kTimedOut && !stopping_) continue;
      if (!got || *got == 0) return;
      pending.append(reinterpret_cast<char*>(chunk), *got);
    }
    size_t length = 0;
    std::string lower = pending.substr(0, head_end);
    // Only the copy used for the search is lowered; `request` keeps the client's spelling.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break makes the match start at a header's beginning.
    if (size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
      // Skips the 17 matched characters and the space after the colon: "content-length: 12" gives
      // 12.
      length = std::stoul(lower.substr(at + 18));
    }
    while (pending.size() < head_end + 4 + length) {
      auto got = net::sys::read(socket, chunk);
      if (!got && got.error() == net::sys::kTimedOut && !stopping_) continue;
      if (!got || *got == 0) return;
      pending.append(reinterpret_cast<char*>(chunk), *got);
    }
    // The 4 is the blank line's two line breaks: with `head_end` 100 and a body of 5, the request
    // is 109 bytes.
    const std::string request = pending.substr(0, head_end + 4 + length);
    pending.erase(0, request.size());
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
    }
    // Called without the lock, so the callback may use `requests()`, and callbacks for different
    // connections can run at the same time.
    const Reply reply = answer_(request, connection, index);
    if (!net::sys::write_all(socket, {reinterpret_cast<const uint8_t*>(reply.bytes.data()), reply.bytes.size()})) {
      return;
    }
    if (reply.close) return;
  }
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrix-net-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real path only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

bool run(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = spawn(argv, log);
  if (pid < 0) return false;
  int status = 0;
  // A signal can interrupt the wait; giving up then would leave the child unreaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal counts as failure, as does the 127 from `spawn`.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ends a child from an earlier start first. True means that something accepts on `port` and the
// child had not ended at the check just before.
bool Peer::start(const std::vector<std::string>& argv, uint16_t port, const std::string& log, double wait_seconds) {
  stop();
  pid_ = spawn(argv, log);
  if (pid_ < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped and its pid may be reused, so it must not be signalled later.
      pid_ = -1;  // it ended before accepting
      return false;
    }
    if (accepts(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop();
  return false;
}

void Peer::stop() {
  // Also protects `kill`, for which 0 and -1 would mean a whole group or every process it may
  // signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Allows 100 waits of 20 ms, about 2 seconds, for an orderly exit before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool start_nginx(Peer& peer, const TempDir& dir, const std::string& servers, uint16_t port) {
  const std::string d = dir.path().string();
  // With daemon and master process off, nginx stays the very process `Peer` started, so its pid
  // can be watched and signalled. The temporary stream closes at the end of the statement, so the
  // file is complete before nginx reads it.
  std::ofstream(dir.file("nginx.conf"))
      << "daemon off; master_process off; worker_processes 1; pid " << d << "/nginx.pid;\n"
      << "error_log " << d << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
      << "  access_log off; keepalive_requests 1000000; sendfile on;\n"
      << "  client_body_temp_path " << d << "; proxy_temp_path " << d << "; fastcgi_temp_path " << d
      << "; uwsgi_temp_path " << d << "; scgi_temp_path " << d << ";\n"
      << servers << "}\n";
  return peer.start({"/usr/sbin/nginx", "-p", d, "-c", dir.file("nginx.conf"), "-e", dir.file("error.log")}, port,
                    dir.file("nginx.out"));
}

namespace {

// Prepares distinct verification cases: "server" and "rsa" chain to the CA that `test_pki` trusts,
// "unknown" chains to another CA, and "other" has the trusted CA but a different name.
void make_pki(const TempDir& dir, TestPki& pki) {
  const std::string openssl = OMBRIX_OPENSSL;
  const std::string log = dir.file("openssl.log");
  auto must = [&](const std::vector<std::string>& argv) {
    if (!run(argv, log)) throw std::runtime_error("openssl failed; see " + log);
  };
  auto make_ca = [&](const std::string& name, const std::string& subject) {
    must({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
          dir.file(name + ".key"), "-out", dir.file(name + ".pem"), "-days", "2", "-subj", subject, "-addext",
          "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  };
  // Writes the extensions file, creates a key and request, then has the named CA sign it. The CA's
  // files must therefore exist already.
  auto make_server = [&](const std::string& name, const std::string& ca, const std::string& names,
                         const std::vector<std::string>& key_args) {
    std::ofstream(dir.file(name + ".ext")) << "subjectAltName=" << names
                                           << "\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n";
    std::vector<std::string> request = {openssl, "req", "-new", "-nodes", "-keyout", dir.file(name + ".key"),
                                        "-out", dir.file(name + ".csr"), "-subj", "/CN=" + name};
    request.insert(request.end(), key_args.begin(), key_args.end());
    must(request);
    must({openssl, "x509", "-req", "-in", dir.file(name + ".csr"), "-CA", dir.file(ca + ".pem"), "-CAkey",
          dir.file(ca + ".key"), "-CAcreateserial", "-days", "2", "-extfile", dir.file(name + ".ext"), "-out",
          dir.file(name + ".pem")});
  };
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"};
  // The loopback addresses are listed as IP entries because a connection made by address is
  // checked against those, not against DNS names.
  const std::string ours = "DNS:a.test,DNS:hsts.test,IP:127.0.0.1,IP:::1";
  make_ca("ca", "/CN=Ombrix Test CA");
  make_ca("unknown-ca", "/CN=Ombrix Unknown CA");
  make_server("server", "ca", ours, ec);
  make_server("rsa", "ca", ours, {"-newkey", "rsa:2048"});
  make_server("unknown", "unknown-ca", ours, ec);
  make_server("other", "ca", "DNS:b.test", ec);
  // Filled by position, so the order must match the fields of `TestPki`.
  pki = {dir.file("ca.pem"),      dir.file("server.pem"),  dir.file("server.key"), dir.file("rsa.pem"),
         dir.file("rsa.key"),     dir.file("unknown.pem"), dir.file("unknown.key"), dir.file("other.pem"),
         dir.file("other.key")};
}

}  // namespace

const TestPki& test_pki() {
  // Declared before `pki`, which holds paths into it. The directory lives until the process exits
  // and is then removed.
  static const TempDir dir;
  // Runs on the first call. If it throws, the next call tries again.
  static const TestPki pki = [] {
    TestPki made;
    make_pki(dir, made);
    std::ifstream in(made.ca);
    std::stringstream text;
    text << in.rdbuf();
    if (!net::seams::add_trust_root_pem(text.str())) throw std::runtime_error("test CA not added");
    return made;
  }();
  return pki;
}

// The counterpart of `ws::masked_frame` for the server side, which sends without a mask: 300 bytes
// give the length bytes 126, 1, 44.
std::vector<uint8_t> server_frame(uint8_t opcode, std::string_view payload) {
  std::vector<uint8_t> f = {static_cast<uint8_t>(0x80 | opcode)};
  if (payload.size() <= 125) {
    f.push_back(static_cast<uint8_t>(payload.size()));
  } else if (payload.size() <= 0xFFFF) {
    f.insert(f.end(), {126, static_cast<uint8_t>(payload.size() >> 8), static_cast<uint8_t>(payload.size())});
  } else {
    f.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) f.push_back(static_cast<uint8_t>(uint64_t{payload.size()} >> shift));
  }
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Serves the connections one after another on a single thread, which ends after the given number.
// The destructor joins it, so a test must open that many connections.
WebSocketEcho::WebSocketEcho(int connections) {
  thread_ = std::thread([this, connections] {
    for (int c = 0; c < connections; ++c) serve(listener_.accept());
  });
}

WebSocketEcho::~WebSocketEcho() { join(); }

void WebSocketEcho::join() {
  // The check lets a test join explicitly before the destructor does so again.
  if (thread_.joinable()) thread_.join();
}

std::vector<int> WebSocketEcho::client_close_codes() {
  std::lock_guard hold(lock_);
  return close_codes_;
}

void WebSocketEcho::serve(net::sys::Socket socket) {
  (void)net::sys::set_no_delay(socket);  // echoes go out at once, as a real server's would
  std::string head;
  uint8_t byte;
  // Read byte by byte, so that frames sent right after the head are left for the loop below.
  while (!head.ends_with("\r\n\r\n")) {
    auto got = net::sys::read(socket, {&byte, 1});
    if (!got || *got == 0) return;
    head.push_back(static_cast<char>(byte));
  }
  const size_t at = head.find("Sec-WebSocket-Key: ");
  if (at == std::string::npos) return;
  // 19 is the length of the searched text, including the space after the colon.
  const size_t from = at + 19;
  const std::string key = head.substr(from, head.find("\r\n", from) - from);
  const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " + net::ws::accept_value(key) + "\r\n\r\n";
  if (!net::sys::write_all(socket, std::span(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()))) return;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> out;
  std::vector<uint8_t> piece(65536);
  for (;;) {
    net::ws::Frame frame;
    out.clear();
    // Answers to all complete frames collect in `out` first.
    while (net::ws::take_frame(buffer, frame) == net::ws::TakeResult::Frame) {
      const std::string text(frame.payload.begin(), frame.payload.end());
      if (frame.opcode == 8) {
        {
          std::lock_guard hold(lock_);
          // A close frame without a code is recorded as 0, unlike the 1005 that
          // `WebSocket::read_message` reports.
          close_codes_.push_back(frame.payload.size() >= 2 ? frame.payload[0] << 8 | frame.payload[1] : 0);
        }
        std::vector<uint8_t> echo = server_frame(8, text);
        // Appended after the answers to earlier frames, so those still reach the client before the
        // close.
        out.insert(out.end(), echo.begin(), echo.end());
        (void)net::sys::write_all(socket, out);
        return;
      }
      // Ends the connection with no close frame, so a test can see an abrupt loss. Answers still
      // waiting in `out` are not sent.
      if (text == "drop") return;
      // The text "close" makes the server begin the closing: 0F A1 is code 4001. Other messages
      // come back as binary if they were binary, otherwise as text.
      std::vector<uint8_t> answer = text == "close" ? server_frame(8, std::string("\x0f\xa1", 2))
                                                    : server_frame(frame.opcode == 2 ? 2 : 1, text);
      out.insert(out.end(), answer.begin(), answer.end());
    }
    // What one read brought in is answered with one write.
    if (!out.empty() && !net::sys::write_all(socket, out)) return;
    auto got = net::sys::read(socket, piece);
    if (!got || *got == 0) return;
    buffer.insert(buffer.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(*got));
  }
}

}  // namespace loopback
