// The suite's Python handlers, run one request at a time in a child
// process: the request goes in as JSON on the command line, the answer
// comes back on standard output as JSON (status, reason, headers, the body
// in base64). The child is bounded in time and in what it may print.
#include "wpt_python_handler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/json.h"
#include "security/digest.h"

namespace cli {

namespace {

// Packs a request into a JSON string, passes it with the handler's path to a Python child,
// collects what the child prints through a pipe and maps that JSON onto a ServedFile. A process
// that fails gives no output but an error text, which becomes a 500 answer, as does output that is
// not a JSON object. A single field that is missing or of the wrong type is passed over and its
// default stays. The calling thread waits for the whole exchange, and nothing is kept from one
// request to the next.
constexpr auto kHandlerTime = std::chrono::seconds(20);
constexpr const char* kPython = "/usr/bin/python3";
// 80 MiB of JSON text. Base64 makes 4 characters of every 3 bytes, so this leaves room for a body
// of just under 60 MiB.
constexpr size_t kMaxHandlerOutput = size_t{80} << 20;

// The stand-in: the request's GET and headers as the suite's server gives
// them to handlers written for it (text values, first()/get()/getlist()),
// the response's status and headers, and main()'s return value read the
// ways that server reads it (a body, (headers, body) or (status, headers,
// body)).
constexpr const char* kShim = R"PY(
import base64, html, json, runpy, sys, urllib.parse, warnings
warnings.simplefilter("ignore")
try:
    import cgi
    if not hasattr(cgi, "escape"):
        cgi.escape = html.escape
except Exception:
    pass
req = json.loads(sys.argv[2])

def text(v):
    return v.decode("utf-8", "replace") if isinstance(v, bytes) else str(v)

class MultiDict:
    def __init__(self, pairs):
        self._items = [(text(k).lower() if self._fold else text(k), text(v)) for k, v in pairs]
    _fold = False
    def _key(self, k):
        k = text(k)
        return k.lower() if self._fold else k
    def getlist(self, k):
        k = self._key(k)
        return [v for n, v in self._items if n == k]
    def first(self, k, *default):
        values = self.getlist(k)
        if values:
            return values[0]
        if default:
            return default[0]
        raise KeyError(k)
    def get(self, k, default=None):
        return self.first(k, default)
    def __getitem__(self, k):
        return self.first(k)
    def __contains__(self, k):
        return bool(self.getlist(k))
    def keys(self):
        return [n for n, _ in self._items]
    def items(self):
        return list(self._items)

class Headers(MultiDict):
    _fold = True

class Request:
    pass

request = Request()
request.method = "GET"
request.GET = MultiDict(urllib.parse.parse_qsl(req["query"], keep_blank_values=True))
request.headers = Headers(req["headers"])
request.url = req["url"]
request.body = b""
request.cookies = {}

class ResponseHeaders:
    def __init__(self):
        self.items = []
    def set(self, name, value):
        self.delete(name)
        self.items.append((text(name), text(value)))
    def append(self, name, value):
        self.items.append((text(name), text(value)))
    def delete(self, name):
        name = text(name).lower()
        self.items = [(n, v) for n, v in self.items if n.lower() != name]
    def get(self, name, default=None):
        name = text(name).lower()
        for n, v in self.items:
            if n.lower() == name:
                return v
        return default
    def __setitem__(self, name, value):
        self.set(name, value)
    def __getitem__(self, name):
        v = self.get(name)
        if v is None:
            raise KeyError(name)
        return v
    def __delitem__(self, name):
        if self.get(name) is None:
            raise KeyError(name)
        self.delete(name)
    def __contains__(self, name):
        return self.get(name) is not None
    def update(self, pairs):
        for n, v in (pairs.items() if hasattr(pairs, "items") else pairs):
            self.set(n, v)

class Response:
    def __init__(self):
        self.status = 200
        self.headers = ResponseHeaders()
        self.content = b""

response = Response()
handler = runpy.run_path(sys.argv[1], run_name="handler")
result = handler["main"](request, response)
body = response.content
if isinstance(result, tuple):
    if len(result) == 3:
        response.status, headers, body = result
    else:
        headers, body = result
    for n, v in headers:
        response.headers.append(n, v)
elif result is not None:
    body = result
if isinstance(body, (list, tuple)):
    body = b"".join(b if isinstance(b, bytes) else text(b).encode("utf-8") for b in body)
if not isinstance(body, bytes):
    body = text(body).encode("utf-8")
status, reason = response.status, ""
if isinstance(status, tuple):
    status, reason = status[0], text(status[1])
sys.stdout.write(json.dumps({"status": int(status), "reason": reason, "headers": response.headers.items,
                             "body": base64.b64encode(body).decode("ascii")}))
)PY";

// The request as the shim reads it: URL, query and [name, value] header pairs.
std::string request_json(std::string_view path, std::string_view query, std::string_view head) {
  std::string headers = "[";
  // Starting at the first CRLF leaves the request line out of the headers.
  size_t at = head.find("\r\n");
  while (at != std::string_view::npos && at + 2 < head.size()) {
    const size_t start = at + 2;
    size_t end = head.find("\r\n", start);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(start, end - start);
    // The empty line ends the head; whatever was read after it is not taken for headers.
    if (line.empty()) break;
    if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      // A size of 1 means only the opening bracket is there, so the first pair gets no comma.
      // Counting lines would not do, since lines without a colon are skipped.
      if (headers.size() > 1) headers += ",";
      headers += "[" + base::json_string(line.substr(0, colon)) + "," +
                 base::json_string(base::trim_ascii_space(line.substr(colon + 1))) + "]";
    }
    // The CRLF that ends this line is also the mark before the next one. When there was none, at
    // becomes head.size() and the loop ends.
    at = end;
  }
  headers += "]";
  return "{\"url\":" + base::json_string(path) + ",\"query\":" + base::json_string(query) + ",\"headers\":" + headers + "}";
}

ServedFile failure(std::string text) { return {500, "text/plain", "python handler failed: " + text + "\n"}; }

// Runs python3 on the shim, bounded in time and output; the child's
// standard output, or none when it did not end well.
std::optional<std::string> run_shim(const std::filesystem::path& file, const std::string& request, std::string& error) {
  // Everything the child needs is made before the fork: between fork and
  // exec it may not allocate (another thread may hold the allocator's lock).
  const std::string path = file.string();
  const std::string folder = file.parent_path().string();
  // With -c, Python puts "-c" itself in sys.argv[0], so the shim finds the handler file in
  // sys.argv[1] and the request in sys.argv[2]. The pointers borrow from path and request, which
  // must stay alive and unchanged until the exec.
  const char* argv[] = {"python3", "-c", kShim, path.c_str(), request.c_str(), nullptr};
  int out[2];
  // Both ends are close-on-exec, so the child's program keeps only the copy made on its standard
  // output. The comma expression sets error first and then returns the empty optional.
  if (::pipe2(out, O_CLOEXEC) != 0) return error = "no pipe", std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return error = "no child process", std::nullopt;
  }
  if (child == 0) {
    // dup2 clears the close-on-exec flag of the copy it makes.
    ::dup2(out[1], STDOUT_FILENO);
    // Handlers can open files beside them by relative name. Python resolves the path in argv after
    // this change of folder, so the caller must pass an absolute one. _exit leaves out the exit
    // handlers and stdio flushing the child inherited from the parent; 126 and 127 tell a failed
    // chdir from a failed exec in the error text.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(kPython, const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  // One deadline covers the whole run, so a child that prints a byte now and then does not gain
  // time by it.
  const auto deadline = std::chrono::steady_clock::now() + kHandlerTime;
  bool timed_out = false;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast cuts off fractions, so with 0.4 ms left the count is 0 and the run ends here
    // instead of polling with a zero timeout.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // Neither a timeout nor a signal ends the loop by itself: control returns to the top, where
    // the time left is worked out again.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // Zero is the end of the output, which comes only when no process holds the write end any
    // more. The parent closes its own copy before the loop for this reason.
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // Too much output leaves the same way as too much time: the child is killed, what it printed
    // is dropped and the caller gets the same error text.
    if (text.size() > kMaxHandlerOutput) {
      timed_out = true;
      break;
    }
  }
  ::close(out[0]);
  // The kill must come before waitpid, which would otherwise wait for a child that is still
  // running. waitpid is needed in either case, or the ended child would remain as a zombie.
  if (timed_out) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (timed_out) return error = "the handler ran too long", std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return error = "the handler ended with status " + std::to_string(WEXITSTATUS(status)), std::nullopt;
  return text;
}

}  // namespace

ServedFile run_python_handler(const std::filesystem::path& file, std::string_view path, std::string_view query,
                              std::string_view head) {
  std::string error;
  // run_shim() fills error on each path that returns no output, so the 500 answer has a cause to
  // show.
  std::optional<std::string> output = run_shim(file, request_json(path, query, head), error);
  if (!output) return failure(error);
  // The shim's JSON shares standard output with the handler, so text the handler prints itself can
  // make the answer unparsable.
  base::Result<base::JsonValue> answer = base::parse_json(*output);
  if (!answer || !answer->is_object()) return failure("its answer is not JSON");
  ServedFile served;
  // Empty means that the handler named no type, and WptServer::answer() then sends no Content-Type
  // line.
  served.content_type.clear();
  const base::JsonValue* status = answer->find("status");
  // The range test comes before the cast, so the value is known to fit uint16_t; 1000 or -1 leaves
  // the default status.
  if (status && status->kind == base::JsonValue::Kind::Number && status->number >= 0 && status->number < 1000)
    served.status = static_cast<uint16_t>(status->number);
  if (const base::JsonValue* reason = answer->find("reason"); reason && reason->is_string())
    served.reason = reason->string;
  if (const base::JsonValue* headers = answer->find("headers"); headers && headers->is_array()) {
    for (const base::JsonValue& pair : headers->array) {
      if (!pair.is_array() || pair.array.size() != 2 || !pair.array[0].is_string() || !pair.array[1].is_string())
        continue;
      const std::string& name = pair.array[0].string;
      const std::string& value = pair.array[1].string;
      // answer() pastes names and values into the reply as they are, so a line break in one would
      // start a header line of its own.
      if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) continue;
      // The type has its own field so that it is sent once; if the handler gives several, the last
      // one wins. Other names may repeat and keep their order.
      if (base::to_ascii_lower(name) == "content-type") served.content_type = value;
      else served.headers.emplace_back(name, value);
    }
  }
  const base::JsonValue* body = answer->find("body");
  if (body && body->is_string()) {
    std::optional<security::Bytes> bytes = security::base64_decode(body->string);
    // If the text does not decode, the status and headers still go out and served.body stays as it
    // was.
    if (bytes) served.body.assign(bytes->begin(), bytes->end());
  }
  return served;
}

}  // namespace cli
