// Response objects (Fetch §5.5): the ones fetch() resolves with and the ones
// scripts build, their methods and body getter on the realm's
// Response.prototype. A Response's body bytes live in the record behind its
// hidden "__body_bytes" slot, a Request's in that slot's text, or, for a
// Response made over a script's ReadableStream, in that stream; text(),
// json(), arrayBuffer(), blob() and formData() each read them once (Fetch
// §5.3 "consume body"): a second read, or one while the body stream is
// locked to a reader, rejects with a TypeError, and "bodyUsed" turns true.
// A null body reads as no bytes and is never used up.
#include "base/ascii.h"
#include "base/numeric.h"
#include "base/utf8.h"
#include "builtins/native_names.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/json.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/page_location.h"
#include "js/streams.h"
#include "js/vm.h"
#include "js/web_data.h"
#include "url/url.h"

namespace js {

namespace {

constexpr std::string_view kBodySlot = "__body_bytes";
constexpr std::string_view kHasBodySlot = "__has_body";
constexpr std::string_view kBodyStreamSlot = "__body_stream";
// A response's Headers object, set at the first read of `headers`.
constexpr std::string_view kHeaderListSlot = "__headers_list";

// Fetch §2.2.6 response types, as `type` reads them.
enum class ResponseType : uint8_t { Basic, Cors, Default, Error, Opaque, OpaqueRedirect };
constexpr std::string_view kResponseTypeNames[] = {"basic", "cors", "default", "error", "opaque", "opaqueredirect"};

ResponseType response_type_named(std::string_view name) {
  for (size_t i = 0; i < std::size(kResponseTypeNames); ++i)
    if (kResponseTypeNames[i] == name) return static_cast<ResponseType>(i);
  return ResponseType::Default;
}

// What a Response is, in one record behind the native handle in its body
// slot: its members, which the prototype's getters read (WebIDL §3.7.6:
// attributes are accessors on the interface prototype, so a Response has
// no data properties of its own), the body bytes as the network gave them
// (no text is made of them, nor are they scanned, until a reader takes
// them) and the header pairs as they came, until `headers` is first read.
struct ResponseState final : Record {
  bool null_body = false;
  bool body_used = false;
  // The body is the script's stream in the body stream slot, not `body`.
  bool stream_body = false;
  bool redirected = false;
  HeadersGuard headers_guard = HeadersGuard::Immutable;
  bool headers_as_received = false;
  uint16_t status = 200;
  ResponseType type = ResponseType::Basic;
  std::string url;
  std::string status_text;
  std::string body;
  HeaderPairs headers;
  // A page's loads make and let go of one a completion: freed records are
  // kept per thread for the next.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
};

// At most this many freed records wait for reuse on a thread.
constexpr size_t kSpareResponseStates = 64;

struct SpareResponseStates {
  void* slots[kSpareResponseStates] = {};
  size_t count = 0;
  ~SpareResponseStates() {
    while (count != 0) ::operator delete(slots[--count]);
  }
};

thread_local SpareResponseStates t_spare_response_states;

void* ResponseState::operator new(size_t size) {
  SpareResponseStates& spare = t_spare_response_states;
  if (size == sizeof(ResponseState) && spare.count != 0) return spare.slots[--spare.count];
  return ::operator new(size);
}

void ResponseState::operator delete(void* p, size_t size) {
  SpareResponseStates& spare = t_spare_response_states;
  if (size == sizeof(ResponseState) && spare.count < kSpareResponseStates) spare.slots[spare.count++] = p;
  else ::operator delete(p);
}

// The handle's function; it marks the cell as a Response's state.
Completion response_state_marker(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

// Where a Response's list holds its record's handle (see response_shape).
constexpr size_t kStateAt = 1;

ResponseState* state_of_handle(const Value& slot) {
  if (!slot.is_heap_kind(HeapKind::Native) || slot.native_fn() != response_state_marker) return nullptr;
  return static_cast<ResponseState*>(slot.native_record());
}

ResponseState* response_state(const Value& self) {
  if (!self.is_object()) return nullptr;
  {
    // The handle stays where the Response was made with it, unless a
    // script rearranged the list.
    const PropList& p = *self.props();
    ReadBorrow reading(p.borrow);
    if (p.entries.size() > kStateAt && p.entries[kStateAt].first == kBodySlot)
      return state_of_handle(p.entries[kStateAt].second);
  }
  std::optional<Value> slot = get_own(self, kBodySlot);
  return slot ? state_of_handle(*slot) : nullptr;
}

}  // namespace

void mend_received_headers(HeaderPairs& pairs) {
  std::erase_if(pairs, [](const auto& pair) { return !is_header_name(pair.first); });
  for (auto& pair : pairs) normalize_header_pair(pair);
}

namespace {

// The Headers object of a response, made at the first read; undefined for
// anything else.
Value response_headers(const Value& self) {
  ResponseState* state = response_state(self);
  if (!state) return Value();
  if (std::optional<Value> made = get_own(self, kHeaderListSlot)) return *made;
  if (state->headers_as_received) {
    mend_received_headers(state->headers);
    state->headers_as_received = false;
  }
  Value made = headers_object_over(Value::from_string(admitted_header_text(state->headers, state->headers_guard)),
                                   state->headers_guard);
  state->headers = {};
  set_property(self, kHeaderListSlot, made);
  return made;
}

// The `headers` getter (Fetch §5.5): the same Headers object at every read.
Completion headers_getter(const Value& self, const Value*, size_t) {
  Value headers = response_headers(self);
  if (headers.is_undefined()) return throw_error("TypeError: Illegal invocation");
  return Completion::normal(std::move(headers));
}

// The data members' getters (Fetch §5.5), each over the record; on anything
// but a Response they throw, as a WebIDL attribute read from another object
// does.
template <Value (*Read)(const ResponseState&)>
Completion member_getter(const Value& self, const Value*, size_t) {
  const ResponseState* state = response_state(self);
  if (!state) return throw_error("TypeError: Illegal invocation");
  return Completion::normal(Read(*state));
}

Value read_type(const ResponseState& s) { return intern_str(kResponseTypeNames[static_cast<size_t>(s.type)]); }
// Fetch §5.5 `url` is the URL serialised with "exclude fragment": the record
// keeps the URL as it came, and the getter leaves the fragment off.
Value read_url(const ResponseState& s) {
  const std::string_view url = url_without_fragment(s.url);
  return url.empty() ? intern_str("") : Value::from_str(url);
}
Value read_redirected(const ResponseState& s) { return Value::boolean(s.redirected); }
Value read_status(const ResponseState& s) { return Value::number(s.status); }
Value read_ok(const ResponseState& s) { return Value::boolean(s.status >= 200 && s.status <= 299); }
Value read_status_text(const ResponseState& s) {
  return s.status_text.empty() ? intern_str("") : Value::from_str(s.status_text);
}
Completion used_body_rejection(std::string_view member) {
  return Completion::normal(new_promise(
      2, error_from_message("TypeError: " + std::string(member) + ": the body was already read or is locked")));
}

// The stream that carries the body: the one `body` made, or the script's
// own a Response was made over; none before either.
std::optional<Value> body_stream_of(const Value& self) { return get_own(self, kBodyStreamSlot); }

bool has_null_body(const Value& self) {
  if (const ResponseState* state = response_state(self)) return state->null_body;
  return !(self.is_object() && get_own(self, kHasBodySlot).value_or(Value()).to_boolean());
}

// Whether the bytes were taken, by a reader or the body stream's read.
bool body_taken(const Value& self) {
  if (const ResponseState* state = response_state(self)) return state->body_used;
  return get_own(self, "bodyUsed").value_or(Value()).to_boolean();
}

// Whether the bytes were taken, or a read or cancel reached the stream.
bool body_disturbed(const Value& self) {
  std::optional<Value> stream = body_stream_of(self);
  return body_taken(self) || (stream && readable_stream_disturbed(*stream));
}

// Fetch §5.3 bodyUsed: a body that is not null and is disturbed.
bool body_used(const Value& self) { return !has_null_body(self) && body_disturbed(self); }

// Fetch §5.3 "unusable": used, or its stream locked to a reader.
bool body_unusable(const Value& self) {
  if (has_null_body(self)) return false;
  std::optional<Value> stream = body_stream_of(self);
  return body_disturbed(self) || (stream && readable_stream_locked(*stream));
}

Completion body_used_getter(const Value& self, const Value*, size_t) {
  if (!response_state(self)) return throw_error("TypeError: Illegal invocation");
  return Completion::normal(Value::boolean(body_used(self)));
}

// The body bytes of `self`, marked used: none for a null body (nothing to
// use up) or one already taken. A Response gives its bytes up (nothing
// reads them after); a Request's text stays where it is.
std::string take_body_bytes(const Value& self) {
  if (has_null_body(self) || body_taken(self)) return {};
  if (ResponseState* state = response_state(self)) {
    state->body_used = true;
    return std::move(state->body);
  }
  set_property(self, "bodyUsed", Value::boolean(true));
  std::optional<Value> body = get_own(self, kBodySlot);
  return body && body->is_str() ? std::string(body->str()) : std::string();
}

std::string content_type_of(const Value& self) {
  std::optional<std::string> type;
  // A Response's list, or a Request's Headers member.
  Value headers = response_headers(self);
  if (headers.is_undefined()) headers = get_member(self, "headers");
  if (std::optional<HeaderPairs> pairs = headers_object_pairs(headers))
    type = combined_header_value(*pairs, "content-type");
  return type.value_or("");
}

// The boundary parameter of a multipart/form-data type, unquoted.
std::optional<std::string> boundary_of(std::string_view type) {
  size_t at = 0;
  while ((at = type.find(';', at)) != std::string_view::npos) {
    std::string_view rest = base::trim_ascii_space(type.substr(++at));
    if (rest.size() < 9 || base::to_ascii_lower(rest.substr(0, 9)) != "boundary=") continue;
    std::string_view value = rest.substr(9);
    value = value.substr(0, value.find(';'));
    value = base::trim_ascii_space(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

// Fetch §5.3 formData(): a multipart/form-data body parsed into its
// entries (a part with a filename as a File), an
// application/x-www-form-urlencoded one as its pairs (UTF-8, whatever
// charset the type names); any other type, or a malformed multipart body,
// is the TypeError.
Completion form_data_of(std::string_view body, std::string_view type) {
  std::string essence = base::to_ascii_lower(type.substr(0, type.find(';')));
  essence = std::string(base::trim_ascii_space(essence));
  if (essence == "multipart/form-data") {
    std::optional<std::string> boundary = boundary_of(type);
    std::optional<FormEntries> entries = boundary ? parse_multipart_form(body, *boundary) : std::nullopt;
    if (entries) return Completion::normal(make_form_data_object(*entries));
  } else if (essence == "application/x-www-form-urlencoded") {
    FormEntries entries;
    for (auto& [name, value] : parse_query_pairs(base::utf8_lossy(body)))
      entries.emplace_back(std::move(name), Value::from_string(std::move(value)));
    return Completion::normal(make_form_data_object(entries));
  }
  return throw_error("TypeError: formData: the body is not form data");
}

// What each body reader makes of the bytes (Fetch §5.3 "package data").
enum class BodyPackage : uint8_t { Text, Json, ArrayBuffer, Blob, FormData };
constexpr std::string_view kBodyReaderNames[] = {"text", "json", "arrayBuffer", "blob", "formData"};

// The reader's value, or its error: text and JSON through UTF-8 decode (a
// leading byte-order mark dropped), a Blob typed as the Content-Type
// (lower-cased, as the File API keeps types).
Completion package_body(BodyPackage kind, std::string_view bytes, std::string_view type) {
  switch (kind) {
    case BodyPackage::Text: return Completion::normal(Value::from_string(base::utf8_decode(bytes)));
    case BodyPackage::Json: return json_parse(base::utf8_decode(bytes));
    case BodyPackage::ArrayBuffer:
      return Completion::normal(array_buffer_from_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    case BodyPackage::Blob:
      return Completion::normal(
          make_blob_object(std::vector<uint8_t>(bytes.begin(), bytes.end()), base::to_ascii_lower(type)));
    case BodyPackage::FormData: return form_data_of(bytes, type);
  }
  return Completion::normal(Value());
}

// The package of what a stream read gathered (an ArrayBuffer); `type` is
// the Content-Type as the reader was called.
template <BodyPackage Kind>
Completion package_stream_bytes(const Value& type, const Value* args, size_t argc) {
  std::optional<std::span<const uint8_t>> view = buffer_source_view(arg_at(args, argc, 0));
  const std::string_view bytes =
      view ? std::string_view(reinterpret_cast<const char*>(view->data()), view->size()) : std::string_view();
  return package_body(Kind, bytes, type.is_str() ? type.str() : std::string_view());
}

// text(), json(), arrayBuffer(), blob() and formData() (Fetch §5.3
// "consume body"): the bytes now, or once a script's body stream has
// given them all.
template <BodyPackage Kind>
Completion body_reader(const Value& self, const Value*, size_t) {
  if (body_unusable(self)) return used_body_rejection(kBodyReaderNames[static_cast<size_t>(Kind)]);
  const bool typed = Kind == BodyPackage::Blob || Kind == BodyPackage::FormData;
  std::string type = typed ? content_type_of(self) : std::string();
  if (const ResponseState* state = response_state(self); state && state->stream_body) {
    Value read = read_all_stream_bytes(body_stream_of(self).value_or(Value()));
    Value package = bind_promise_native(package_stream_bytes<Kind>, Value::from_string(type));
    return Completion::normal(promise_then(read, package, Value::new_native(default_reject_handler)));
  }
  const std::string body = take_body_bytes(self);
  Completion packaged = package_body(Kind, body, type);
  return Completion::normal(new_promise(packaged.thrown ? 2 : 1, std::move(packaged.value)));
}

// The five readers, each with its name and no declared arguments.
template <typename Visit>
void for_each_body_reader(Visit&& visit) {
  visit("text", shared_named_native(body_reader<BodyPackage::Text>, "text", 0));
  visit("json", shared_named_native(body_reader<BodyPackage::Json>, "json", 0));
  visit("arrayBuffer", shared_named_native(body_reader<BodyPackage::ArrayBuffer>, "arrayBuffer", 0));
  visit("blob", shared_named_native(body_reader<BodyPackage::Blob>, "blob", 0));
  visit("formData", shared_named_native(body_reader<BodyPackage::FormData>, "formData", 0));
}

// The body stream's pull (Fetch §5.2 "body" as a ReadableStream): the first
// read takes the whole body as one Uint8Array, marks it used and closes the
// stream; a body already used or empty gives no chunk.
Completion body_pull(const Value& source, const Value* args, size_t argc) {
  const Value& controller = arg_at(args, argc, 0);
  const std::string body = take_body_bytes(get_member(source, "__response"));
  if (!body.empty()) {
    const uint64_t length = body.size();
    const uint64_t id = new_array_buffer(std::vector<uint8_t>(body.begin(), body.end()));
    Value chunk = make_typed_array(TypedArrayKind::Uint8, id, 0, length);
    if (Completion c = readable_controller_enqueue(controller, chunk); c.thrown) return c;
  }
  return readable_controller_close(controller);
}

// The `body` getter: null without a body; else one stream, made at the
// first read (most responses are read through text() or json() and never
// need one), or the script's own a Response was made over. The stream
// names its owner; the cycle is the collector's to break.
Completion body_stream_getter(const Value& self, const Value*, size_t) {
  if (has_null_body(self)) return Completion::normal(Value::null());
  if (std::optional<Value> made = body_stream_of(self)) return Completion::normal(*made);
  Value stream = readable_stream_with_pull(Value::object_from_pairs({{"__response", self}}), body_pull);
  set_property(self, kBodyStreamSlot, stream);
  return Completion::normal(std::move(stream));
}

// RFC 9110 §15.1 reason-phrase: tab, space, visible ASCII and obs-text
// (U+0080-U+00FF, a ByteString's upper half: UTF-8 lead bytes C2 and C3).
bool is_reason_phrase(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t' || (c >= 0x20 && c < 0x7F)) continue;
    if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

bool has_content_type(const HeaderPairs& headers) {
  for (const auto& entry : headers)
    if (entry.first == "content-type") return true;
  return false;
}

}  // namespace

void add_body_members(const Value& object, bool has_body) {
  for_each_body_reader([&](std::string_view name, Value reader) { set_property(object, name, std::move(reader)); });
  set_property(object, kHasBodySlot, Value::boolean(has_body));
  set_property(object, "__get_body", shared_native(body_stream_getter));
}

std::optional<std::string> request_body_bytes(const Value& body, std::optional<std::string>& type) {
  if (body.is_undefined() || body.is_null()) return std::nullopt;
  if (std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(body))
    return std::string(bytes->begin(), bytes->end());
  if (std::optional<std::span<const uint8_t>> bytes = blob_view(body)) {
    if (std::string blob_type = get_member(body, "type").to_string(); !blob_type.empty()) type = std::move(blob_type);
    return std::string(bytes->begin(), bytes->end());
  }
  if (std::optional<FormEntries> entries = form_data_entries(body)) {
    std::string boundary;
    std::string bytes = multipart_form_body(*entries, boundary);
    type = "multipart/form-data; boundary=" + boundary;
    return bytes;
  }
  if (std::optional<HeaderPairs> pairs = search_params_pairs(body)) {
    type = "application/x-www-form-urlencoded;charset=UTF-8";
    return serialize_query_pairs(*pairs);
  }
  type = "text/plain;charset=UTF-8";
  return body.to_string();
}

namespace {

Value make_response_prototype() {
  std::vector<std::pair<std::string, Value>> members;
  for_each_body_reader([&](std::string_view name, Value reader) { members.emplace_back(name, std::move(reader)); });
  members.insert(members.end(), {
      {"__get_body", shared_native(body_stream_getter)},
      {"__get_headers", shared_native(headers_getter)},
      {"clone", shared_named_native(response_clone, "clone", 0)},
      {"__get_type", shared_native(member_getter<read_type>)},
      {"__get_url", shared_native(member_getter<read_url>)},
      {"__get_redirected", shared_native(member_getter<read_redirected>)},
      {"__get_status", shared_native(member_getter<read_status>)},
      {"__get_ok", shared_native(member_getter<read_ok>)},
      {"__get_statusText", shared_native(member_getter<read_status_text>)},
      {"__get_bodyUsed", shared_native(body_used_getter)},
  });
  Value prototype = Value::object_from_pairs(std::move(members));
  // WebIDL §3.7.3: the class string, read-only and not enumerable.
  define_data_property(prototype, "@@toStringTag", Value::from_str("Response"), false, true);
  return prototype;
}

Value response_prototype() { return realm_interface_prototype(WebInterface::Response, make_response_prototype); }

}  // namespace

namespace {

// A Response's own entries: its prototype, linked first as `new` links an
// object's, and the hidden slot of its record. Every response starts as a
// copy of this list, its key summary worked out once (response_shape).
enum ResponseEntry : size_t { kProtoEntry, kStateEntry = kStateAt, kResponseEntries };

const PropEntries& response_shape() {
  thread_local const PropEntries shape = [] {
    PropEntries::List list;
    list.reserve(kResponseEntries);
    list.emplace_back(std::string("__protolink__"), Value());
    list.emplace_back(std::string(kBodySlot), Value());
    return PropEntries(std::move(list));
  }();
  return shape;
}

// The Response object over `state`: the realm's prototype linked first and
// the record's handle in the hidden slot.
Value response_over(ResponseState* state) {
  Value prototype = response_prototype();
  Value out = Value::new_object();
  PropList& list = *out.props();
  WriteBorrow writing(list.borrow);
  list.entries = response_shape();
  list.entries[kStateEntry].second = Value::new_native_with_record(response_state_marker, state, 0);
  list.entries[kProtoEntry].second = std::move(prototype);
  return out;
}

}  // namespace

Value make_response_object(ResponseParts&& parts) {
  auto* state = new ResponseState;
  state->null_body = parts.null_body;
  state->redirected = parts.redirected;
  state->headers_guard = parts.headers_guard;
  state->headers_as_received = parts.headers_as_received;
  state->status = parts.status;
  state->type = !parts.type.empty() ? response_type_named(parts.type)
                : parts.url.empty() ? ResponseType::Default
                                    : ResponseType::Basic;
  state->url = std::move(parts.url);
  state->status_text = std::move(parts.status_text);
  state->body = std::move(parts.body);
  state->headers = std::move(parts.headers);
  state->stream_body = parts.stream.is_object();
  Value response = response_over(state);
  if (state->stream_body) set_property(response, kBodyStreamSlot, std::move(parts.stream));
  return response;
}

namespace {

// Whether a read of "then" from `level`'s own list surely finds nothing and
// runs no script: a plain list (no hook slot, no promise) holding neither
// "then" nor either accessor half of it.
bool level_lacks_then(const Value& level) {
  if (!level.is_object()) return false;
  const PropList& p = *level.props();
  const PropEntries& e = p.entries;
  return !p.promise && !e.holds_hook_slots() && !e.may_hold("then") && !e.may_hold("__get_then") &&
         !e.may_hold("__set_then");
}

// Whether a Response just made, which no script has seen (its own keys are
// the shape's, none of them "then"), has no "then" along its chain: its
// prototype lacks one and leads straight on to the realm's Object.prototype,
// which lacks one too. False whenever that is not plain; the full read then
// decides.
bool new_response_lacks_then(const Value& response) {
  const Value& prototype = response.props()->entries[kProtoEntry].second;
  if (!level_lacks_then(prototype) || prototype_slot(prototype)) return false;
  // A realm yet to make its Object global has no Object.prototype to hold a
  // "then"; making the constructor only to look would cost a page that
  // never names Object the whole of it at its first load.
  if (realm_object_prototype_unmade()) return true;
  const Value* object_prototype = realm_object_prototype();
  return object_prototype && level_lacks_then(*object_prototype);
}

}  // namespace

namespace {

// ECMA-262 §27.2.1.3.2: resolving with an object reads its "then"; for a
// Response whose chain holds none that read is known to find nothing.
void fulfil_with_new_response(const Value& promise, const Value& response) {
  if (new_response_lacks_then(response)) fulfil_promise_with_non_thenable(promise, response);
  else settle_promise(promise, true, response);
}

}  // namespace

void fulfil_with_response(const Value& promise, ResponseParts&& parts) {
  fulfil_with_new_response(promise, make_response_object(std::move(parts)));
}

void fulfil_with_network_response(const Value& promise, ScriptFetchResult&& result) {
  auto* state = new ResponseState;
  state->redirected = result.redirected;
  state->status = result.status;
  state->type = result.url.empty() ? ResponseType::Default : ResponseType::Basic;
  state->url = std::move(result.url);
  state->status_text = std::move(result.status_text);
  state->body = std::move(result.body);
  // The pairs are taken over as they came and mended in place when script
  // first reads them.
  state->headers = std::move(result.headers);
  state->headers_as_received = true;
  fulfil_with_new_response(promise, response_over(state));
}

namespace {

// WebIDL §3.2.4.4 unsigned short: ToNumber, truncated, modulo 2^16 (NaN
// and the infinities give 0).
uint16_t unsigned_short_of(const Value& v) { return static_cast<uint16_t>(base::to_uint32(v.to_number())); }

// Fetch §5.5 "initialize a response": a status of 200-599, a reason-phrase
// status text and a header list; a body on a null body status is refused.
Completion read_response_init(std::string_view member, const Value& init, ResponseParts& parts) {
  if (init.is_object()) {
    Value status = get_member(init, "status");
    if (!status.is_undefined()) {
      const uint16_t n = unsigned_short_of(status);
      if (n < 200 || n > 599)
        return throw_error("RangeError: " + std::string(member) + ": status " + status.to_string() + " is not in 200-599");
      parts.status = n;
    }
    Value text = get_member(init, "statusText");
    if (!text.is_undefined()) {
      parts.status_text = text.to_string();
      if (!is_reason_phrase(parts.status_text))
        return throw_error("TypeError: " + std::string(member) + ": '" + parts.status_text + "' is not a valid status text");
    }
    if (Completion c = header_init_pairs(get_member(init, "headers"), parts.headers); c.thrown) return c;
  } else if (!init.is_undefined() && !init.is_null()) {
    return throw_error("TypeError: " + std::string(member) + ": the init is not an object");
  }
  parts.headers_guard = HeadersGuard::Response;
  return Completion::normal(Value());
}

// `parts` with the body: its bytes, or the stream `parts` holds already.
Completion with_body(std::string_view member, ResponseParts parts, std::optional<std::string> body,
                     const std::optional<std::string>& type) {
  const bool has_body = body || parts.stream.is_object();
  // Fetch §5.5 step 4: a null body status takes no body.
  if (has_body && (parts.status == 204 || parts.status == 205 || parts.status == 304))
    return throw_error("TypeError: " + std::string(member) + ": a " + std::to_string(parts.status) +
                       " response has no body");
  parts.null_body = !has_body;
  parts.body = body.value_or(std::string());
  if (type && !has_content_type(parts.headers)) parts.headers.emplace_back("content-type", *type);
  return Completion::normal(make_response_object(std::move(parts)));
}

// Response.error() (Fetch §5.5): a network error's response, status 0.
Completion response_error_static(const Value&, const Value*, size_t) {
  ResponseParts parts;
  parts.status = 0;
  parts.null_body = true;
  parts.type = "error";
  return Completion::normal(make_response_object(std::move(parts)));
}

// Response.redirect(url, status): the URL parsed against the page, a
// redirect status, and only the Location header.
Completion response_redirect_static(const Value&, const Value* args, size_t argc) {
  const std::string text = arg_at(args, argc, 0).to_string();
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> parsed = url::parse(text, page ? &*page : nullptr);
  if (!parsed) return throw_error("TypeError: Response.redirect: '" + text + "' is not a valid URL");
  const Value& status_arg = arg_at(args, argc, 1);
  const uint16_t status = status_arg.is_undefined() ? 302 : unsigned_short_of(status_arg);
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
    return throw_error("RangeError: Response.redirect: status " + status_arg.to_string() + " is not a redirect status");
  ResponseParts parts;
  parts.status = status;
  parts.null_body = true;
  parts.headers.emplace_back("location", parsed->serialize());
  return Completion::normal(make_response_object(std::move(parts)));
}

// Response.json(data, init): the JSON text of data as the body, typed
// application/json unless the init's headers name a type.
Completion response_json_static(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: Response.json: no script is running");
  Value data = arg_at(args, argc, 0);
  Completion text = json_stringify_intrinsic(*vm, &data, 1);
  if (text.thrown) return text;
  if (!text.value.is_str()) return throw_error("TypeError: Response.json: the data has no JSON text");
  ResponseParts parts;
  if (Completion c = read_response_init("Response.json", arg_at(args, argc, 1), parts); c.thrown) return c;
  return with_body("Response.json", std::move(parts), std::string(text.value.str()), "application/json");
}

}  // namespace

Completion response_clone(const Value& self, const Value*, size_t) {
  const ResponseState* state = response_state(self);
  if (!state) return throw_error("TypeError: Response.clone: not a Response");
  if (body_unusable(self)) return throw_error("TypeError: Response.clone: the body was already read or is locked");
  // Fetch §5.5 clone(): the same members, a header list of its own with the
  // same guard, and the body: the bytes when held whole, else the script's
  // stream teed, its first branch kept and the second the clone's.
  ResponseParts parts;
  if (state->stream_body) {
    Completion first = readable_stream_tee(body_stream_of(self).value_or(Value()), parts.stream);
    if (first.thrown) return first;
    set_property(self, kBodyStreamSlot, std::move(first.value));
  }
  parts.status = state->status;
  parts.status_text = state->status_text;
  parts.headers = headers_object_pairs(response_headers(self)).value_or(HeaderPairs{});
  parts.headers_guard = state->headers_guard;
  parts.body = state->body;
  parts.url = state->url;
  parts.redirected = state->redirected;
  parts.null_body = state->null_body;
  parts.type = std::string(kResponseTypeNames[static_cast<size_t>(state->type)]);
  return Completion::normal(make_response_object(std::move(parts)));
}

Completion response_construct(const Value&, const Value* args, size_t argc) {
  const Value& body_init = arg_at(args, argc, 0);
  ResponseParts parts;
  // Fetch §5.2 "extract a body": a ReadableStream is the body itself, with
  // no type, unless a reader holds it or a read reached it.
  if (is_readable_stream(body_init)) {
    if (readable_stream_locked(body_init) || readable_stream_disturbed(body_init))
      return throw_error("TypeError: Response: the body stream is locked or was read");
    parts.stream = body_init;
  }
  if (Completion c = read_response_init("Response", arg_at(args, argc, 1), parts); c.thrown) return c;
  std::optional<std::string> type;
  std::optional<std::string> body = parts.stream.is_object() ? std::nullopt : request_body_bytes(body_init, type);
  return with_body("Response", std::move(parts), std::move(body), type);
}

Value make_response_global(const GlobalBindings&) {
  return Value::object_from_pairs({{"__construct__", Value::new_native(response_construct)},
                                   {"__call__", Value::new_native(headers_call)},
                                   {"prototype", make_response_prototype()},
                                   {"error", named_native(response_error_static, "error", 0)},
                                   {"redirect", named_native(response_redirect_static, "redirect", 1)},
                                   {"json", named_native(response_json_static, "json", 1)}});
}

}  // namespace js
