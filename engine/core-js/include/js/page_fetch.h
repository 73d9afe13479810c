#pragma once
// What pages fetch with: Headers objects, Response objects, fetch() and
// XMLHttpRequest. Requests go to the embedder's request fetcher, on a thread
// of the page's fetch host (asynchronous) or on the calling thread (a
// synchronous XMLHttpRequest). Without a request fetcher, fetch() reads only
// the page's own origin and data: URLs through the script fetcher.
//
// Cross-origin reads follow the CORS protocol without preflight (Fetch
// §3.2): the request carries `Origin`; only a CORS-safelisted method and
// CORS-safelisted headers may go to another origin; the response is given to
// the page only when `Access-Control-Allow-Origin` is the page origin or "*".
// A page of a public origin may not reach loopback or private addresses.
// Every refusal rejects with "fetch failed: cors" (XMLHttpRequest: status 0
// and "error").
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/value.h"
#include "url/url.h"

namespace url {
struct Url;
}
namespace net {
struct SharedCookieJar;
}

namespace js {

struct ScriptFetchResult;

class GlobalBindings;

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// ---- Headers ----

// Fetch §2.2: a header name is a token; a value has no NUL, CR or LF and no
// leading or trailing HTTP whitespace once normalised.
bool is_header_name(std::string_view name);
bool is_header_value(std::string_view value);
std::string normalize_header_value(std::string_view value);
// The same for a received pair in place, its name lower-cased too.
void normalize_header_pair(std::pair<std::string, std::string>& pair);
// The values of a lower-cased name joined with ", ", or none.
std::optional<std::string> combined_header_value(const HeaderPairs& pairs, std::string_view lower_name);
// Fetch §2.2.2 "sort and combine" (set-cookie values stay apart).
HeaderPairs sort_and_combine(const HeaderPairs& pairs);
// The pairs of a Headers object, an iterable of [name, value] pairs or a
// plain object's own properties, checked and appended to `out`; undefined
// adds nothing; anything else, or a bad name or value, is the TypeError.
Completion header_init_pairs(const Value& init, HeaderPairs& out);
// The stored list of a Headers object; none for anything else.
std::optional<HeaderPairs> headers_object_pairs(const Value& headers);
// Fetch §5.2 header guards: what append, set and delete may change.
// Immutable refuses with a TypeError; Request leaves forbidden request
// headers out, RequestNoCors all but the no-CORS-safelisted ones, Response
// the forbidden response headers (Set-Cookie); the initial pairs pass the
// same filter.
enum class HeadersGuard : uint8_t { None, Request, RequestNoCors, Response, Immutable };
Value make_headers_object(const HeaderPairs& pairs, HeadersGuard guard = HeadersGuard::None);
// The two halves of make_headers_object, for an owner that makes its Headers
// object only when it is first read: the packed list of the pairs the guard
// admits, then the Headers object over such a list (as a string value).
std::string admitted_header_text(const HeaderPairs& pairs, HeadersGuard guard);
Value headers_object_over(Value admitted, HeadersGuard guard);
// The prototype of an interface object the running realm binds under the
// interface's name (its "prototype" Object), so each realm's objects link
// to its own; made anew by `make` when no realm runs or the binding holds
// none.
enum class WebInterface : uint8_t { Headers, Response, WebSocket };
Value realm_interface_prototype(WebInterface which, Value (*make)());
// The running realm's Object.prototype (what its `Object` binding holds
// there); null when it holds no Object.
const Value* realm_object_prototype();
// Whether the running realm has yet to make its Object global: it has no
// Object.prototype then, so nothing can have been put there.
bool realm_object_prototype_unmade();
// The running realm's Headers.prototype (the Headers methods).
Value headers_prototype();
// Whether `v` holds a header list (a Headers object).
bool is_headers_object(const Value& v);
// The global Headers: the constructor with the shared prototype.
Value make_headers_global(const GlobalBindings&);
HeadersGuard headers_object_guard(const Value& headers);
// Fetch §2.2.2: a header a page may not set on a request (lower-cased name),
// and one a no-cors request may carry.
bool is_forbidden_request_header(std::string_view lower_name);
bool is_cors_safelisted_request_header(std::string_view lower_name, std::string_view value);
Completion headers_construct(const Value& self, const Value* args, size_t argc);
Completion headers_call(const Value& self, const Value* args, size_t argc);

// ---- Response ----

struct ResponseParts {
  uint16_t status = 200;
  std::string status_text;
  HeaderPairs headers;
  std::string body;  // bytes
  std::string url;
  bool redirected = false;
  bool null_body = false;  // `body` reads null (a Response built without one)
  HeadersGuard headers_guard = HeadersGuard::Immutable;  // a network response's
  // The pairs as the network gave them: names of any case, values with the
  // whitespace around them, maybe pairs whose name is no token. They are
  // mended (mend_received_headers) when script first reaches for them.
  bool headers_as_received = false;
  std::string type;  // "basic"/"default" by the url when empty; "error" for Response.error()
  // A script's ReadableStream as the body (`body` unused): read when a
  // reader asks, teed by clone().
  Value stream;
};
// A Response: its members as data properties, its body bytes and header
// list in one record behind the hidden "__body_bytes" slot; its URL kept
// without the fragment, as `url` shows it (Fetch §5.5).
Value make_response_object(ResponseParts&& parts);
// Received header pairs as a response shows them: a pair whose name is no
// token dropped, names lower-cased, values without the whitespace around them.
void mend_received_headers(HeaderPairs& pairs);
// Fulfils a promise (fetch()'s) with a new Response made of `parts`.
void fulfil_with_response(const Value& promise, ResponseParts&& parts);
// The same with the Response a network result makes, its bytes, pairs and
// texts taken over as they are (a "basic" response; "default" without a url).
void fulfil_with_network_response(const Value& promise, ScriptFetchResult&& result);
// A Request's Body members (Fetch §5.3) over the hidden "__body_bytes" text: text,
// json, arrayBuffer, blob and formData, each reading the body once, and
// `body`, a stream of it (null when `has_body` is false).
void add_body_members(const Value& object, bool has_body);
// Fetch §5.2 "extract a body" for fetch(), XMLHttpRequest.send() and
// new Response(): none for undefined and null; a buffer source's bytes;
// URLSearchParams as form text; anything else the UTF-8 of its string.
// `type` gets the Content-Type the value implies, when it implies one.
std::optional<std::string> request_body_bytes(const Value& body, std::optional<std::string>& type);
Completion response_construct(const Value& self, const Value* args, size_t argc);
// Response.prototype.clone(): a second Response over a copy of the body.
Completion response_clone(const Value& self, const Value* args, size_t argc);
// The Response global: the constructor and its error(), redirect() and json().
Value make_response_global(const GlobalBindings& globals);

// ---- FormData ----

// A FormData entry list: each value a string or a File.
using FormEntries = std::vector<std::pair<std::string, Value>>;
Value make_form_data_object(const FormEntries& entries);
// The entries of a FormData object; none for anything else.
std::optional<FormEntries> form_data_entries(const Value& v);
// HTML §4.10.21.8 multipart/form-data: the body of `entries` and the
// boundary it chose.
std::string multipart_form_body(const FormEntries& entries, std::string& boundary);
// The entries of a multipart/form-data body; none when it is malformed.
std::optional<FormEntries> parse_multipart_form(std::string_view body, std::string_view boundary);

// ---- Request ----

// Fetch §5.4 new Request(input, init): a Request object whose members are
// data properties, the body in "__body_bytes" and its presence in
// "__request__" (true when it has one).
Completion request_construct(const Value& self, const Value* args, size_t argc);
// A Request object's parts as fetch() sends them; none for anything else.
struct RequestParts {
  std::string url;
  std::string method;
  HeaderPairs headers;
  std::optional<std::string> body;
  std::string mode = "cors";
  std::string redirect = "follow";
  std::string credentials = "same-origin";
};
std::optional<RequestParts> request_object_parts(const Value& request);
// Fetch §2.2.1: DELETE, GET, HEAD, OPTIONS, POST and PUT upper-cased, any
// other method as given.
std::string normalized_method(std::string method);

// ---- requests ----

struct ScriptFetchRequest {
  std::string url;  // serialised absolute URL
  // `url` parsed, when the starter has it at hand (the checks then read it
  // instead of parsing the text again).
  std::optional<url::Url> parsed_url;
  std::string method;
  HeaderPairs headers;
  std::optional<std::string> body;
  std::optional<std::string> origin;  // the `Origin` header's value, when one is sent
  std::string page_origin;            // the requesting page's origin, set by the CORS check
  // A no-cors request (Fetch "no-cors" mode, an image's): no Origin and no
  // read check, since the body never reaches script; the private-address
  // rule still holds.
  bool no_cors = false;
  // Fetch §3.1.6 credentials mode: Include sends and keeps cookies on every
  // hop (a cross-origin response is then read only when it allows
  // credentials), SameOrigin on the hops of the page's origin, Omit never.
  enum class Credentials : uint8_t { Omit, SameOrigin, Include };
  Credentials credentials = Credentials::SameOrigin;
  // The jar those cookies come from and go to, attached where the request
  // starts (the thread's script cookie jar); none: nothing sent or kept.
  std::shared_ptr<net::SharedCookieJar> cookie_jar;
};
// "omit", "same-origin" or "include" (anything else reads as same-origin).
ScriptFetchRequest::Credentials credentials_mode(std::string_view name);
struct ScriptFetchResult {
  std::string error;  // non-empty: the request failed with this text
  std::string url;    // the URL answered for (the last of a redirect chain); empty: the request's
  uint16_t status = 0;
  std::string status_text;
  HeaderPairs headers;  // names as received
  std::string body;
  // Set by the fetch host as it delivers the result: whether `url` (then
  // filled with the request's URL when the fetcher left it empty) differs
  // from the URL the request asked for.
  bool redirected = false;
  // The request outlived the deadline its starter set (no response).
  bool timed_out = false;
};
// Performs one request and blocks until it ends; called from any thread.
using RequestFetcher = ScriptFetchResult (*)(const ScriptFetchRequest& request);
// The request fetcher of this thread (null: none, see above).
void set_request_fetcher(RequestFetcher fetcher);
RequestFetcher request_fetcher();
// Answers a request on the calling thread without waiting when its answer is
// already held (a capsule being replayed, an in-memory table), else none;
// such a request never goes to the fetch pool. Asked, when set, before the
// request fetcher, after the request checks.
using AnswerAtHand = std::optional<ScriptFetchResult> (*)(const ScriptFetchRequest& request);
void set_request_answer_at_hand(AnswerAtHand at_hand);
// The cookie jar this thread's script requests share (pool threads reach it
// through the request); made empty on first use, replaced by an embedder
// that keeps its profile's cookies elsewhere, or by a test.
std::shared_ptr<net::SharedCookieJar> script_cookie_jar();
void set_script_cookie_jar(std::shared_ptr<net::SharedCookieJar> jar);

// The CORS decision before a request leaves: empty when it may go (with
// `request.origin` set for a cross-origin one), else the refusal's error text.
std::string cors_request_check(ScriptFetchRequest& request);
// After the response: whether the page may read it.
bool cors_response_allowed(const ScriptFetchRequest& request, const ScriptFetchResult& result);
// What of the response's headers script sees: never Set-Cookie, and of a
// cross-origin response only the CORS-safelisted and exposed ones.
void filter_response_headers(const ScriptFetchRequest& request, ScriptFetchResult& result);
// After the request check: the fetcher, the response check and the header
// filter; a refusal is the result with the error "cors".
ScriptFetchResult run_fetch_request(const ScriptFetchRequest& request, RequestFetcher fetcher);
// The response check and the header filter over a result already fetched,
// in place.
void check_fetch_result(const ScriptFetchRequest& request, ScriptFetchResult& result);
// Whether a page of this thread's document URL is refused `target` by the
// private-network rule: a public page may not reach loopback or private hosts.
bool private_network_refused(const url::Url& target);
// Fetch §2.9: a port the Fetch standard's bad-port list names, and whether
// a load of `target` (http, https, ws, wss) is refused for its port.
bool is_bad_port(uint16_t port);
bool request_port_blocked(const url::Url& target);
// A request through the fetcher with both checks; the result's error is
// "cors" for a refusal.
ScriptFetchResult fetch_with_cors(ScriptFetchRequest request, RequestFetcher fetcher);
// The same, waiting at most `timeout_ms` (0: no limit of its own) on the
// process clock; past it the result is `timed_out` and the request is left
// to finish on a thread of its own, its result dropped.
ScriptFetchResult fetch_with_cors_within(ScriptFetchRequest request, RequestFetcher fetcher, uint64_t timeout_ms);
// Gives a request that may carry credentials the thread's script cookie jar
// (unless it has one).
void attach_cookie_jar(ScriptFetchRequest& request);

// A data: URL answered in place (status 200, its media type as
// Content-Type), or its decoding error.
ScriptFetchResult data_url_result(std::string_view url);

// The page's fetch host: runs the request on the thread's fetch pool and
// hands the result back to this thread's event loop, where `done` runs with
// it and may take its parts (never inside this call, not even for a data:
// URL). The id is the
// request's, unique on the thread and exact as a script number; 0 when the
// thread has 2^21 requests waiting already, and this one then fails as the
// network error "too many requests". The host installs itself among the
// thread's event hosts on first use.
using FetchDone = void (*)(const Value& target, ScriptFetchResult& result);
uint64_t fetch_host_start(ScriptFetchRequest&& request, Value target, FetchDone done);
// Whether `done` is one of fetch()'s own: it settles the fetch's promise and
// does nothing else (no event, no handler).
bool is_fetch_promise_completion(FetchDone done);
// A deadline on the wait clock (ms) for request `id`: when it passes before
// the result, `done` runs with a result whose `timed_out` is set and the
// late result is dropped. 0 takes the deadline away.
void fetch_host_set_deadline(uint64_t id, uint64_t deadline_ms);
// The wait clock of this thread's realm, which those deadlines are on.
uint64_t fetch_wait_clock_ms();
// A response whose body is longer reaches script as the network error
// "response body too large".
inline constexpr size_t kMaxResponseBodyBytes = size_t(256) << 20;
// At most this many requests of one script thread run at once; the others
// wait in the pool's queue in start order.
inline constexpr size_t kFetchThreads = 6;
// Requests of the current page not yet delivered (what the waits wait for).
size_t fetch_host_outstanding();
// Results not yet taken off the channel, the previous pages' included.
size_t fetch_host_pending();
// Requests waiting for a pool thread.
size_t fetch_host_queued();
// Results that wait for the poll: answers made on this thread and those the
// pool's threads have sent (the previous pages' included, which it drops).
size_t fetch_host_ready();
// A page change: the requests started so far are forgotten; their results
// are dropped when they arrive.
void fetch_host_new_page();

// A serialised URL without its fragment (Fetch "exclude fragment"): the
// text before its first "#", which a serialised URL holds nowhere else.
std::string_view url_without_fragment(std::string_view serialized);

// The network transport: url::parse (failure: "invalid url: " + url) and
// net::script_fetch with the request's cookie jar under its credentials mode
// (without a jar, a fresh one: nothing goes out, nothing is kept); the
// response's status, headers and body or the network stack's error text.
// Safe on any thread.
ScriptFetchResult net_script_fetch_request(const ScriptFetchRequest& request);
// Its answer at hand: the same fetch while a capsule replay answers the
// calling thread, else none.
std::optional<ScriptFetchResult> net_script_answer_at_hand(const ScriptFetchRequest& request);

// ---- image element loads ----

// The natural size from an image file's first bytes (PNG, GIF, BMP, JPEG,
// WebP; SVG markup by its root's width and height, 300 by 150 without
// them), none when they give none. Reads at most the first
// kImageSniffBytes.
inline constexpr size_t kImageSniffBytes = 64u << 10;
std::optional<std::pair<uint32_t, uint32_t>> sniff_image_size(std::string_view bytes);
// A script gave the image element `node` the source `source`: "complete"
// turns false and the load starts; white space alone starts nothing.
void start_image_load(size_t node, std::string_view source);

// addEventListener and removeEventListener of the objects whose listeners
// live in "__listeners_" + type arrays (XMLHttpRequest, WebSocket, Worker):
// a callable listener once per type, removed by identity.
Completion listener_array_add(const Value& self, const Value* args, size_t argc);
Completion listener_array_remove(const Value& self, const Value* args, size_t argc);

Completion page_fetch_native(const Value& self, const Value* args, size_t argc);
Completion xhr_construct(const Value& self, const Value* args, size_t argc);

}  // namespace js
