/*
 * Lets one process per profile own a Unix socket, while later launches pass their arguments and
 * working directory to it and learn that they were forwarded. A claim first tries to bind the
 * socket path; if the path is taken, it connects and sends one line of JSON, then waits for "ok".
 * The owner serves such lines on a thread that starts with listen() and ends with the destructor.
 * Callers first obtain the path, which also creates and checks its directory, then make the claim.
 */
#include "host/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "base/json.h"

namespace host {

namespace {

// A hand-over larger than this is not a launch of ours.
constexpr size_t kMaxLaunchLine = 1 << 20;
constexpr int kHandOverTimeoutMs = 2000;

std::string hex64(uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the last digit backwards, four bits at a time, so small values keep their leading
  // zeros: 255 ends in "ff" after fourteen zeros.
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 15];
  return out;
}

// FNV-1a: a stable short name for a profile path, not a secret.
uint64_t fnv1a(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

base::Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // A path that exactly fills the array is refused too, because at least one zero byte of the
  // cleared address must remain to end it.
  if (path.size() >= sizeof addr.sun_path) return base::fail("instance socket path too long: " + path);
  std::memcpy(addr.sun_path, path.data(), path.size());
  return addr;
}

// Closes the descriptor on every way out of a scope. It cannot be copied, as two owners would
// close the same number twice; release() hands it on and leaves -1 behind.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int release() { return std::exchange(fd, -1); }
};

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a peer that has hung up into an error return; otherwise SIGPIPE could end
    // the process. A send may take only part of the data, so the loop goes on with the rest.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads up to the first line end, at most kMaxLaunchLine bytes, waiting at
// most `timeout_ms` for each piece.
std::optional<std::string> read_line(int fd, int timeout_ms) {
  std::string line;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    line.append(buf, static_cast<size_t>(n));
    // The line end is cut off, and whatever followed it in the same piece is dropped. A peer that
    // closes before sending one gives nullopt.
    if (size_t end = line.find('\n'); end != std::string::npos) {
      line.resize(end);
      return line;
    }
    if (line.size() > kMaxLaunchLine) return std::nullopt;
  }
}

// Owns the listening socket, its file and the serving thread. The pipe exists to wake that thread,
// which otherwise waits in poll without a time limit.
class UnixSingleInstance final : public SingleInstance {
 public:
  UnixSingleInstance(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
  }
  ~UnixSingleInstance() override {
    // Order matters: wake the thread, join it, and only then close the descriptors it polls. This
    // must not run on the serving thread, for instance from on_launch, because a thread cannot
    // join itself.
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
    ::unlink(path_.c_str());
    for (int f : stop_)
      if (f >= 0) ::close(f);
  }

  void listen(std::function<void(SecondLaunch)> on_launch) override {
    // A second call changes nothing, and without the pipe no thread starts, since nothing could
    // stop it.
    if (thread_.joinable() || stop_[0] < 0) return;
    thread_ = std::thread([this, on_launch = std::move(on_launch)] { serve(on_launch); });
  }

 private:
  void serve(const std::function<void(SecondLaunch)>& on_launch) {
    for (;;) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      int r = ::poll(p, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      // The stop signal is looked at before the socket, so a launch still waiting at shutdown is
      // not accepted.
      if (r < 0 || (p[1].revents & POLLIN)) return;
      if (!(p[0].revents & POLLIN)) continue;
      Fd peer(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
      if (peer.fd < 0) continue;
      // Peers are served one after another, and on_launch runs on this same thread, so a slow
      // callback or a silent peer holds up the launches behind it.
      std::optional<std::string> line = read_line(peer.fd, kHandOverTimeoutMs);
      if (!line) continue;
      auto launch = parse_second_launch_line(*line);
      // The answer tells the later launch it was taken; a malformed line gets none.
      if (!launch) continue;
      (void)write_all(peer.fd, "ok\n");
      on_launch(std::move(*launch));
    }
  }

  int fd_;
  std::string path_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

enum class HandOver : unsigned char { Taken, NoListener, NoAnswer };

// Hands `self` to the instance listening at `addr`.
HandOver hand_over(const sockaddr_un& addr, const SecondLaunch& self) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.fd < 0) return HandOver::NoAnswer;
  // Only a refused connection shows that the socket file has no listener. Other errors prove
  // nothing of the kind and must not lead to the file's removal.
  if (::connect(fd.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return errno == ECONNREFUSED ? HandOver::NoListener : HandOver::NoAnswer;
  if (!write_all(fd.fd, second_launch_line(self) + "\n")) return HandOver::NoAnswer;
  std::optional<std::string> answer = read_line(fd.fd, kHandOverTimeoutMs);
  return answer && *answer == "ok" ? HandOver::Taken : HandOver::NoAnswer;
}

}  // namespace

// Arguments "a" and "b" with directory "/x" become {"args":["a","b"],"cwd":"/x"};
// parse_second_launch_line reads this form back.
std::string second_launch_line(const SecondLaunch& launch) {
  std::string out = "{\"args\":[";
  for (size_t i = 0; i < launch.args.size(); ++i) {
    if (i) out += ',';
    base::append_json_string(out, launch.args[i]);
  }
  out += "],\"cwd\":";
  base::append_json_string(out, launch.cwd);
  out += '}';
  return out;
}

base::Result<SecondLaunch> parse_second_launch_line(std::string_view line) {
  auto v = base::parse_json(line, 4);
  if (!v) return std::unexpected(v.error());
  const base::JsonValue* args = v->find("args");
  const base::JsonValue* cwd = v->find("cwd");
  if (!args || !args->is_array() || !cwd || !cwd->is_string()) return base::fail("a launch needs args and cwd");
  SecondLaunch out;
  out.cwd = cwd->string;
  for (const base::JsonValue& a : args->array) {
    if (!a.is_string()) return base::fail("launch arguments are texts");
    out.args.push_back(a.string);
  }
  return out;
}

base::Result<std::string> single_instance_socket_path(std::string_view app_id, std::string_view profile_key) {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    dir = std::string(runtime) + "/" + std::string(app_id);
  } else {
    // The user id keeps the directories of different users apart in the shared /tmp.
    dir = "/tmp/" + std::string(app_id) + "-" + std::to_string(::getuid());
  }
  // An existing directory is no error here; its type, owner and mode are checked next. lstat does
  // not follow links, so a symbolic link fails that check.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return base::fail("cannot make " + dir);
  struct stat st{};
  // A directory someone else owns, or others may write to, is not ours to trust.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return base::fail("unsafe instance directory " + dir);
  // The hash gives 16 digits whatever the key's length, which helps keep the path within the
  // socket address.
  return dir + "/instance-" + hex64(fnv1a(profile_key)) + ".sock";
}

base::Result<std::variant<Primary, Forwarded>> claim_single_instance(const std::string& socket_path,
                                                                     const SecondLaunch& self) {
  auto addr = socket_address(socket_path);
  if (!addr) return std::unexpected(addr.error());
  // The second round exists for a leftover socket: the first removes the file, the second binds
  // again. If another launch binds in between, the second round hands over to that one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return base::fail(std::string("socket: ") + std::strerror(errno));
    // Only the owner may connect: the socket is made 0600 from the start.
    mode_t old = ::umask(0177);
    int bound = ::bind(fd.fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
    // Kept at once, because later calls may overwrite errno.
    int bind_errno = errno;
    ::umask(old);
    if (bound == 0) {
      if (::listen(fd.fd, 16) != 0) return base::fail(std::string("listen: ") + std::strerror(errno));
      // From here connections queue up, but none is answered before listen() is called on the
      // object; a later launch gives up after 2000 ms without an answer.
      return Primary{std::make_unique<UnixSingleInstance>(fd.release(), socket_path)};
    }
    if (bind_errno != EADDRINUSE) return base::fail("bind " + socket_path + ": " + std::strerror(bind_errno));
    switch (hand_over(*addr, self)) {
      case HandOver::Taken:
        return Forwarded{};
      case HandOver::NoAnswer:
        // Someone listens but did not take the launch: not ours to replace.
        return base::fail("the running instance did not answer at " + socket_path);
      case HandOver::NoListener:
        // A socket left behind by an instance that ended.
        ::unlink(socket_path.c_str());
        break;
    }
  }
  return base::fail("cannot claim " + socket_path);
}

}  // namespace host
