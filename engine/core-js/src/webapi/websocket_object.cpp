// The page's WebSocket objects (WebSockets §3). The constructor starts the
// socket's thread through the socket host, builds the object and records it
// under the host's id, so that the event loop finds it when the thread
// reports. What a socket is lives in hidden slots of its own; the members
// a page sees are the accessors, constants and methods of the realm's
// WebSocket.prototype (Web IDL §3.7.6), so that a page can neither delete
// nor overwrite the state the event loop keeps. Listeners are those of an
// object event target; the event loop dispatches there.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/object_event_targets.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "js/web_data.h"
#include "url/url.h"

namespace js {

namespace {

// The socket's own hidden slots.
constexpr std::string_view kIdSlot = "__wsId__";
constexpr std::string_view kUrlSlot = "__ws_url__";
constexpr std::string_view kOriginSlot = "__ws_origin__";  // its messages' origin
constexpr std::string_view kStateSlot = "__ws_ready_state__";
constexpr std::string_view kBufferedSlot = "__ws_buffered__";
constexpr std::string_view kSentSlot = "__ws_sent__";  // the thread's last count of bytes written
constexpr std::string_view kBinaryTypeSlot = "__ws_binary_type__";

// WebSockets §3 the readyState constants, on the interface object and on
// its prototype: read-only and not configurable (Web IDL §3.7.5).
constexpr std::pair<std::string_view, int> kStateConstants[] = {
    {"CONNECTING", 0}, {"OPEN", 1}, {"CLOSING", 2}, {"CLOSED", 3}};

void add_state_constants(std::vector<std::pair<std::string, Value>>& members) {
  for (const auto& [name, n] : kStateConstants) {
    members.emplace_back(std::string(name), Value::number(n));
    members.emplace_back("__nonwritable_" + std::string(name), Value::boolean(true));
    members.emplace_back("__noconf_" + std::string(name) + "__", Value::boolean(true));
  }
}

Completion syntax_error(std::string_view message) {
  return Completion::thrown_value(new_dom_exception("SyntaxError", message));
}

Completion not_a_socket() { return throw_error("TypeError: Illegal invocation: this is not a WebSocket"); }

// The socket's host id: only a WebSocket holds the slot as its own.
std::optional<uint64_t> socket_id(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> id = get_own(self, kIdSlot);
  if (!id || !id->is_number()) return std::nullopt;
  return static_cast<uint64_t>(id->as_number());
}

double slot_number(const Value& self, std::string_view slot) {
  std::optional<Value> v = self.is_object() ? get_own(self, slot) : std::nullopt;
  return v && v->is_number() ? v->as_number() : 0;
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
Completion websocket_url(const Value* args, size_t argc, url::Url& out) {
  if (argc == 0) return throw_error("TypeError: WebSocket: 1 argument required, but only 0 present");
  const std::string text = args[0].to_string();
  std::optional<url::Url> parsed = url::parse(text);
  if (!parsed) return syntax_error("WebSocket: the URL '" + text + "' is invalid");
  if (parsed->scheme != "ws" && parsed->scheme != "wss")
    return syntax_error("WebSocket: the URL's scheme must be ws or wss, not '" + parsed->scheme + "'");
  if (parsed->fragment) return syntax_error("WebSocket: the URL '" + text + "' has a fragment");
  out = std::move(*parsed);
  return Completion::normal(Value());
}

Completion websocket_send(const Value& self, const Value* args, size_t argc) {
  std::optional<uint64_t> id = socket_id(self);
  if (!id) return not_a_socket();
  if (argc == 0) return throw_error("TypeError: WebSocket.send: 1 argument required, but only 0 present");
  const double state = slot_number(self, kStateSlot);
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
  set_property(self, kBufferedSlot, Value::number(slot_number(self, kBufferedSlot) + static_cast<double>(text.size())));
  if (state == 1) ws_host_send(*id, std::move(text), binary);
  return Completion::normal(Value());
}

// WebSockets §3.2 close(code, reason): 1000 or 3000-4999, a reason of at
// most 123 bytes.
Completion websocket_close(const Value& self, const Value* args, size_t argc) {
  std::optional<uint64_t> id = socket_id(self);
  if (!id) return not_a_socket();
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
  const double state = slot_number(self, kStateSlot);
  if (state >= 2) return Completion::normal(Value());
  set_property(self, kStateSlot, Value::number(2));
  ws_host_close(*id, code, std::move(reason), state == 0);
  return Completion::normal(Value());
}

// ---- the prototype's attribute getters ----

Completion url_get(const Value& self, const Value*, size_t) {
  if (!socket_id(self)) return not_a_socket();
  std::optional<Value> url = get_own(self, kUrlSlot);
  return Completion::normal(url ? *url : Value::from_str(""));
}

Completion ready_state_get(const Value& self, const Value*, size_t) {
  if (!socket_id(self)) return not_a_socket();
  return Completion::normal(Value::number(slot_number(self, kStateSlot)));
}

Completion buffered_amount_get(const Value& self, const Value*, size_t) {
  if (!socket_id(self)) return not_a_socket();
  return Completion::normal(Value::number(slot_number(self, kBufferedSlot)));
}

// No subprotocol or extension is negotiated: both read as the empty text.
Completion empty_text_get(const Value& self, const Value*, size_t) {
  if (!socket_id(self)) return not_a_socket();
  return Completion::normal(Value::from_str(""));
}

Completion binary_type_get(const Value& self, const Value*, size_t) {
  if (!socket_id(self)) return not_a_socket();
  return Completion::normal(Value::from_str(websocket_wants_array_buffers(self) ? "arraybuffer" : "blob"));
}

// Web IDL §3.2.20: a value outside the BinaryType enumeration is ignored.
Completion binary_type_set(const Value& self, const Value* args, size_t argc) {
  if (!socket_id(self)) return not_a_socket();
  const std::string type = arg_at(args, argc, 0).to_string();
  if (type == "blob" || type == "arraybuffer") set_property(self, kBinaryTypeSlot, Value::from_string(type));
  return Completion::normal(Value());
}

// The socket's event handler attributes (HTML §8.1.8.1): an EventHandler is
// [LegacyTreatNonObjectAsNull], so any object is kept (the dispatch calls
// only a callable one) and anything else reads back as null. The handler
// sits in the hidden "__" + name + "__".
constexpr std::array<std::string_view, 4> kSocketHandlers = {"onopen", "onmessage", "onerror", "onclose"};

template <size_t I>
Completion socket_handler_get(const Value& self, const Value*, size_t) {
  if (!socket_id(self)) return not_a_socket();
  std::optional<Value> h = get_own(self, "__" + std::string(kSocketHandlers[I]) + "__");
  return Completion::normal(h ? *h : Value::null());
}

template <size_t I>
Completion socket_handler_set(const Value& self, const Value* args, size_t argc) {
  if (!socket_id(self)) return not_a_socket();
  const Value& v = arg_at(args, argc, 0);
  const bool object = v.is_object() || v.is_array() || is_callable(v);
  set_property(self, "__" + std::string(kSocketHandlers[I]) + "__", object ? v : Value::null());
  return Completion::normal(Value());
}

template <size_t... I>
void add_socket_handlers(std::vector<std::pair<std::string, Value>>& members, std::index_sequence<I...>) {
  ((members.emplace_back("__get_" + std::string(kSocketHandlers[I]), shared_native(socket_handler_get<I>)),
    members.emplace_back("__set_" + std::string(kSocketHandlers[I]), shared_native(socket_handler_set<I>))),
   ...);
}

Value make_websocket_prototype() {
  std::vector<std::pair<std::string, Value>> members = {
      {"__get_url", shared_native(url_get)},
      {"__get_readyState", shared_native(ready_state_get)},
      {"__get_bufferedAmount", shared_native(buffered_amount_get)},
      {"__get_extensions", shared_native(empty_text_get)},
      {"__get_protocol", shared_native(empty_text_get)},
      {"__get_binaryType", shared_native(binary_type_get)},
      {"__set_binaryType", shared_native(binary_type_set)},
      {"send", shared_native(websocket_send)},
      {"close", shared_native(websocket_close)},
      {"addEventListener", shared_native(object_add_event_listener)},
      {"removeEventListener", shared_native(object_remove_event_listener)},
      {"dispatchEvent", shared_native(handler_target_dispatch_event)},
  };
  add_state_constants(members);
  add_socket_handlers(members, std::make_index_sequence<kSocketHandlers.size()>());
  return Value::object_from_pairs(std::move(members));
}

}  // namespace

Completion websocket_construct(const Value&, const Value* args, size_t argc) {
  url::Url target;
  if (Completion c = websocket_url(args, argc, target); c.thrown) return c;
  std::string url = target.serialize();
  if (Completion c = check_protocols(args, argc); c.thrown) return c;
  if (ws_host_connection_count() >= kMaxSocketsPerScript)
    return throw_error("RangeError: WebSocket: a page holds at most " + std::to_string(kMaxSocketsPerScript) +
                       " sockets");
  const uint64_t id = spawn_websocket(url);
  Value socket = Value::object_from_pairs({
      {"__protolink__", realm_interface_prototype(WebInterface::WebSocket, make_websocket_prototype)},
      {std::string(kIdSlot), Value::number(static_cast<double>(id))},
      {std::string(kUrlSlot), Value::from_string(std::move(url))},
      {std::string(kOriginSlot), Value::from_string(target.origin())},
      {std::string(kStateSlot), Value::number(0)},
      {std::string(kBufferedSlot), Value::number(0)},
  });
  register_websocket(id, socket);
  return Completion::normal(std::move(socket));
}

double websocket_ready_state(const Value& socket) { return slot_number(socket, kStateSlot); }

void set_websocket_ready_state(const Value& socket, int state) {
  if (socket.is_object()) set_property(socket, kStateSlot, Value::number(state));
}

// WebSockets §3.2 bufferedAmount: what the connection's thread has written
// since its last report leaves the count. It is updated only as an event
// is delivered, so it never falls while script runs.
void note_websocket_bytes_sent(const Value& socket, uint64_t sent) {
  if (!socket.is_object()) return;
  const double written = static_cast<double>(sent) - slot_number(socket, kSentSlot);
  if (!(written > 0)) return;
  set_property(socket, kSentSlot, Value::number(static_cast<double>(sent)));
  set_property(socket, kBufferedSlot, Value::number(std::max(0.0, slot_number(socket, kBufferedSlot) - written)));
}

std::string websocket_origin(const Value& socket) {
  std::optional<Value> origin = socket.is_object() ? get_own(socket, kOriginSlot) : std::nullopt;
  return origin ? origin->to_string() : std::string();
}

bool websocket_wants_array_buffers(const Value& socket) {
  std::optional<Value> type = socket.is_object() ? get_own(socket, kBinaryTypeSlot) : std::nullopt;
  return type && type->to_string() == "arraybuffer";
}

Value make_websocket_constructor_object() {
  std::vector<std::pair<std::string, Value>> members = {
      {"__construct__", shared_native(websocket_construct)},
      {"prototype", make_websocket_prototype()},
  };
  add_state_constants(members);
  return Value::object_from_pairs(std::move(members));
}

}  // namespace js
