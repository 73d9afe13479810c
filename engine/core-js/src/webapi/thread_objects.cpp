// The page's WebSocket and Worker objects (WebSockets §3, HTML §10.2.6):
// each constructor starts the background thread through its host, builds
// the script object and records it under the host's id, so that the event
// loop finds it when the thread reports. Listeners sit in "__listeners_" +
// type arrays on the object, which the event loop calls after the "on" +
// type handler.
#include <array>
#include <cmath>
#include <utility>
#include <vector>
#include <string>

#include "base/ascii.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/json.h"
#include "js/message_text.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "js/web_data.h"
#include "url/url.h"

namespace js {

namespace {

Completion syntax_error(std::string_view message) {
  return Completion::thrown_value(new_dom_exception("SyntaxError", message));
}

// A script number as a host id: fractions cut off, NaN and negatives 0,
// 2^64 and more saturated.
uint64_t host_id(const Value& v) {
  const double d = v.to_number();
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

std::optional<uint64_t> own_id(const Value& self, std::string_view key) {
  if (!self.is_object()) return std::nullopt;
  Value id = get_member(self, key);
  if (!id.is_number()) return std::nullopt;
  return host_id(id);
}

// RFC 6455 §4.1: a subprotocol is a token (RFC 7230 §3.2.6), each named once.
bool is_protocol_token(std::string_view p) {
  if (p.empty()) return false;
  for (unsigned char c : p)
    if (c <= 0x20 || c >= 0x7F || std::string_view("()<>@,;:\\\"/[]?={}").find(char(c)) != std::string_view::npos)
      return false;
  return true;
}

Completion check_protocols(const Value* args, size_t argc) {
  if (argc < 2 || args[1].is_undefined()) return Completion::normal(Value());
  std::vector<std::string> list;
  if (args[1].is_array()) {
    for (const Value& p : args[1].array_data()->items) list.push_back(p.to_string());
  } else {
    list.push_back(args[1].to_string());
  }
  for (size_t i = 0; i < list.size(); ++i) {
    if (!is_protocol_token(list[i])) return syntax_error("WebSocket: the protocol '" + list[i] + "' is invalid");
    for (size_t j = 0; j < i; ++j)
      if (base::equals_ignore_ascii_case(list[i], list[j]))
        return syntax_error("WebSocket: the protocol '" + list[i] + "' is named twice");
  }
  return Completion::normal(Value());
}

// WebSockets §3.1 "new WebSocket(url, protocols)" steps 1-4: an absolute
// ws: or wss: URL without a fragment.
Completion websocket_url(const Value* args, size_t argc, std::string& out) {
  if (argc == 0) return throw_error("TypeError: WebSocket: 1 argument required, but only 0 present");
  const std::string text = args[0].to_string();
  std::optional<url::Url> parsed = url::parse(text);
  if (!parsed) return syntax_error("WebSocket: the URL '" + text + "' is invalid");
  if (parsed->scheme != "ws" && parsed->scheme != "wss")
    return syntax_error("WebSocket: the URL's scheme must be ws or wss, not '" + parsed->scheme + "'");
  if (parsed->fragment) return syntax_error("WebSocket: the URL '" + text + "' has a fragment");
  out = parsed->serialize();
  return Completion::normal(Value());
}

Completion websocket_send(const Value& self, const Value* args, size_t argc) {
  std::optional<uint64_t> id = own_id(self, "__wsId__");
  if (!id) return throw_error("TypeError: WebSocket.send: this is not a WebSocket");
  if (argc == 0) return throw_error("TypeError: WebSocket.send: 1 argument required, but only 0 present");
  const double state = get_member(self, "readyState").to_number();
  if (state == 0) return Completion::thrown_value(new_dom_exception("InvalidStateError", "WebSocket.send: still connecting"));
  // WebSockets §3.2 send(data): a buffer source or Blob goes as one binary
  // message, anything else as the text of its string.
  std::string text;
  bool binary = false;
  if (std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(args[0]); bytes && !args[0].is_array()) {
    text.assign(bytes->begin(), bytes->end());
    binary = true;
  } else if (std::optional<std::span<const uint8_t>> blob = blob_view(args[0])) {
    text.assign(blob->begin(), blob->end());
    binary = true;
  } else {
    text = args[0].to_string();
  }
  // WebSockets §3.2: the bytes count as buffered whatever the state; only
  // an open socket sends them.
  set_property(self, "bufferedAmount",
               Value::number(get_member(self, "bufferedAmount").to_number() + static_cast<double>(text.size())));
  if (state == 1) ws_host_send(*id, std::move(text), binary);
  return Completion::normal(Value());
}

// WebSockets §3.2 close(code, reason): 1000 or 3000-4999, a reason of at
// most 123 bytes.
Completion websocket_close(const Value& self, const Value* args, size_t argc) {
  std::optional<uint64_t> id = own_id(self, "__wsId__");
  if (!id) return throw_error("TypeError: WebSocket.close: this is not a WebSocket");
  std::optional<uint16_t> code;
  if (argc > 0 && !args[0].is_undefined()) {
    const double n = std::trunc(args[0].to_number());
    if (!(n == 1000 || (n >= 3000 && n <= 4999)))
      return Completion::thrown_value(
          new_dom_exception("InvalidAccessError", "WebSocket.close: the code " + args[0].to_string() + " is not allowed"));
    code = static_cast<uint16_t>(n);
  }
  std::string reason;
  if (argc > 1 && !args[1].is_undefined()) {
    // A USVString: lone surrogates become U+FFFD before the length is taken.
    reason = usv_text(args[1].to_string());
    if (reason.size() > 123) return syntax_error("WebSocket.close: the reason is longer than 123 bytes");
  }
  // Step 3 of close(): a reason without a code closes with 1000.
  if (!code && !reason.empty()) code = 1000;
  const double state = get_member(self, "readyState").to_number();
  if (state >= 2) return Completion::normal(Value());
  set_property(self, "readyState", Value::number(2));
  ws_host_close(*id, code, std::move(reason), state == 0);
  return Completion::normal(Value());
}

// The socket's event handler attributes (HTML §8.1.8.1): a value that is
// not callable reads back as null (Web IDL [LegacyTreatNonObjectAsNull]
// for a function type); the handler itself sits in "__" + name + "__".
constexpr std::array<std::string_view, 4> kSocketHandlers = {"onopen", "onmessage", "onerror", "onclose"};

template <size_t I>
Completion socket_handler_get(const Value& self, const Value*, size_t) {
  std::optional<Value> h = self.is_object() ? get_own(self, "__" + std::string(kSocketHandlers[I]) + "__") : std::nullopt;
  return Completion::normal(h ? *h : Value::null());
}

template <size_t I>
Completion socket_handler_set(const Value& self, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (self.is_object())
    set_property(self, "__" + std::string(kSocketHandlers[I]) + "__", is_callable(v) ? v : Value::null());
  return Completion::normal(Value());
}

template <size_t... I>
void add_socket_handlers(std::vector<std::pair<std::string, Value>>& members, std::index_sequence<I...>) {
  ((members.emplace_back("__get_" + std::string(kSocketHandlers[I]), shared_native(socket_handler_get<I>)),
    members.emplace_back("__set_" + std::string(kSocketHandlers[I]), shared_native(socket_handler_set<I>))),
   ...);
}

}  // namespace

Completion websocket_construct(const Value&, const Value* args, size_t argc) {
  std::string url;
  if (Completion c = websocket_url(args, argc, url); c.thrown) return c;
  if (Completion c = check_protocols(args, argc); c.thrown) return c;
  if (ws_host_connection_count() >= kMaxSocketsPerScript)
    return throw_error("RangeError: WebSocket: a page holds at most " + std::to_string(kMaxSocketsPerScript) +
                       " sockets");
  const uint64_t id = spawn_websocket(url);
  std::vector<std::pair<std::string, Value>> members = {
      {"__wsId__", Value::number(static_cast<double>(id))},
      {"url", Value::from_string(std::move(url))},
      {"readyState", Value::number(0)},
      {"bufferedAmount", Value::number(0)},
      {"protocol", Value::from_str("")},
      {"extensions", Value::from_str("")},
      {"binaryType", Value::from_str("blob")},
      {"CONNECTING", Value::number(0)},
      {"OPEN", Value::number(1)},
      {"CLOSING", Value::number(2)},
      {"CLOSED", Value::number(3)},
      {"send", shared_native(websocket_send)},
      {"close", shared_native(websocket_close)},
      {"addEventListener", shared_native(listener_array_add)},
      {"removeEventListener", shared_native(listener_array_remove)},
  };
  add_socket_handlers(members, std::make_index_sequence<kSocketHandlers.size()>());
  Value socket = Value::object_from_pairs(std::move(members));
  register_websocket(id, socket);
  return Completion::normal(std::move(socket));
}

namespace {

Completion worker_terminate(const Value& self, const Value*, size_t) {
  std::optional<uint64_t> id = own_id(self, "__worker_id");
  if (!id) return Completion::normal(Value());
  worker_host_terminate(*id);
  // HTML §10.2.6.1: what the worker posted and the page has not taken yet
  // is discarded with it.
  unregister_worker(*id);
  return Completion::normal(Value());
}

}  // namespace

// HTML §10.2.6.3 "new Worker(scriptURL)": the script loaded now, on this
// thread; a load that fails becomes a script that throws, so the failure
// reaches the page as the worker's error event.
Completion worker_construct(const Value&, const Value* args, size_t argc) {
  if (argc == 0) return throw_error("TypeError: Worker: 1 argument required, but only 0 present");
  const std::string text = args[0].to_string();
  if (worker_host_count() >= kMaxWorkersPerScript)
    return throw_error("RangeError: Worker: a page holds at most " + std::to_string(kMaxWorkersPerScript) +
                       " workers");
  std::string source;
  base::Result<std::string> loaded = fetch_script_source(text);
  if (loaded) {
    source = std::move(*loaded);
  } else {
    source = "throw new Error(" + json_quote("Worker failed to load " + text + ": " + loaded.error()) + ");";
  }
  // The worker's own URL: its location, its base for loads and the file
  // its errors name.
  std::string script_url = resolve_script_url(text).value_or(text);
  const uint64_t id = spawn_worker(std::move(source), script_url);
  Value worker = Value::object_from_pairs({
      {"__worker_id", Value::number(static_cast<double>(id))},
      {"__class__", Value::from_str("Worker")},
      {"__script_url__", Value::from_string(std::move(script_url))},
      // HTML §10.2.6.3 "run a worker": a script that never loaded is no
      // error of the page; only the Worker object hears of it.
      {"__load_failed__", Value::boolean(!loaded)},
      {"onmessage", Value::null()},
      {"onerror", Value::null()},
      {"postMessage", shared_native(worker_post_message)},
      {"terminate", shared_native(worker_terminate)},
      {"addEventListener", shared_native(listener_array_add)},
      {"removeEventListener", shared_native(listener_array_remove)},
  });
  register_worker(id, worker);
  return Completion::normal(std::move(worker));
}

Completion worker_post_message(const Value& self, const Value* args, size_t argc) {
  std::optional<uint64_t> id = own_id(self, "__worker_id");
  if (!id) return Completion::normal(Value());
  // A value that cannot be written (a function) is sent as the empty text,
  // which the worker reads back as undefined.
  std::string text = write_message_text(arg_at(args, argc, 0)).value_or(std::string());
  if (text.size() > kMaxWorkerMessageBytes) {
    push_console_line(4, "Worker.postMessage: a message of " + std::to_string(text.size()) +
                             " bytes is larger than the 16 MiB limit and was dropped");
    return Completion::normal(Value());
  }
  worker_host_post_to_worker(*id, std::move(text));
  return Completion::normal(Value());
}

Value make_websocket_constructor_object() {
  return Value::object_from_pairs({{"__construct__", shared_native(websocket_construct)},
                                   {"CONNECTING", Value::number(0)},
                                   {"OPEN", Value::number(1)},
                                   {"CLOSING", Value::number(2)},
                                   {"CLOSED", Value::number(3)}});
}

}  // namespace js
