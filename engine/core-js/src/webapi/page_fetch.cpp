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

#include <algorithm>

namespace js {

namespace {

Value fetch_error(std::string_view text) { return error_from_message("TypeError: fetch failed: " + std::string(text)); }

Completion fetch_rejected(std::string_view text) { return Completion::normal(new_promise(2, fetch_error(text))); }

void settle_fetch(const Value& promise, const ScriptFetchResult& result, std::string url) {
  if (!result.error.empty()) {
    settle_promise(promise, false, fetch_error(result.error));
    return;
  }
  const bool redirected = !result.url.empty() && result.url != url;
  ResponseParts parts;
  parts.status = result.status;
  parts.status_text = result.status_text;
  parts.body = result.body;
  parts.url = redirected ? result.url : std::move(url);
  parts.redirected = redirected;
  for (const auto& [name, value] : result.headers)
    if (is_header_name(name)) parts.headers.emplace_back(base::to_ascii_lower(name), normalize_header_value(value));
  settle_promise(promise, true, make_response_object(std::move(parts)));
}

// The host's target is the record {promise, url}.
void fetch_done(const Value& target, const ScriptFetchResult& result) {
  settle_fetch(get_member(target, "promise"), result, get_member(target, "url").to_string());
}

// Fetch §3.2.5 same origin, or a data: URL.
bool readable_from_page(const url::Url& target) {
  if (target.scheme == "data") return true;
  std::optional<url::Url> page = url::parse(document_url());
  return page && page->origin() != "null" && page->origin() == target.origin();
}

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

// The init's members (Fetch §5.4 Request constructor steps 25-37, the parts
// this fetch reads). A throw is the rejection.
Completion read_init(const Value& init, ScriptFetchRequest& request) {
  if (!init.is_object()) return Completion::normal(Value());
  Value method = get_member(init, "method");
  if (!method.is_undefined()) request.method = normalized_method(method.to_string());
  Value headers = get_member(init, "headers");
  if (!headers.is_undefined()) request.headers.clear();
  if (Completion c = header_init_pairs(headers, request.headers); c.thrown) return c;
  Value body = get_member(init, "body");
  if (body.is_undefined() || body.is_null()) return Completion::normal(Value());
  if (request.method == "GET" || request.method == "HEAD")
    return throw_error("TypeError: fetch failed: a " + request.method + " request has no body");
  std::optional<std::string> type;
  request.body = request_body_bytes(body, type);
  // Fetch §5.4 step 36.4: the implied type only when the init set none.
  if (type && !combined_header_value(request.headers, "content-type")) request.headers.emplace_back("content-type", *type);
  return Completion::normal(Value());
}

}  // namespace

std::string normalized_method(std::string method) {
  std::string upper = base::to_ascii_upper(method);
  for (std::string_view known : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
    if (upper == known) return upper;
  return method;
}

Completion page_fetch_native(const Value&, const Value* args, size_t argc) {
  const Value& input = arg_at(args, argc, 0);
  std::optional<RequestParts> from_request = request_object_parts(input);
  // A Request-like object names its URL in "url".
  const std::string text = from_request ? from_request->url
                           : input.is_object() ? get_member(input, "url").to_string()
                                               : input.to_string();
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> target = url::parse(text, page ? &*page : nullptr);
  if (!target) return fetch_rejected("bad url");
  ScriptFetchRequest request;
  request.url = target->serialize();
  request.method = "GET";
  if (from_request) {
    request.method = std::move(from_request->method);
    request.headers = std::move(from_request->headers);
    request.body = std::move(from_request->body);
  }
  if (Completion c = read_init(arg_at(args, argc, 1), request); c.thrown)
    return Completion::normal(new_promise(2, std::move(c.value)));
  if (target->scheme == "data") {
    Value settled = new_promise(0, Value());
    settle_fetch(settled, data_url_result(request.url), request.url);
    return Completion::normal(std::move(settled));
  }
  if (!request_fetcher()) return fetch_through_script_fetcher(*target);
  Value promise = new_promise(0, Value());
  Value record = Value::object_from_pairs({{"promise", promise}, {"url", Value::from_string(request.url)}});
  fetch_host_start(std::move(request), std::move(record), fetch_done);
  return Completion::normal(std::move(promise));
}

}  // namespace js
