// The request filter, loaded into every web process of the browser's views.
// A tracker request of a page that filters is rewritten to the
// "ombrix-blocked" scheme, which the browser answers with an empty 204 response.
// A page filters until its view says otherwise ("ombrix-block-trackers").
//
// It also applies the https-only rule per frame. The view cannot tell which
// frame a navigation is for; it names each address the rule refuses
// ("ombrix-https-only-judge") before letting the navigation go on. When that
// request is about to be sent, its Fetch Metadata tells the frame: the
// top-level document's is cancelled and reported ("ombrix-https-refused"), a
// sub-frame's goes over https instead, the tab's document untouched.
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <deque>
#include <string>

#include "tabs/trackers.h"

namespace {

constexpr const char* kBlockKey = "ombrix-allow-trackers";
constexpr const char* kBlockMessage = "ombrix-block-trackers";
constexpr const char* kJudgeKey = "ombrix-https-judgements";
constexpr const char* kJudgeMessage = "ombrix-https-only-judge";
constexpr const char* kRefusedMessage = "ombrix-https-refused";
// Addresses named for navigations that were then never sent (stopped, or
// refused by someone else) are forgotten oldest first.
constexpr size_t kMaxJudgements = 64;

bool page_filters(WebKitWebPage* page) { return g_object_get_data(G_OBJECT(page), kBlockKey) == nullptr; }

bool is_network_uri(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("ws://") ||
         uri.starts_with("wss://");
}

// The addresses the view named, in the order it named them.
std::deque<std::string>& judgements(WebKitWebPage* page) {
  auto* list = static_cast<std::deque<std::string>*>(g_object_get_data(G_OBJECT(page), kJudgeKey));
  if (!list) {
    list = new std::deque<std::string>;
    g_object_set_data_full(G_OBJECT(page), kJudgeKey, list,
                           [](gpointer p) { delete static_cast<std::deque<std::string>*>(p); });
  }
  return *list;
}

void remember_judgement(WebKitWebPage* page, std::string uri) {
  auto& list = judgements(page);
  if (list.size() >= kMaxJudgements) list.pop_front();
  list.push_back(std::move(uri));
}

bool take_judgement(WebKitWebPage* page, std::string_view uri) {
  auto& list = judgements(page);
  auto found = std::find(list.begin(), list.end(), uri);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

std::string_view request_header(WebKitURIRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? value : "";
}

enum class HttpsOnly { Untouched, Cancel, Upgraded };

// A navigation request the view named: Sec-Fetch-Dest is "document" for the
// top-level one and "iframe" or "frame" for a sub-frame's (Fetch Metadata
// Request Headers, W3C). Other requests of the same address are not navigations.
HttpsOnly apply_https_only(WebKitWebPage* page, WebKitURIRequest* request, std::string_view uri) {
  if (!uri.starts_with("http://") || request_header(request, "Sec-Fetch-Mode") != "navigate") return HttpsOnly::Untouched;
  const std::string_view dest = request_header(request, "Sec-Fetch-Dest");
  if (dest != "document" && dest != "iframe" && dest != "frame") return HttpsOnly::Untouched;
  if (!take_judgement(page, uri)) return HttpsOnly::Untouched;
  if (dest == "document") {
    WebKitUserMessage* message = webkit_user_message_new(kRefusedMessage, g_variant_new_string(std::string(uri).c_str()));
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
    return HttpsOnly::Cancel;
  }
  const std::string upgraded = "https://" + std::string(uri.substr(7));
  webkit_uri_request_set_uri(request, upgraded.c_str());
  return HttpsOnly::Upgraded;
}

gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* raw = webkit_uri_request_get_uri(request);
  if (!raw) return FALSE;
  if (apply_https_only(page, request, raw) == HttpsOnly::Cancel) return TRUE;
  if (!page_filters(page)) return FALSE;
  const std::string uri = webkit_uri_request_get_uri(request);
  if (!is_network_uri(uri) || !tabs::is_tracker_url(uri)) return FALSE;
  // The page's own document is not a sub-resource: it loads as asked.
  if (const char* page_uri = webkit_web_page_get_uri(page); page_uri && std::string_view(page_uri) == uri)
    return FALSE;
  const std::string blocked = "ombrix-blocked:" + uri;
  webkit_uri_request_set_uri(request, blocked.c_str());
  return FALSE;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* params = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, kJudgeMessage) == 0) {
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE_STRING))
      remember_judgement(page, g_variant_get_string(params, nullptr));
    return TRUE;
  }
  if (g_strcmp0(name, kBlockMessage) != 0) return FALSE;
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE_BOOLEAN)) return TRUE;
  g_object_set_data(G_OBJECT(page), kBlockKey, g_variant_get_boolean(params) ? nullptr : GINT_TO_POINTER(1));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
