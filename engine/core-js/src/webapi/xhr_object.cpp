// XMLHttpRequest (XHR standard) as a plain object: open() resolves the URL,
// send() hands the request to the page's fetch host (asynchronous) or runs it
// on this thread through the request fetcher (synchronous), both with the
// CORS check of fetch(). At completion readyState walks 2, 3, 4 with a
// readystatechange each, then "load" (or "error" for a failed or refused
// request, status 0) and "loadend" (XHR §3.6.9 "handle response end").
// `timeout` bounds a request from send() on: past it the request ends with
// "timeout" (asynchronous) or throws TimeoutError (synchronous, in a worker);
// `withCredentials` makes it carry and keep cookies across origins.
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "dom/markup_members.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/event_objects.h"
#include "js/document_state.h"
#include "js/json.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "js/web_data.h"
#include "url/url.h"

namespace js {

namespace {

Value xhr_own(const Value& self, std::string_view key) { return get_own(self, key).value_or(Value()); }

// The "on" handler, then the listeners in registration order. XHR §3.6.9
// "fire a progress event": the bytes received and the length the response
// announced; lengthComputable when it announced one.
void fire_xhr_event(const Value& self, const std::string& type, double loaded = 0, double total = 0) {
  Vm* vm = current_vm();
  if (!vm) return;
  // readystatechange is a plain Event; the rest are ProgressEvents.
  std::vector<std::pair<std::string, Value>> fields;
  if (type != "readystatechange") fields.push_back(event_interface_field(EventInterface::ProgressEvent));
  fields.emplace_back("target", self);
  fields.emplace_back("currentTarget", self);
  fields.emplace_back("lengthComputable", Value::boolean(total != 0));
  fields.emplace_back("loaded", Value::number(loaded));
  fields.emplace_back("total", Value::number(total));
  Value event = make_event_object(type, std::move(fields));
  Value handler = get_member(self, "on" + type);
  if (is_callable(handler)) (void)call_function(*vm, handler, self, &event, 1);
  Value listeners = xhr_own(self, "__listeners_" + type);
  if (!listeners.is_array()) return;
  std::vector<Value> snapshot = listeners.array_data()->items;
  for (const Value& fn : snapshot)
    if (is_callable(fn)) (void)call_function(*vm, fn, self, &event, 1);
}

void set_ready_state(const Value& self, int state) {
  set_property(self, "readyState", Value::number(state));
  fire_xhr_event(self, "readystatechange");
}

// The response's Content-Type as received (any case of the name), or "".
std::string received_content_type(const HeaderPairs& headers) {
  for (const auto& [name, value] : headers)
    if (base::to_ascii_lower(name) == "content-type") return value;
  return {};
}

// XHR §3.6.9 "document response": an HTML document for text/html, an XML
// one for the XML types, null for any other type, in a worker, and for a
// text past the markup limit.
Value document_response(const std::string& body, std::string_view content_type) {
  if (in_worker_scope()) return Value::null();
  std::string essence = base::to_ascii_lower(base::trim_white_space(content_type.substr(0, content_type.find(';'))));
  if (essence.ends_with("+xml") && essence != "image/svg+xml" && essence != "application/xhtml+xml")
    essence = "application/xml";
  if (essence != "text/html" && essence != "text/xml" && essence != "application/xml" &&
      essence != "application/xhtml+xml" && essence != "image/svg+xml")
    return Value::null();
  const Value args[] = {Value::from_string(base::utf8_lossy(body)), Value::from_string(essence)};
  Completion made = parse_from_string_native(Value(), args, 2);
  return made.thrown ? Value::null() : made.value;
}

// XHR §3.6.9 the response by responseType: bytes, a Blob of the received
// type, parsed JSON (null when it does not parse), a document, or text.
Value response_value(const Value& self, const ScriptFetchResult& result) {
  const std::string& body = result.body;
  const std::string type = xhr_own(self, "responseType").to_string();
  if (type == "arraybuffer") return array_buffer_from_bytes(std::vector<uint8_t>(body.begin(), body.end()));
  if (type == "blob")
    return make_blob_object(std::vector<uint8_t>(body.begin(), body.end()), received_content_type(result.headers));
  if (type == "document") return document_response(body, received_content_type(result.headers));
  if (type == "json") {
    Completion parsed = json_parse(base::utf8_lossy(body));
    return parsed.thrown ? Value::null() : parsed.value;
  }
  return Value::from_string(base::utf8_lossy(body));
}

std::string header_block(const HeaderPairs& received) {
  HeaderPairs lowered;
  for (const auto& [name, value] : received)
    if (is_header_name(name)) lowered.emplace_back(base::to_ascii_lower(name), normalize_header_value(value));
  std::string out;
  for (const auto& [name, value] : sort_and_combine(lowered)) out += name + ": " + value + "\r\n";
  return out;
}

// Fetch §2.2.2 "extract a length": the Content-Length as a number; 0 when
// it is missing, no decimal integer, or its copies disagree.
double announced_length(const HeaderPairs& received) {
  std::optional<std::string> length;
  for (const auto& [name, value] : received) {
    if (base::to_ascii_lower(name) != "content-length") continue;
    const std::string text = normalize_header_value(value);
    if (length && *length != text) return 0;
    length = text;
  }
  if (!length || length->empty() || length->size() > 15) return 0;
  for (char c : *length)
    if (c < '0' || c > '9') return 0;
  return std::stod(*length);
}

// XHR §3.6.9 "handle response end-of-body": done, then load and loadend
// with the bytes received against the announced length; an async request
// fires progress before the state changes.
void finish_body(const Value& self, const ScriptFetchResult& result, bool async) {
  const double loaded = static_cast<double>(result.body.size());
  const double total = announced_length(result.headers);
  if (async) fire_xhr_event(self, "progress", loaded, total);
  set_property(self, "_send", Value::boolean(false));
  set_ready_state(self, 4);
  fire_xhr_event(self, "load", loaded, total);
  fire_xhr_event(self, "loadend", loaded, total);
}

// XHR §3.6.7 "upload listener flag": a listener or handler on the upload
// object when send() starts.
bool has_upload_listeners(const Value& upload) {
  if (!upload.is_object()) return false;
  for (std::string_view type : {"loadstart", "progress", "abort", "error", "load", "timeout", "loadend"}) {
    const Value list = xhr_own(upload, "__listeners_" + std::string(type));
    if (list.is_array() && !list.array_data()->items.empty()) return true;
    if (is_callable(get_member(upload, "on" + std::string(type)))) return true;
  }
  return false;
}

// The upload object's end (XHR §3.6.9 "process request end-of-body", and
// the request error steps): once, for a request whose body it watched —
// progress, load and loadend with the body's length, or `outcome` (error,
// abort) and loadend with nothing sent.
void finish_upload(const Value& self, std::string_view outcome) {
  if (!xhr_own(self, "_upload_pending").to_boolean()) return;
  set_property(self, "_upload_pending", Value::boolean(false));
  const Value upload = xhr_own(self, "upload");
  const double total = xhr_own(self, "_upload_total").to_number();
  if (outcome == "load") {
    for (const char* type : {"progress", "load", "loadend"}) fire_xhr_event(upload, type, total, total);
    return;
  }
  fire_xhr_event(upload, std::string(outcome));
  fire_xhr_event(upload, "loadend");
}

double generation(const Value& self) { return xhr_own(self, "_gen").to_number(); }

// A new request, open() or abort() ends what the object was waiting for:
// its completion, when it comes, finds another generation and is dropped.
void next_generation(const Value& self) { set_property(self, "_gen", Value::number(generation(self) + 1)); }

// XHR §3.6.9 "request error steps" for an asynchronous request: done with a
// network error, then `event` (error or timeout) at the upload object while
// it still waited and at this one, each followed by loadend.
void fail_request(const Value& self, const std::string& event) {
  set_property(self, "_send", Value::boolean(false));
  set_property(self, "status", Value::number(0));
  set_property(self, "statusText", Value::from_str(""));
  set_property(self, "_hdrs", Value::from_str(""));
  set_property(self, "responseText", Value::from_str(""));
  set_property(self, "response", Value::from_str(""));
  set_ready_state(self, 4);
  finish_upload(self, event);
  fire_xhr_event(self, event);
  fire_xhr_event(self, "loadend");
}

void finish_response(const Value& self, const ScriptFetchResult& result) {
  set_property(self, "_send", Value::boolean(false));
  if (result.timed_out) {
    fail_request(self, "timeout");
    return;
  }
  if (!result.error.empty()) {
    set_property(self, "_error", Value::from_string(result.error));
    fail_request(self, "error");
    return;
  }
  // The body went out whole before the response came.
  finish_upload(self, "load");
  set_property(self, "status", Value::number(result.status));
  set_property(self, "statusText", Value::from_string(result.status_text));
  set_property(self, "_hdrs", Value::from_string(header_block(result.headers)));
  set_property(self, "responseURL", Value::from_string(result.url.empty() ? xhr_own(self, "_url").to_string() : result.url));
  set_ready_state(self, 2);
  set_ready_state(self, 3);
  set_property(self, "responseText", Value::from_string(base::utf8_lossy(result.body)));
  set_property(self, "response", response_value(self, result));
  finish_body(self, result, true);
}

// The host's target is the record {xhr, generation}.
void xhr_done(const Value& record, ScriptFetchResult& result) {
  Value self = get_member(record, "xhr");
  if (!self.is_object() || get_member(record, "gen").to_number() != generation(self)) return;
  finish_response(self, result);
}

Completion invalid_state(std::string_view what) {
  return Completion::thrown_value(new_dom_exception("InvalidStateError", what));
}

bool sending(const Value& self) { return xhr_own(self, "_send").to_boolean(); }

// WebIDL "unsigned long": the number modulo 2^32, 0 for NaN and infinities.
double to_unsigned_long(const Value& v) {
  const double n = v.to_number();
  if (!std::isfinite(n)) return 0;
  const double m = std::fmod(std::trunc(n), 4294967296.0);
  return m < 0 ? m + 4294967296.0 : m;
}

// A synchronous request of a Window may not wait on a timer (XHR §3.5.1
// step 11, §3.5.5): the page would hang for it.
bool window_sync(const Value& self) {
  return !in_worker_scope() && xhr_own(self, "readyState").to_number() != 0 && !xhr_own(self, "_async").to_boolean();
}

Completion xhr_get_timeout(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::number(xhr_own(self, "_timeout").to_number()));
}

// XHR §3.5.5: the time-out counts from send() even when set afterwards; a
// request in flight gets the new deadline (0 takes it away).
Completion xhr_set_timeout(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  if (window_sync(self))
    return Completion::thrown_value(new_dom_exception("InvalidAccessError", "a synchronous request has no timeout"));
  const double timeout = to_unsigned_long(arg_at(args, argc, 0));
  set_property(self, "_timeout", Value::number(timeout));
  if (sending(self) && xhr_own(self, "_async").to_boolean()) {
    const uint64_t started = static_cast<uint64_t>(xhr_own(self, "_sent_at").to_number());
    fetch_host_set_deadline(static_cast<uint64_t>(xhr_own(self, "_fetch_id").to_number()),
                            timeout == 0 ? 0 : started + static_cast<uint64_t>(timeout));
  }
  return Completion::normal(Value());
}

Completion xhr_get_with_credentials(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::boolean(xhr_own(self, "_with_credentials").to_boolean()));
}

// XHR §3.5.7: only before send(), in the UNSENT or OPENED state.
Completion xhr_set_with_credentials(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  const double state = xhr_own(self, "readyState").to_number();
  if ((state != 0 && state != 1) || sending(self)) return invalid_state("the request has been sent");
  set_property(self, "_with_credentials", Value::boolean(arg_at(args, argc, 0).to_boolean()));
  return Completion::normal(Value());
}

Completion xhr_open(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  if (argc < 2) return throw_error("TypeError: XMLHttpRequest.open: 2 arguments required");
  const std::string method = arg_at(args, argc, 0).to_string();
  if (!is_header_name(method)) return Completion::thrown_value(new_dom_exception("SyntaxError", "bad method " + method));
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> target = url::parse(arg_at(args, argc, 1).to_string(), page ? &*page : nullptr);
  if (!target) return Completion::thrown_value(new_dom_exception("SyntaxError", "bad url"));
  std::string upper = base::to_ascii_upper(method);
  const bool known = upper == "DELETE" || upper == "GET" || upper == "HEAD" || upper == "OPTIONS" || upper == "POST" ||
                     upper == "PUT";
  set_property(self, "_method", Value::from_string(known ? upper : method));
  set_property(self, "_url", Value::from_string(target->serialize()));
  const bool async = argc < 3 || arg_at(args, argc, 2).to_boolean();
  // XHR §3.5.1 step 11: a window's synchronous request keeps the text
  // response type and has no time-out.
  if (!async && !in_worker_scope() && !xhr_own(self, "responseType").to_string().empty())
    return Completion::thrown_value(new_dom_exception("InvalidAccessError", "a synchronous request has no responseType"));
  if (!async && !in_worker_scope() && xhr_own(self, "_timeout").to_number() != 0)
    return Completion::thrown_value(new_dom_exception("InvalidAccessError", "a synchronous request has no timeout"));
  for (std::string_view forbidden : {"CONNECT", "TRACE", "TRACK"})
    if (upper == forbidden) return Completion::thrown_value(new_dom_exception("SecurityError", "forbidden method " + method));
  next_generation(self);
  set_property(self, "_send", Value::boolean(false));
  set_property(self, "_async", Value::boolean(async));
  set_property(self, "__xhr_hdrs", Value::new_array({}));
  set_property(self, "_hdrs", Value::from_str(""));
  set_property(self, "status", Value::number(0));
  set_property(self, "responseText", Value::from_str(""));
  set_property(self, "response", Value::from_str(""));
  if (xhr_own(self, "readyState").to_number() != 1) set_ready_state(self, 1);
  return Completion::normal(Value());
}

Completion xhr_set_request_header(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  if (argc < 2) return throw_error("TypeError: XMLHttpRequest.setRequestHeader: 2 arguments required");
  if (xhr_own(self, "readyState").to_number() != 1 || sending(self)) return invalid_state("the request is not opened");
  const std::string name = arg_at(args, argc, 0).to_string();
  const std::string value = normalize_header_value(arg_at(args, argc, 1).to_string());
  if (!is_header_name(name) || !is_header_value(value))
    return Completion::thrown_value(new_dom_exception("SyntaxError", "bad header " + name));
  Value list = xhr_own(self, "__xhr_hdrs");
  if (list.is_array())
    list.array_data()->items.push_back(Value::new_array({Value::from_string(name), Value::from_string(value)}));
  return Completion::normal(Value());
}

ScriptFetchRequest request_of(const Value& self, const Value& body) {
  ScriptFetchRequest request;
  request.url = xhr_own(self, "_url").to_string();
  request.method = xhr_own(self, "_method").to_string();
  // XHR §3.5.6 step 5: "include" with withCredentials, else "same-origin".
  request.credentials = xhr_own(self, "_with_credentials").to_boolean() ? ScriptFetchRequest::Credentials::Include
                                                                         : ScriptFetchRequest::Credentials::SameOrigin;
  Value list = xhr_own(self, "__xhr_hdrs");
  if (list.is_array())
    for (const Value& pair : std::vector<Value>(list.array_data()->items))
      request.headers.emplace_back(get_index(pair, Value::number(0)).to_string(),
                                   get_index(pair, Value::number(1)).to_string());
  if (request.method != "GET" && request.method != "HEAD") {
    std::optional<std::string> type;
    request.body = request_body_bytes(body, type);
    // XMLHttpRequest §4.5.6 step 4: a Content-Type the script set stays.
    if (type && !combined_header_value(request.headers, "content-type") &&
        !combined_header_value(request.headers, "Content-Type"))
      request.headers.emplace_back("Content-Type", *type);
  }
  return request;
}

Completion xhr_send(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  if (xhr_own(self, "readyState").to_number() != 1 || sending(self)) return invalid_state("the request is not opened");
  ScriptFetchRequest request = request_of(self, arg_at(args, argc, 0));
  set_property(self, "_send", Value::boolean(true));
  if (xhr_own(self, "_async").to_boolean()) {
    const double gen = generation(self);
    const Value upload = xhr_own(self, "upload");
    const bool watch_upload = request.body.has_value() && has_upload_listeners(upload);
    const double upload_total = request.body ? static_cast<double>(request.body->size()) : 0;
    // XHR §3.6.7 steps 8-11: the upload flags are set before loadstart, so
    // an abort from a loadstart handler reaches the upload object too (and a
    // request opened again before its end leaves no upload behind).
    set_property(self, "_upload_pending", Value::boolean(watch_upload));
    set_property(self, "_upload_total", Value::number(upload_total));
    fire_xhr_event(self, "loadstart");
    // A loadstart handler that opened or aborted again has ended this request.
    if (gen != generation(self) || !sending(self)) return Completion::normal(Value());
    if (watch_upload) {
      fire_xhr_event(upload, "loadstart", 0, upload_total);
      if (gen != generation(self) || !sending(self)) return Completion::normal(Value());
    }
    Value record = Value::object_from_pairs({{"xhr", self}, {"gen", Value::number(gen)}});
    const uint64_t started = fetch_wait_clock_ms();
    const uint64_t id = fetch_host_start(std::move(request), std::move(record), xhr_done);
    set_property(self, "_fetch_id", Value::number(static_cast<double>(id)));
    set_property(self, "_sent_at", Value::number(static_cast<double>(started)));
    if (const double timeout = xhr_own(self, "_timeout").to_number(); timeout > 0)
      fetch_host_set_deadline(id, started + static_cast<uint64_t>(timeout));
    return Completion::normal(Value());
  }
  // Synchronous: the time-out (a worker's) or else the network stack's
  // bound the wait. A failure is thrown, with no events (XHR §3.6.9
  // "request error steps").
  ScriptFetchResult result = fetch_with_cors_within(std::move(request), request_fetcher(),
                                                    static_cast<uint64_t>(xhr_own(self, "_timeout").to_number()));
  if (result.timed_out) {
    set_property(self, "_send", Value::boolean(false));
    set_property(self, "readyState", Value::number(4));
    set_property(self, "status", Value::number(0));
    return Completion::thrown_value(new_dom_exception("TimeoutError", "the request timed out"));
  }
  if (!result.error.empty()) {
    set_property(self, "_send", Value::boolean(false));
    set_property(self, "readyState", Value::number(4));
    set_property(self, "status", Value::number(0));
    return Completion::thrown_value(new_dom_exception("NetworkError", "fetch failed: " + result.error));
  }
  set_property(self, "_send", Value::boolean(false));
  set_property(self, "status", Value::number(result.status));
  set_property(self, "statusText", Value::from_string(result.status_text));
  set_property(self, "_hdrs", Value::from_string(header_block(result.headers)));
  set_property(self, "responseURL", Value::from_string(result.url.empty() ? xhr_own(self, "_url").to_string() : result.url));
  set_property(self, "responseText", Value::from_string(base::utf8_lossy(result.body)));
  set_property(self, "response", response_value(self, result));
  finish_body(self, result, false);
  return Completion::normal(Value());
}

// XHR §3.6.8: a request in flight ends with readystatechange, abort and
// loadend at state 4; a finished one then falls back to 0 without an event.
Completion xhr_abort(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  next_generation(self);
  const double state = xhr_own(self, "readyState").to_number();
  if ((state == 1 && sending(self)) || state == 2 || state == 3) {
    set_property(self, "_send", Value::boolean(false));
    set_property(self, "status", Value::number(0));
    set_ready_state(self, 4);
    finish_upload(self, "abort");
    fire_xhr_event(self, "abort");
    fire_xhr_event(self, "loadend");
  }
  if (xhr_own(self, "readyState").to_number() == 4) {
    set_property(self, "readyState", Value::number(0));
    set_property(self, "status", Value::number(0));
  }
  return Completion::normal(Value());
}

Completion xhr_override_mime_type(const Value& self, const Value*, size_t) {
  const double state = xhr_own(self, "readyState").to_number();
  if (state == 3 || state == 4) return invalid_state("the response is already loading");
  return Completion::normal(Value());
}

Completion xhr_get_all_response_headers(const Value& self, const Value*, size_t) {
  Value block = xhr_own(self, "_hdrs");
  return Completion::normal(block.is_str() ? block : Value::from_str(""));
}

Completion xhr_get_response_header(const Value& self, const Value* args, size_t argc) {
  const std::string wanted = base::to_ascii_lower(arg_at(args, argc, 0).to_string());
  const std::string block = xhr_own(self, "_hdrs").to_string();
  size_t at = 0;
  while (at < block.size()) {
    size_t end = block.find("\r\n", at);
    if (end == std::string::npos) end = block.size();
    std::string_view line(block.data() + at, end - at);
    at = end + 2;
    const size_t colon = line.find(": ");
    if (colon != std::string_view::npos && line.substr(0, colon) == wanted)
      return Completion::normal(Value::from_string(std::string(line.substr(colon + 2))));
  }
  return Completion::normal(Value::null());
}

}  // namespace

// Listeners in "__listeners_" + type arrays on the object, each callable
// once (DOM "add an event listener" without options).
Completion listener_array_add(const Value& self, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 1);
  if (!self.is_object() || !is_callable(fn)) return Completion::normal(Value());
  const std::string key = "__listeners_" + arg_at(args, argc, 0).to_string();
  Value list = xhr_own(self, key);
  if (!list.is_array()) {
    list = Value::new_array({});
    set_property(self, key, list);
  }
  for (const Value& existing : list.array_data()->items)
    if (existing.is_heap() && existing.cell() == fn.cell()) return Completion::normal(Value());
  list.array_data()->items.push_back(fn);
  return Completion::normal(Value());
}

Completion listener_array_remove(const Value& self, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 1);
  Value list = xhr_own(self, "__listeners_" + arg_at(args, argc, 0).to_string());
  if (list.is_array() && fn.is_heap())
    std::erase_if(list.array_data()->items, [&](const Value& v) { return v.is_heap() && v.cell() == fn.cell(); });
  return Completion::normal(Value());
}


Completion xhr_construct(const Value&, const Value*, size_t) {
  Value upload = Value::object_from_pairs({{"addEventListener", Value::new_native(listener_array_add)},
                                           {"removeEventListener", Value::new_native(listener_array_remove)}});
  return Completion::normal(Value::object_from_pairs({
      {"__xhr__", Value::boolean(true)},
      {"UNSENT", Value::number(0)},
      {"OPENED", Value::number(1)},
      {"HEADERS_RECEIVED", Value::number(2)},
      {"LOADING", Value::number(3)},
      {"DONE", Value::number(4)},
      {"readyState", Value::number(0)},
      {"status", Value::number(0)},
      {"statusText", Value::from_str("")},
      {"responseText", Value::from_str("")},
      {"response", Value::from_str("")},
      {"responseType", Value::from_str("")},
      {"responseURL", Value::from_str("")},
      {"__get_withCredentials", Value::new_native(xhr_get_with_credentials)},
      {"__set_withCredentials", Value::new_native(xhr_set_with_credentials)},
      {"__get_timeout", Value::new_native(xhr_get_timeout)},
      {"__set_timeout", Value::new_native(xhr_set_timeout)},
      {"_timeout", Value::number(0)},
      {"_with_credentials", Value::boolean(false)},
      {"upload", upload},
      {"_hdrs", Value::from_str("")},
      {"_gen", Value::number(0)},
      {"_send", Value::boolean(false)},
      {"open", Value::new_native(xhr_open)},
      {"send", Value::new_native(xhr_send)},
      {"setRequestHeader", Value::new_native(xhr_set_request_header)},
      {"abort", Value::new_native(xhr_abort)},
      {"getAllResponseHeaders", Value::new_native(xhr_get_all_response_headers)},
      {"getResponseHeader", Value::new_native(xhr_get_response_header)},
      {"overrideMimeType", Value::new_native(xhr_override_mime_type)},
      {"addEventListener", Value::new_native(listener_array_add)},
      {"removeEventListener", Value::new_native(listener_array_remove)},
  }));
}

}  // namespace js
