// Request objects (Fetch §5.4): the constructor's checks in the standard's
// order, the members as data properties, the body in the hidden
// "__body_bytes" text shared with Response's readers, and clone().
#include <array>

#include "base/ascii.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "url/url.h"

namespace js {

namespace {

constexpr std::string_view kRequestSlot = "__request__";
constexpr std::string_view kRequestBodySlot = "__body_bytes";

// The enumerations a RequestInit names (Fetch §5.4 "RequestMode" and the rest).
constexpr auto kModes = std::to_array<std::string_view>({"navigate", "same-origin", "no-cors", "cors"});
constexpr auto kCredentials = std::to_array<std::string_view>({"omit", "same-origin", "include"});
constexpr auto kCaches =
    std::to_array<std::string_view>({"default", "no-store", "reload", "no-cache", "force-cache", "only-if-cached"});
constexpr auto kRedirects = std::to_array<std::string_view>({"follow", "error", "manual"});
constexpr auto kReferrerPolicies = std::to_array<std::string_view>(
    {"", "no-referrer", "no-referrer-when-downgrade", "same-origin", "origin", "strict-origin",
     "origin-when-cross-origin", "strict-origin-when-cross-origin", "unsafe-url"});

Completion request_error(std::string_view text) { return throw_error("TypeError: Request: " + std::string(text)); }

// One enumeration member of the init: its text when it names a value of
// the list, the TypeError when it names none (Web IDL §3.2.18), unchanged
// `field` when the member is undefined.
template <size_t N>
Completion read_enum(const Value& init, std::string_view member, const std::array<std::string_view, N>& allowed,
                     std::string& field) {
  Value v = get_member(init, member);
  if (v.is_undefined()) return Completion::normal(Value());
  std::string text = v.to_string();
  for (std::string_view a : allowed)
    if (a == text) {
      field = std::move(text);
      return Completion::normal(Value());
    }
  return request_error("'" + text + "' is not a valid " + std::string(member));
}

bool is_token(std::string_view text) { return is_header_name(text); }

// The state a Request carries, read from an existing Request or filled in.
struct RequestState {
  std::string url;
  std::string method = "GET";
  HeaderPairs headers;
  std::optional<std::string> body;
  std::string referrer = "about:client";
  std::string referrer_policy;
  std::string mode = "cors";
  std::string credentials = "same-origin";
  std::string cache = "default";
  std::string redirect = "follow";
  std::string integrity;
  bool keepalive = false;
  Value signal;
};

std::string text_member(const Value& object, std::string_view name) { return get_member(object, name).to_string(); }

RequestState state_of(const Value& request) {
  RequestState s;
  s.url = text_member(request, "url");
  s.method = text_member(request, "method");
  s.headers = headers_object_pairs(get_member(request, "headers")).value_or(HeaderPairs{});
  if (get_member(request, kRequestSlot).to_boolean())
    if (std::optional<Value> bytes = get_own(request, kRequestBodySlot); bytes && bytes->is_str())
      s.body = std::string(bytes->str());
  s.referrer = text_member(request, "referrer");
  s.referrer_policy = text_member(request, "referrerPolicy");
  s.mode = text_member(request, "mode");
  s.credentials = text_member(request, "credentials");
  s.cache = text_member(request, "cache");
  s.redirect = text_member(request, "redirect");
  s.integrity = text_member(request, "integrity");
  s.keepalive = get_member(request, "keepalive").to_boolean();
  return s;
}

bool is_request(const Value& v) { return v.is_object() && get_own(v, kRequestSlot).has_value(); }

// Fetch §5.4 steps 5-6: a string input parsed against the page URL, refused
// when it fails or carries credentials.
Completion url_of_input(const Value& input, std::string& out) {
  const std::string text = input.to_string();
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> parsed = url::parse(text, page ? &*page : nullptr);
  if (!parsed) return request_error("'" + text + "' is not a valid URL");
  if (!parsed->username.empty() || !parsed->password.empty())
    return request_error("'" + text + "' includes credentials");
  parsed->fragment.reset();
  out = parsed->serialize();
  return Completion::normal(Value());
}

// Fetch §5.4 step 14: "" is no referrer; a URL of another origin than the
// page's, or "about:client", stands for the client.
Completion referrer_of(const Value& given, std::string& out) {
  const std::string text = given.to_string();
  if (text.empty()) {
    out.clear();
    return Completion::normal(Value());
  }
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> parsed = url::parse(text, page ? &*page : nullptr);
  if (!parsed) return request_error("'" + text + "' is not a valid referrer");
  const std::string serialized = parsed->serialize();
  const bool same_origin = page && page->origin() != "null" && parsed->origin() == page->origin();
  out = (serialized == "about:client" || !same_origin) ? "about:client" : serialized;
  return Completion::normal(Value());
}

// Steps 23-25 of the constructor: the method checked and normalised.
Completion method_of(const Value& given, std::string& out) {
  const std::string text = given.to_string();
  if (!is_token(text)) return request_error("'" + text + "' is not a valid method");
  const std::string upper = base::to_ascii_upper(text);
  if (upper == "CONNECT" || upper == "TRACE" || upper == "TRACK")
    return request_error("'" + text + "' is a forbidden method");
  out = normalized_method(text);
  return Completion::normal(Value());
}

// The init's members over `s`, in the order the standard reads them.
Completion apply_init(const Value& init, RequestState& s, bool input_is_request) {
  if (init.is_undefined() || init.is_null()) return Completion::normal(Value());
  if (!init.is_object()) return request_error("the init is not an object");
  // Step 12: any member given resets what the input Request brought.
  if (Value referrer = get_member(init, "referrer"); !referrer.is_undefined())
    if (Completion c = referrer_of(referrer, s.referrer); c.thrown) return c;
  if (Completion c = read_enum(init, "referrerPolicy", kReferrerPolicies, s.referrer_policy); c.thrown) return c;
  std::string mode = s.mode;
  if (Completion c = read_enum(init, "mode", kModes, mode); c.thrown) return c;
  if (mode == "navigate") return request_error("the mode 'navigate' cannot be set");
  s.mode = mode;
  if (Completion c = read_enum(init, "credentials", kCredentials, s.credentials); c.thrown) return c;
  if (Completion c = read_enum(init, "cache", kCaches, s.cache); c.thrown) return c;
  if (s.cache == "only-if-cached" && s.mode != "same-origin")
    return request_error("'only-if-cached' can be set only with 'same-origin' mode");
  if (Completion c = read_enum(init, "redirect", kRedirects, s.redirect); c.thrown) return c;
  if (Value integrity = get_member(init, "integrity"); !integrity.is_undefined()) s.integrity = integrity.to_string();
  if (Value keepalive = get_member(init, "keepalive"); !keepalive.is_undefined()) s.keepalive = keepalive.to_boolean();
  if (Value method = get_member(init, "method"); !method.is_undefined())
    if (Completion c = method_of(method, s.method); c.thrown) return c;
  // Step 11: a window other than null is refused.
  if (Value window = get_member(init, "window"); !window.is_nullish()) return request_error("the window must be null");
  if (Value signal = get_member(init, "signal"); !signal.is_undefined()) {
    if (!signal.is_null() && !signal.is_object()) return request_error("the signal is not an AbortSignal");
    s.signal = signal;
  }
  if (s.mode == "no-cors" && s.method != "GET" && s.method != "HEAD" && s.method != "POST")
    return request_error("'" + s.method + "' is unsupported in no-cors mode");
  if (Value headers = get_member(init, "headers"); !headers.is_undefined()) {
    HeaderPairs fresh;
    if (Completion c = header_init_pairs(headers, fresh); c.thrown) return c;
    s.headers = std::move(fresh);
  }
  Value body = get_member(init, "body");
  const bool init_body = !body.is_undefined() && !body.is_null();
  if ((init_body || (input_is_request && s.body && body.is_undefined())) && (s.method == "GET" || s.method == "HEAD"))
    return request_error("a " + s.method + " request cannot have a body");
  if (init_body) {
    std::optional<std::string> type;
    s.body = request_body_bytes(body, type);
    // Step 36.4: the implied type only when the headers name none.
    if (type && !combined_header_value(s.headers, "content-type")) s.headers.emplace_back("content-type", *type);
  } else if (body.is_null()) {
    s.body.reset();
  }
  return Completion::normal(Value());
}

Completion request_clone(const Value& self, const Value*, size_t);

Value make_request_object(RequestState s) {
  Value signal = s.signal.is_object() ? s.signal : make_abort_signal();
  const bool has_body = s.body.has_value();
  Value request = Value::object_from_pairs({
      {std::string(kRequestSlot), Value::boolean(has_body)},
      {std::string(kRequestBodySlot), Value::from_string(s.body.value_or(std::string()))},
      {"method", Value::from_string(std::move(s.method))},
      {"url", Value::from_string(std::move(s.url))},
      {"headers", make_headers_object(s.headers, s.mode == "no-cors" ? HeadersGuard::RequestNoCors : HeadersGuard::Request)},
      {"destination", Value::from_str("")},
      {"referrer", Value::from_string(std::move(s.referrer))},
      {"referrerPolicy", Value::from_string(std::move(s.referrer_policy))},
      {"mode", Value::from_string(std::move(s.mode))},
      {"credentials", Value::from_string(std::move(s.credentials))},
      {"cache", Value::from_string(std::move(s.cache))},
      {"redirect", Value::from_string(std::move(s.redirect))},
      {"integrity", Value::from_string(std::move(s.integrity))},
      {"keepalive", Value::boolean(s.keepalive)},
      {"isReloadNavigation", Value::boolean(false)},
      {"isHistoryNavigation", Value::boolean(false)},
      {"signal", std::move(signal)},
      {"bodyUsed", Value::boolean(false)},
      {"clone", shared_native(request_clone)},
  });
  add_body_members(request, has_body);
  return request;
}

Completion request_clone(const Value& self, const Value*, size_t) {
  if (!is_request(self)) return request_error("clone: not a Request");
  if (get_member(self, "bodyUsed").to_boolean()) return request_error("clone: the body was already read");
  RequestState s = state_of(self);
  s.signal = get_member(self, "signal");
  return Completion::normal(make_request_object(std::move(s)));
}

}  // namespace

Completion request_construct(const Value&, const Value* args, size_t argc) {
  const Value& input = arg_at(args, argc, 0);
  const Value& init = arg_at(args, argc, 1);
  RequestState s;
  const bool from_request = is_request(input);
  if (from_request) {
    // Step 37 (checked first here, as nothing else would read the body): a
    // used body cannot be taken over.
    if (get_member(input, "bodyUsed").to_boolean() && get_member(input, kRequestSlot).to_boolean())
      return request_error("the input's body was already read");
    s = state_of(input);
    s.signal = get_member(input, "signal");
    // Step 12.1: a navigate mode becomes same-origin when the init sets anything.
    if (s.mode == "navigate") s.mode = "same-origin";
  } else if (Completion c = url_of_input(input, s.url); c.thrown) {
    return c;
  }
  if (Completion c = apply_init(init, s, from_request); c.thrown) return c;
  // Step 41: a body taken over from the input leaves the input used.
  const Value init_body = init.is_object() ? get_member(init, "body") : Value();
  if (from_request && get_member(input, kRequestSlot).to_boolean() && init_body.is_undefined())
    set_property(input, "bodyUsed", Value::boolean(true));
  return Completion::normal(make_request_object(std::move(s)));
}

std::optional<RequestParts> request_object_parts(const Value& request) {
  if (!is_request(request)) return std::nullopt;
  RequestState s = state_of(request);
  return RequestParts{std::move(s.url),  std::move(s.method), std::move(s.headers),     std::move(s.body),
                      std::move(s.mode), std::move(s.redirect), std::move(s.credentials)};
}

}  // namespace js
