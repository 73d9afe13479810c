#pragma once
// The web-platform-tests file server of `wpt`: a folder served over
// HTTP/1.1 GET on a free 127.0.0.1 port for one run, with the window
// wrappers the suite's own server builds for `.any.js`, `.window.js` and
// `.worker.js` files, the runner's own testharnessreport.js, the suite's substitutions
// in `.sub.` files and `?pipe=sub` answers, and a WebSocket echo endpoint
// (every upgrade request, whatever its path) on the same port.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "net/sys.h"

namespace cli {

// What a script test file asks of its wrapper (`// META:` lines).
struct ScriptTestMeta {
  std::string title;
  std::vector<std::string> scripts;
  bool long_timeout = false;
  bool runs_in_window = true;  // false when `global=` names neither a window nor a shell scope
};
ScriptTestMeta read_script_test_meta(std::string_view source);
// The window page for a script test at `script_path` (site-absolute).
std::string script_test_wrapper(const ScriptTestMeta& meta, std::string_view script_path);
// The window page of a dedicated worker test at `script_path` (X.worker.js,
// which imports testharness.js itself): the worker's tests fetched into the
// page's harness.
std::string worker_test_wrapper(std::string_view script_path);

struct ServedFile {
  uint16_t status = 200;
  std::string content_type;  // empty: no Content-Type header
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // more header lines
  std::string reason;  // empty: "OK" for 200, "Error" otherwise
  // Header lines the file's X.headers beside it adds, each ending in CRLF.
  std::string extra_headers;
};
// The lines of a wptserve X.headers file ("Name: value" each) as header
// lines ending in CRLF: a line without a colon, with a bad name or with a
// control character is left out.
std::string header_lines_of(std::string_view text);
// The window page for a dedicated-worker test at `script_path` (X.worker.js).
std::string worker_test_wrapper(std::string_view script_path);
// The answer for a request path (query and fragment already removed):
// `reporter` for /resources/testharnessreport.js, the run of a Python
// handler for an X.py file (wpt_python_handler.h), a wrapper for
// X.any.html / X.window.html / X.worker.html when X.any.js / X.window.js /
// X.worker.js exists, the file
// under `root`, else 404; a path that leaves `root` is refused (403).
ServedFile serve_wpt_path(const std::filesystem::path& root, std::string_view path, const std::string& reporter,
                          std::string_view query = {}, std::string_view head = {});
// The suite's server substitutions (wptserve "sub" pipe) for a run on
// 127.0.0.1:port: {{host}}, {{domains[]}} and {{ports[KIND][0]}} of every
// kind (http, https, ws, wss) name this server; other tokens stay.
std::string substitute_wpt_tokens(std::string_view text, uint16_t port);

class WptServer {
 public:
  explicit WptServer(std::filesystem::path root);
  ~WptServer();
  WptServer(const WptServer&) = delete;
  WptServer& operator=(const WptServer&) = delete;
  // 0 when the listening socket could not be opened.
  uint16_t port() const { return port_; }
  // What /resources/testharnessreport.js answers from now on.
  void set_reporter(std::string reporter);

 private:
  void accept_loop();
  void answer(net::sys::Socket socket);
  void echo_websocket(const net::sys::Socket& socket, const std::string& head);
  std::filesystem::path root_;
  std::mutex reporter_lock_;
  std::string reporter_;
  net::sys::Socket listener_;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  // WebSocket sessions run beside the acceptor; the destructor shuts their
  // sockets and joins them.
  std::mutex sessions_lock_;
  std::vector<int> session_fds_;
  std::vector<std::thread> sessions_;
};

}  // namespace cli
