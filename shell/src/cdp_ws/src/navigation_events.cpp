#include "navigation_events.h"

#include <vector>

#include "base/json.h"
#include "cdp_texts.h"

namespace cdp_ws {

namespace {

struct LoggedRequest {
  std::string url, method, mime_type;
  uint64_t status = 0, bytes = 0;
  bool cached = false;
  std::optional<std::string> error;
};

const std::string* string_member(const base::JsonValue& v, std::string_view key) {
  const base::JsonValue* m = v.find(key);
  return m && m->is_string() ? &m->string : nullptr;
}

uint64_t count_member(const base::JsonValue& v, std::string_view key) {
  const base::JsonValue* m = v.find(key);
  if (!m || m->kind != base::JsonValue::Kind::Number || !(m->number >= 0) || m->number > 1e15) return 0;
  return static_cast<uint64_t>(m->number);
}

// The engine thread's log of the last load, as Ombrix.networkLog answers it.
std::vector<LoggedRequest> logged_requests(const CdpCallbacks& callbacks) {
  std::vector<LoggedRequest> out;
  if (!callbacks.forward) return out;
  std::string answer;
  try {
    answer = callbacks.forward("Ombrix.networkLog", "{}");
  } catch (...) {
    return out;
  }
  auto parsed = base::parse_json(answer, kMaxRequestDepth);
  if (!parsed) return out;
  const base::JsonValue* list = parsed->find("requests");
  if (!list || !list->is_array()) return out;
  for (const base::JsonValue& item : list->array) {
    if (!item.is_object()) continue;
    LoggedRequest r;
    if (const std::string* s = string_member(item, "url")) r.url = *s;
    if (const std::string* s = string_member(item, "method")) r.method = *s;
    if (const std::string* s = string_member(item, "mimeType")) r.mime_type = s->substr(0, s->find(';'));
    if (const std::string* s = string_member(item, "error")) r.error = *s;
    const base::JsonValue* cached = item.find("cached");
    r.cached = cached && cached->kind == base::JsonValue::Kind::Bool && cached->boolean;
    r.status = count_member(item, "status");
    r.bytes = count_member(item, "bytes");
    out.push_back(std::move(r));
  }
  return out;
}

// The protocol's resource type of a sub-resource, from its media type.
std::string_view resource_type_of(std::string_view mime) {
  if (mime == "text/css") return "Stylesheet";
  if (mime.starts_with("image/")) return "Image";
  if (mime.starts_with("font/") || mime.find("font") != std::string_view::npos) return "Font";
  if (mime.find("javascript") != std::string_view::npos || mime.find("ecmascript") != std::string_view::npos)
    return "Script";
  return "Other";
}

std::atomic<uint64_t>& request_counter() {
  static std::atomic<uint64_t> n{0};
  return n;
}

void queue_request_events(CdpOutbox& outbox, const LoggedRequest& r, std::string_view request_id,
                          std::string_view loader, std::string_view document_url_json, std::string_view type) {
  const std::string id = base::json_string(request_id);
  const std::string url = base::json_string(r.url);
  const std::string suffix(kSessionSuffix);
  std::string sent = R"({"method":"Network.requestWillBeSent","params":{"requestId":)" + id + R"(,"loaderId":")" +
                     std::string(loader) + R"(","documentURL":)" + std::string(document_url_json) +
                     R"(,"request":{"url":)" + url + R"(,"method":)" + base::json_string(r.method) +
                     R"(,"headers":{},"initialPriority":"High","referrerPolicy":"strict-origin-when-cross-origin"},"timestamp":1.0,"wallTime":1.0,"initiator":{"type":"other"},"redirectHasExtraInfo":false,"type":")" +
                     std::string(type) + R"(","frameId":"ombrix-frame","hasUserGesture":false})" + suffix + "}";
  (void)outbox.send(std::move(sent));
  if (r.error || r.status == 0) {
    (void)outbox.send(R"({"method":"Network.loadingFailed","params":{"requestId":)" + id +
                      R"(,"timestamp":1.0,"type":")" + std::string(type) + R"(","errorText":)" +
                      base::json_string(r.error.value_or("net::ERR_FAILED")) + R"(,"canceled":false})" + suffix + "}");
    return;
  }
  (void)outbox.send(R"({"method":"Network.responseReceived","params":{"requestId":)" + id + R"(,"loaderId":")" +
                    std::string(loader) + R"(","timestamp":1.0,"type":")" + std::string(type) +
                    R"(","response":{"url":)" + url + R"(,"status":)" + std::to_string(r.status) +
                    R"(,"statusText":"","headers":{},"mimeType":)" + base::json_string(r.mime_type) +
                    R"(,"connectionReused":false,"connectionId":0,"fromDiskCache":)" + (r.cached ? "true" : "false") +
                    R"(,"fromServiceWorker":false,"fromPrefetchCache":false,"encodedDataLength":)" +
                    std::to_string(r.bytes) + R"(,"securityState":"unknown"},"hasExtraInfo":false,"frameId":"ombrix-frame"})" +
                    suffix + "}");
  (void)outbox.send(R"({"method":"Network.loadingFinished","params":{"requestId":)" + id +
                    R"(,"timestamp":1.0,"encodedDataLength":)" + std::to_string(r.bytes) + "}" + suffix + "}");
}

}  // namespace

void cdp_navigation_events(std::string_view url, std::string_view loader, const CdpCallbacks& callbacks,
                           CdpConnState& state, CdpOutbox& outbox) {
  const std::string U = base::json_string(url);
  const std::string L(loader);
  const uint64_t context = state.next_context_id.fetch_add(1);
  state.context_id.store(context);

  std::vector<LoggedRequest> requests;
  if (state.network_enabled.load()) requests = logged_requests(callbacks);
  // The document's request is the first one for the navigated URL.
  std::optional<size_t> document;
  for (size_t i = 0; i < requests.size() && !document; ++i)
    if (requests[i].url == url) document = i;

  auto queue = [&](std::string_view event) { (void)outbox.send(with_suffix(event, kSessionSuffix)); };
  queue(R"({"method":"Page.frameStartedLoading","params":{"frameId":"ombrix-frame"}})");
  if (document) queue_request_events(outbox, requests[*document], L, L, U, "Document");
  queue(R"({"method":"Page.lifecycleEvent","params":{"frameId":"ombrix-frame","loaderId":")" + L +
        R"(","name":"init","timestamp":1.0}})");
  queue(R"({"method":"Runtime.executionContextsCleared","params":{}})");
  queue(R"({"method":"Runtime.executionContextCreated","params":{"context":{"id":)" + std::to_string(context) +
        R"(,"origin":)" + U + R"(,"name":"","auxData":{"frameId":"ombrix-frame","isDefault":true}}}})");
  queue(R"({"method":"Page.frameNavigated","params":{"frame":{"id":"ombrix-frame","loaderId":")" + L + R"(","url":)" +
        U + R"(,"domainAndRegistry":"","securityOrigin":)" + U +
        R"(,"mimeType":"text/html","secureContextType":"Secure","crossOriginIsolatedContextType":"NotIsolated","gatedAPIFeatures":[]},"type":"Navigation"}})");
  for (size_t i = 0; i < requests.size(); ++i) {
    if (document && i == *document) continue;
    const std::string id = "ombrix-req-" + std::to_string(request_counter().fetch_add(1) + 1);
    queue_request_events(outbox, requests[i], id, L, U, resource_type_of(requests[i].mime_type));
  }
  queue(R"({"method":"Page.domContentEventFired","params":{"timestamp":1.0}})");
  queue(R"({"method":"Page.loadEventFired","params":{"timestamp":1.0}})");
  queue(R"({"method":"Page.lifecycleEvent","params":{"frameId":"ombrix-frame","loaderId":")" + L +
        R"(","name":"DOMContentLoaded","timestamp":1.0}})");
  queue(R"({"method":"Page.lifecycleEvent","params":{"frameId":"ombrix-frame","loaderId":")" + L +
        R"(","name":"load","timestamp":1.0}})");
  queue(R"({"method":"Page.frameStoppedLoading","params":{"frameId":"ombrix-frame"}})");

  std::unique_lock lock(state.world_mutex);
  if (state.world_name) {
    const uint64_t isolated = state.next_context_id.fetch_add(1);
    (void)outbox.send(isolated_context_event(isolated, base::json_string(*state.world_name), kSessionSuffix));
  }
}

}  // namespace cdp_ws
