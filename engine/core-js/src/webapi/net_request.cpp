// The request fetcher over the network stack: the transport a script
// thread's fetch pool hands its requests to when the embedder chooses it.
#include "js/page_fetch.h"
#include "net/capsule.h"
#include "net/cookie.h"
#include "net/fetch_pipeline.h"
#include "url/url.h"

namespace js {

ScriptFetchResult net_script_fetch_request(const ScriptFetchRequest& request) {
  ScriptFetchResult out;
  // The starter's parse of the URL, when it kept one; the text otherwise.
  std::optional<url::Url> u = request.parsed_url ? request.parsed_url : url::parse(request.url);
  if (!u) {
    out.error = "invalid url: " + request.url;
    return out;
  }
  net::FetchRequest sent;
  sent.method = request.method;
  sent.headers = request.headers;
  if (request.body) sent.body = net::Bytes(request.body->begin(), request.body->end());
  sent.origin = request.origin;
  using Mode = net::FetchRequest::Credentials;
  switch (request.credentials) {
    case ScriptFetchRequest::Credentials::Omit: sent.credentials = Mode::Omit; break;
    case ScriptFetchRequest::Credentials::SameOrigin: sent.credentials = Mode::SameOrigin; break;
    case ScriptFetchRequest::Credentials::Include: sent.credentials = Mode::Include; break;
  }
  sent.credentials_origin = request.page_origin;
  net::SharedCookieJar fresh;
  net::SharedCookieJar& jar = request.cookie_jar ? *request.cookie_jar : fresh;
  base::Result<net::FetchResponse> r = net::script_fetch(*u, sent, jar);
  if (!r) {
    out.error = r.error();
    return out;
  }
  out.status = r->status;
  out.status_text = std::move(r->reason);
  out.url = r->url.serialize();
  out.headers = std::move(r->headers);
  out.body.assign(r->body.begin(), r->body.end());
  return out;
}

std::optional<ScriptFetchResult> net_script_answer_at_hand(const ScriptFetchRequest& request) {
  // A replay's answers are all in memory: the whole fetch runs here, its
  // redirects and cookies included, and never waits on a socket.
  if (!net::capsule_replay_under_way()) return std::nullopt;
  return net_script_fetch_request(request);
}

}  // namespace js
