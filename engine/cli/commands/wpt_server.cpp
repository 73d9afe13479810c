// The file server of `wpt`. One thread accepts; each connection is answered
// in turn on it (the runner loads one resource at a time), one request per
// connection, closed after the answer. Requests are read up to 64 KiB of
// head; only GET is served.
#include "wpt_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "net/websocket.h"
#include "url/host.h"
#include "wpt_python_handler.h"

namespace cli {

namespace {

// Turns request paths into replies: answer() reads one request head, serve_wpt_path() finds or
// generates the content, and answer() then replaces tokens, adds the headers and writes the
// result. A WebSocket upgrade instead gets a thread of its own that echoes messages, so the
// accepting thread is free again at once. The reporter text has one lock, and the session threads
// and their descriptors share another. The destructor depends on a fixed order: raise the stop
// flag, wake and join the accepting thread, then wake and join the sessions.
constexpr size_t kMaxRequestHead = 64 * 1024;
// A file above this size is answered like a missing one, with 404; one of exactly 64 MiB is still
// served.
constexpr uintmax_t kMaxServedFileBytes = uintmax_t{64} << 20;

std::string_view content_type_of(const std::filesystem::path& file) {
  // extension() gives only the last suffix, dot included, so "a.any.js" counts as ".js". The
  // comparison is case-sensitive: "A.HTML" falls through to the octet-stream type.
  const std::string ext = file.extension().string();
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".xml") return "application/xml";
  if (ext == ".xht" || ext == ".xhtml") return "application/xhtml+xml";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  return "application/octet-stream";
}

std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // On an error file_size returns the largest uintmax_t, which is over the limit too. The size is
  // tested before the read, so a huge file is never loaded.
  if (std::filesystem::file_size(file, ec) > kMaxServedFileBytes || ec) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // For an empty file this insertion sets the failbit of text, but str() still gives an empty
  // string, so the file is served with an empty body and not taken for missing.
  text << in.rdbuf();
  return text.str();
}

// A carriage return is dropped only at the end, for lines of CRLF files that were split at "\n".
std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Double quotes are escaped so that the result can stand in a double-quoted attribute; single
// quotes are not, so it must not go into a single-quoted one.
std::string html_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The file a request path names under the root, none when it leaves it.
std::optional<std::filesystem::path> file_under_root(const std::filesystem::path& root, std::string_view path) {
  // Decoding comes before every check, so "%2e%2e" is judged as "..".
  const std::string decoded = url::percent_decode(path);
  // System calls stop at a NUL, so a name holding one would open a different file from the one
  // checked here.
  if (decoded.empty() || decoded.front() != '/' || decoded.find('\0') != std::string::npos) return std::nullopt;
  // The leading slash goes because base / relative would drop base if the right side were
  // absolute. Normalising folds inner steps: "a/../b" becomes "b", while "../b" keeps its leading
  // "..".
  std::filesystem::path relative = std::filesystem::path(decoded.substr(1)).lexically_normal();
  // "//etc/x" is still "/etc/x" after the first slash is cut, which the is_absolute test refuses.
  if (!relative.empty() && (*relative.begin() == ".." || relative.is_absolute())) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
  // weakly_canonical accepts a path whose tail does not exist, so a missing file passes here and
  // the caller can answer 404 instead of 403.
  const std::filesystem::path file = std::filesystem::weakly_canonical(base / relative, ec);
  if (ec) return std::nullopt;
  // Symbolic links that lead out of the root are refused as well.
  const auto [end, _] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  // The whole root must match, component by component and not as text: with root /srv/wpt, the
  // file /srv/wpt2/a differs at "wpt2" and is refused.
  if (end != base.end()) return std::nullopt;
  return file;
}

}  // namespace

ScriptTestMeta read_script_test_meta(std::string_view source) {
  ScriptTestMeta meta;
  size_t at = 0;
  while (at < source.size()) {
    size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = trim_spaces(source.substr(at, end - at));
    at = end + 1;
    if (!line.starts_with("//")) {
      if (line.empty()) continue;
      break;  // META lines open the file
    }
    line = trim_spaces(line.substr(2));
    // Other comments, such as a licence line, are passed over and do not end the scan.
    if (!line.starts_with("META:")) continue;
    line = trim_spaces(line.substr(5));
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim_spaces(line.substr(0, eq));
    const std::string_view value = trim_spaces(line.substr(eq + 1));
    // Scripts add up in file order, which is the order the wrapper loads them in; for the other
    // keys a later line replaces an earlier one.
    if (key == "script") meta.scripts.emplace_back(value);
    else if (key == "title") meta.title = std::string(value);
    else if (key == "timeout") meta.long_timeout = value == "long";
    else if (key == "global") {
      // A global line replaces the default as a whole: "window,worker" gives true and "worker"
      // alone gives false. Without such a line the default of ScriptTestMeta stays.
      bool window = false;
      size_t p = 0;
      // After the last scope p is value.size() + 1, which ends the loop. "window,worker" has 13
      // characters, so p runs 0, 7, 14.
      while (p <= value.size()) {
        size_t comma = value.find(',', p);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string_view scope = trim_spaces(value.substr(p, comma - p));
        // A shell scope's tests ask only for the script globals, which the
        // window page has as well.
        if (scope == "window" || scope == "default" || scope == "jsshell") window = true;
        p = comma + 1;
      }
      meta.runs_in_window = window;
    }
  }
  return meta;
}

std::string script_test_wrapper(const ScriptTestMeta& meta, std::string_view script_path) {
  std::string page = "<!doctype html>\n<meta charset=utf-8>\n";
  // has_long_timeout_meta() in wpt.cpp looks for this element in the page when it chooses the 60 s
  // limit.
  if (meta.long_timeout) page += "<meta name=timeout content=long>\n";
  if (!meta.title.empty()) page += "<title>" + html_escape(meta.title) + "</title>\n";
  page += "<script src=\"/resources/testharness.js\"></script>\n";
  page += "<script src=\"/resources/testharnessreport.js\"></script>\n";
  // These come after the harness and before the test, because classic scripts run in document
  // order and the test may use what they define.
  for (const std::string& s : meta.scripts) page += "<script src=\"" + html_escape(s) + "\"></script>\n";
  page += "<div id=log></div>\n<script src=\"" + html_escape(script_path) + "\"></script>\n";
  return page;
}

std::string worker_test_wrapper(std::string_view script_path) {
  // The page defines no tests itself. Its harness collects those of the worker, so the reporter's
  // callbacks in the page see them too.
  return "<!doctype html>\n<meta charset=utf-8>\n<script src=\"/resources/testharness.js\"></script>\n"
         "<script src=\"/resources/testharnessreport.js\"></script>\n<div id=log></div>\n"
         "<script>fetch_tests_from_worker(new Worker(\"" + html_escape(script_path) + "\"));</script>\n";
}

ServedFile serve_wpt_path(const std::filesystem::path& root, std::string_view path, const std::string& reporter,
                          std::string_view query, std::string_view head) {
  // Answered before the disk is looked at, so the runner's reporter is used even where the
  // checkout has its own file of that name.
  if (path == "/resources/testharnessreport.js") return {200, "text/javascript; charset=utf-8", reporter};
  if (path.ends_with(".worker.html")) {
    // Cutting the 5 characters of ".html" from "/a/x.worker.html" and adding ".js" gives
    // "/a/x.worker.js".
    const std::string script_path = std::string(path.substr(0, path.size() - 5)) + ".js";
    std::optional<std::filesystem::path> script = file_under_root(root, script_path);
    if (!script) return {403, "text/plain", "forbidden\n"};
    std::error_code ec;
    // Without the script, control falls through to the plain lookup, so a real file named
    // x.worker.html is still served.
    if (std::filesystem::is_regular_file(*script, ec))
      return {200, "text/html; charset=utf-8", worker_test_wrapper(script_path)};
  }
  for (std::string_view kind : {".any", ".window"}) {
    const std::string html_suffix = std::string(kind) + ".html";
    if (!path.ends_with(html_suffix)) continue;
    const std::string script_path = std::string(path.substr(0, path.size() - 5)) + ".js";
    std::optional<std::filesystem::path> script = file_under_root(root, script_path);
    if (!script) return {403, "text/plain", "forbidden\n"};
    // Unlike the worker case the source has to be read, since its META lines shape the page. A
    // script that cannot be read leaves the path to the plain lookup below.
    if (std::optional<std::string> source = read_whole_file(*script))
      return {200, "text/html; charset=utf-8", script_test_wrapper(read_script_test_meta(*source), script_path)};
  }
  std::optional<std::filesystem::path> file = file_under_root(root, path);
  if (!file) return {403, "text/plain", "forbidden\n"};
  std::error_code ec;
  // A handler is run and not sent as text. A .py path with no file behind it goes on to the 404.
  if (file->extension() == ".py" && std::filesystem::is_regular_file(*file, ec))
    return run_python_handler(*file, path, query, head);
  std::optional<std::string> body = read_whole_file(*file);
  if (!body) return {404, "text/plain", "not found\n"};
  ServedFile served{200, std::string(content_type_of(*file)), std::move(*body)};
  std::filesystem::path headers = *file;
  // += extends the file name where / would add a component: "a.html" becomes "a.html.headers".
  headers += ".headers";
  if (std::optional<std::string> text = read_whole_file(headers)) served.extra_headers = header_lines_of(*text);
  return served;
}

std::string header_lines_of(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim_spaces(line.substr(colon + 1));
    auto token_char = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    };
    // The name is not trimmed, and a space is no token character, so "X-A : 1" is dropped whole. A
    // bad line costs only itself, not the rest of the file.
    if (!std::all_of(name.begin(), name.end(), token_char)) continue;
    // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative there
    // and count as a control character.
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }))
      continue;
    // Every line kept ends in CRLF, which lets answer() put the block straight before the blank
    // line that ends its head.
    out.append(name).append(": ").append(value).append("\r\n");
  }
  return out;
}

std::string substitute_wpt_tokens(std::string_view text, uint16_t port) {
  const std::string p = std::to_string(port);
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find("}}", open + 2);
    // An opening without a close ends the scan, and the rest of the text is copied as it stands.
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view token = text.substr(open + 2, close - open - 2);
    // Every domain name of the suite becomes the loopback address, the only one the server listens
    // on.
    if (token == "host" || token.starts_with("domains[")) out += "127.0.0.1";
    else if (token.starts_with("ports[") && token.ends_with("][0]")) out += p;
    else out.append(text.substr(open, close + 2 - open));
    at = close + 2;
  }
  out.append(text.substr(at));
  return out;
}

WptServer::WptServer(std::filesystem::path root) : root_(std::move(root)) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A failure here or below leaves port_ unset and starts no thread; run_wpt() tests for port 0.
  if (fd < 0) return;
  listener_ = net::sys::Socket(fd);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    listener_.close();
    return;
  }
  port_ = ntohs(addr.sin_port);
  // port_ is stored before the thread starts, so answer() can read it without a lock.
  acceptor_ = std::thread([this] { accept_loop(); });
}

void WptServer::set_reporter(std::string reporter) {
  // The server is already answering when this is called: run_wpt() fetches the page for its
  // timeout before it can build the reporter.
  std::lock_guard hold(reporter_lock_);
  reporter_ = std::move(reporter);
}

WptServer::~WptServer() {
  stopping_ = true;
  // Shutting the listener down wakes a blocked accept4. Closing it here would free the descriptor
  // number while the other thread still uses it.
  if (listener_.valid()) ::shutdown(listener_.fd(), SHUT_RDWR);
  // Once this thread has ended no session can be added, so the lists below are final.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> sessions;
  {
    std::lock_guard hold(sessions_lock_);
    // This wakes sessions blocked in a read. A listed descriptor is still open, because a session
    // takes its own off the list before its socket closes.
    for (int fd : session_fds_) ::shutdown(fd, SHUT_RDWR);
    sessions.swap(sessions_);
  }
  // Joined without the lock, since each session takes sessions_lock_ as it ends; holding it here
  // would deadlock.
  for (std::thread& t : sessions) t.join();
}

// RFC 6455 §4.2.2 and §5: the handshake answered, then every text or binary
// message echoed and a close frame answered with its code and reason, until the peer
// or the server ends.
void WptServer::echo_websocket(const net::sys::Socket& socket, const std::string& head) {
  std::string key;
  for (size_t at = 0; at < head.size();) {
    size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    const std::string_view line = std::string_view(head).substr(at, end - at);
    if (base::starts_with_ignore_ascii_case(line, "sec-websocket-key:"))
      key = std::string(base::trim_ascii_space(line.substr(18)));
    at = end + 2;
  }
  const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " + net::ws::accept_value(key) + "\r\n\r\n";
  (void)net::sys::set_read_timeout(socket, net::sys::Millis(60'000));
  if (!net::sys::write_all(socket, std::span(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()))) return;
  // 0x80 marks each frame as a complete message, and server frames carry no mask. A length up to
  // 125 fits the second byte; 300 is written as 126, 1, 44, and lengths above 65,535 as 127 and
  // eight bytes, highest first.
  auto frame = [](uint8_t opcode, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f;
    f.reserve(payload.size() + 10);
    f.push_back(static_cast<uint8_t>(0x80 | opcode));
    const uint64_t n = payload.size();
    if (n <= 125) {
      f.push_back(static_cast<uint8_t>(n));
    } else if (n <= 0xFFFF) {
      f.push_back(126);
      f.push_back(static_cast<uint8_t>(n >> 8));
      f.push_back(static_cast<uint8_t>(n));
    } else {
      f.push_back(127);
      for (int shift = 56; shift >= 0; shift -= 8) f.push_back(static_cast<uint8_t>(n >> shift));
    }
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
  };
  std::vector<uint8_t> buffer, piece(65536);
  while (!stopping_) {
    net::ws::Frame message;
    net::ws::TakeResult taken;
    // One read may bring several frames or a part of one, so all whole frames are answered first
    // and the remainder waits in buffer for more bytes.
    while ((taken = net::ws::take_frame(buffer, message)) == net::ws::TakeResult::Frame) {
      if (message.opcode == 8) {
        // The close frame goes back as it came: its code and reason.
        (void)net::sys::write_all(socket, frame(8, message.payload));
        return;
      }
      if (message.opcode == 1 || message.opcode == 2)
        if (!net::sys::write_all(socket, frame(message.opcode, message.payload))) return;
    }
    // Incomplete is the one result that more input can resolve; any other ends the session.
    if (taken != net::ws::TakeResult::Incomplete) return;
    base::Result<size_t> n = net::sys::read(socket, piece);
    // Ends the session when the peer closes, when 60 s pass without data, or when the destructor
    // shuts the socket down.
    if (!n || *n == 0) return;
    buffer.insert(buffer.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(*n));
  }
}

void WptServer::accept_loop() {
  while (!stopping_) {
    const int fd = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // accept4 gives EINVAL on a listener that was shut down and EBADF on a closed one. Other
      // errors, such as an aborted connection, leave the listener usable, so the loop goes on.
      if (stopping_ || errno == EINVAL || errno == EBADF) return;
      continue;
    }
    answer(net::sys::Socket(fd));
  }
}

void WptServer::answer(net::sys::Socket socket) {
  (void)net::sys::set_read_timeout(socket, net::sys::Millis(5000));
  (void)net::sys::set_write_timeout(socket, net::sys::Millis(5000));
  std::string head;
  std::vector<uint8_t> buffer(4096);
  // The size is tested before each read of up to 4,096 bytes, so head can end up to 4,095 bytes
  // above the limit.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
    base::Result<size_t> n = net::sys::read(socket, buffer);
    if (!n || *n == 0) return;
    head.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
  // The leading CRLF ties the match to the start of a header line, and lowercasing makes it
  // independent of case.
  if (base::to_ascii_lower(head).find("\r\nupgrade: websocket") != std::string::npos) {
    // Held until the thread is stored too, so a session that ends at once cannot look for its
    // descriptor before the lists are complete.
    std::lock_guard hold(sessions_lock_);
    // The number is read before the socket is moved into the thread below.
    session_fds_.push_back(socket.fd());
    // The socket closes with the thread's callable, after its fd has left
    // the list the destructor shuts.
    sessions_.emplace_back([this, s = std::move(socket), head] {
      echo_websocket(s, head);
      std::lock_guard session_hold(sessions_lock_);
      std::erase(session_fds_, s.fd());
    });
    return;
  }
  ServedFile file;
  const size_t line_end = head.find("\r\n");
  const std::string_view line = std::string_view(head).substr(0, line_end);
  const size_t sp1 = line.find(' ');
  // With no first space sp2 becomes npos as well, so a single test covers both malformed cases.
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) {
    file = {400, "text/plain", "bad request\n"};
  } else if (line.substr(0, sp1) != "GET") {
    file = {405, "text/plain", "method not allowed\n"};
  } else {
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // min turns the npos of a missing "?" into the end of the target, as substr would throw on
    // npos. "/a.html?x=1" gives the query "?x=1" and the target "/a.html".
    const std::string_view query = target.substr(std::min(target.size(), target.find('?')));
    target = target.substr(0, target.find_first_of("?#"));
    std::string reporter;
    {
      // The text is copied so that the lock is not held while a file is read or a handler runs for
      // up to 20 s.
      std::lock_guard hold(reporter_lock_);
      reporter = reporter_;
    }
    file = serve_wpt_path(root_, target, reporter, query.empty() ? query : query.substr(1), head);
    if (file.status == 200 && (target.find(".sub.") != std::string_view::npos || query.find("pipe=sub") != std::string_view::npos))
      file.body = substitute_wpt_tokens(file.body, port_);
  }
  std::string reply = "HTTP/1.1 " + std::to_string(file.status) + " " +
                      (!file.reason.empty() ? file.reason : file.status == 200 ? "OK" : "Error") + "\r\n";
  // A Content-Type of the X.headers file stands in for the one the name gives.
  const bool own_type = ("\r\n" + base::to_ascii_lower(file.extra_headers)).find("\r\ncontent-type:") != std::string::npos;
  if (!file.content_type.empty() && !own_type) reply += "Content-Type: " + file.content_type + "\r\n";
  for (const auto& [name, value] : file.headers) reply += name + ": " + value + "\r\n";
  // extra_headers is empty or ends in CRLF, so the CRLF after it is always the blank line before
  // the body.
  reply += "Content-Length: " + std::to_string(file.body.size()) + "\r\nConnection: close\r\n" + file.extra_headers + "\r\n";
  reply += file.body;
  (void)net::sys::write_all(socket, std::span(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
}

}  // namespace cli
