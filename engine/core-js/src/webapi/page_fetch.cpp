// fetch() (Fetch §5.6): the input resolved against the page URL, the init's
// method, headers (a Headers object, pairs or a plain object) and body, the
// request handed to the page's fetch host; its promise settles when the
// event loop delivers the result. data: URLs are answered in place. Without
// a request fetcher, only the page's own origin is read, through the
// embedder's script fetcher (its bounds, sources a run and bytes a source,
// hold there too).
#include "base/ascii.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/page_location.h"
#include "url/url.h"
#include "webapi/parsed_page_url.h"

#include <algorithm>

namespace js {

namespace {

Value fetch_error(std::string_view text) { return error_from_message("TypeError: fetch failed: " + std::string(text)); }

Completion fetch_rejected(std::string_view text) { return Completion::normal(new_promise(2, fetch_error(text))); }

// How the request's mode and redirect mode shape what its result gives
// (Fetch §4.1 main fetch, §4.4 HTTP-redirect fetch).
struct ResultFilter {
  bool opaque = false;          // a no-cors request to another origin
  bool refuse_redirect = false; // redirect mode "error"
  bool manual_redirect = false; // redirect mode "manual"
};

// Fetch §3.1.4 an opaque filtered response (status 0, no headers, no body):
// "opaque", or "opaqueredirect" for a redirect the page asked to see.
ResponseParts opaque_response(std::string type) {
  ResponseParts parts;
  parts.status = 0;
  parts.null_body = true;
  parts.type = std::move(type);
  return parts;
}

// `result` as delivered: its `url` the URL answered for, `redirected` set
// when a redirect led there.
void settle_fetch(const Value& promise, ScriptFetchResult& result, ResultFilter filter) {
  if (!result.error.empty()) {
    settle_promise(promise, false, fetch_error(result.error));
    return;
  }
  if (result.redirected && filter.refuse_redirect) {
    settle_promise(promise, false, fetch_error("redirect"));
    return;
  }
  // The network stack follows redirects itself: a manual one is answered
  // as the opaque redirect the page would have seen.
  if (result.redirected && filter.manual_redirect) {
    fulfil_with_response(promise, opaque_response("opaqueredirect"));
    return;
  }
  if (filter.opaque) {
    fulfil_with_response(promise, opaque_response("opaque"));
    return;
  }
  fulfil_with_network_response(promise, std::move(result));
}

// The host's target is the promise itself; the request's mode and redirect
// mode pick which of these completions the host calls.
constexpr int kOpaqueBit = 1, kRefuseRedirectBit = 2, kManualRedirectBit = 4;

template <int Bits>
void fetch_done(const Value& promise, ScriptFetchResult& result) {
  settle_fetch(promise, result,
               {(Bits & kOpaqueBit) != 0, (Bits & kRefuseRedirectBit) != 0, (Bits & kManualRedirectBit) != 0});
}

constexpr FetchDone kFetchDoneByBits[] = {fetch_done<0>, fetch_done<1>, fetch_done<2>, fetch_done<3>,
                                          fetch_done<4>, fetch_done<5>, fetch_done<6>, fetch_done<7>};

FetchDone fetch_done_for(const ResultFilter& filter) {
  return kFetchDoneByBits[(filter.opaque ? kOpaqueBit : 0) | (filter.refuse_redirect ? kRefuseRedirectBit : 0) |
                          (filter.manual_redirect ? kManualRedirectBit : 0)];
}

// Fetch §3.2.5 same origin, or a data: URL.
bool readable_from_page(const url::Url& target) { return target.scheme == "data" || same_origin_as_page(target); }

// The old road for embedders without a request fetcher: one GET of the page's
// own origin through the script fetcher.
Completion fetch_through_script_fetcher(const url::Url& target) {
  if (!readable_from_page(target)) return fetch_rejected("cors");
  base::Result<std::string> body = fetch_script_source(target.serialize());
  if (!body) return fetch_rejected(body.error());
  ResponseParts parts;
  parts.status_text = "OK";
  parts.body = std::move(*body);
  parts.url = target.serialize();
  return Completion::normal(new_promise(1, make_response_object(std::move(parts))));
}

}  // namespace

bool is_fetch_promise_completion(FetchDone done) {
  for (FetchDone own : kFetchDoneByBits)
    if (done == own) return true;
  return false;
}

std::string normalized_method(std::string method) {
  std::string upper = base::to_ascii_upper(method);
  for (std::string_view known : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
    if (upper == known) return upper;
  return method;
}

Completion page_fetch_native(const Value&, const Value* args, size_t argc) {
  const Value& input = arg_at(args, argc, 0);
  const bool input_is_request = request_object_parts(input).has_value();
  // A Request-like object names its URL in "url".
  const std::string text = input_is_request    ? get_member(input, "url").to_string()
                           : input.is_object() ? get_member(input, "url").to_string()
                                               : input.to_string();
  const std::optional<url::Url>& page = parsed_page_url();
  // Parsed into the request, where the checks and the network fetcher read it.
  ScriptFetchRequest request;
  request.parsed_url = url::parse(text, page ? &*page : nullptr);
  if (!request.parsed_url) return fetch_rejected("bad url");
  const url::Url* target = &*request.parsed_url;
  // Fetch §5.6 fetch() step 2: the request is what new Request(input, init)
  // makes of them; its throw is the rejection. A plain URL without an init
  // (the common call) gives the defaults (GET, "cors", "follow",
  // "same-origin" credentials) without building the object.
  const Value& init = arg_at(args, argc, 1);
  request.url = target->serialize();
  ResultFilter filter;
  if (!input.is_object() && init.is_undefined() && target->username.empty() && target->password.empty()) {
    request.method = "GET";
  } else {
    Value request_args[2] = {input_is_request ? input : Value::from_str(request.url), init};
    Completion made = request_construct(Value(), request_args, 2);
    if (made.thrown) return Completion::normal(new_promise(2, std::move(made.value)));
    std::optional<RequestParts> parts = request_object_parts(made.value);
    if (!parts) return fetch_rejected("bad url");
    request.method = std::move(parts->method);
    request.headers = std::move(parts->headers);
    request.body = std::move(parts->body);
    request.credentials = credentials_mode(parts->credentials);
    const bool same_origin = readable_from_page(*target);
    // Fetch §4.1 main fetch step 12: a same-origin request elsewhere is a
    // network error; a no-cors one goes without the CORS check and answers
    // opaquely.
    if (parts->mode == "same-origin" && !same_origin) return fetch_rejected("cors");
    filter = {parts->mode == "no-cors" && !same_origin, parts->redirect == "error", parts->redirect == "manual"};
  }
  request.no_cors = filter.opaque;
  if (target->scheme == "data") {
    Value settled = new_promise(0, Value());
    ScriptFetchResult answer = data_url_result(request.url);
    answer.url = std::move(request.url);
    settle_fetch(settled, answer, filter);
    return Completion::normal(std::move(settled));
  }
  if (!request_fetcher()) return fetch_through_script_fetcher(*target);
  Value promise = new_promise(0, Value());
  fetch_host_start(std::move(request), promise, fetch_done_for(filter));
  return Completion::normal(std::move(promise));
}

}  // namespace js
