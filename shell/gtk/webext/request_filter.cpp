// The request filter, loaded into every web process of the browser's views.
// A tracker request of a page that filters is rewritten to the
// "ombrix-blocked" scheme, which the browser answers with an empty 204 response.
// A page filters until its view says otherwise ("ombrix-block-trackers").
#include <webkit2/webkit-web-extension.h>

#include <string>

#include "tabs/trackers.h"

namespace {

constexpr const char* kBlockKey = "ombrix-allow-trackers";
constexpr const char* kBlockMessage = "ombrix-block-trackers";

bool page_filters(WebKitWebPage* page) { return g_object_get_data(G_OBJECT(page), kBlockKey) == nullptr; }

bool is_network_uri(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("ws://") ||
         uri.starts_with("wss://");
}

gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  if (!page_filters(page)) return FALSE;
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri || !is_network_uri(uri) || !tabs::is_tracker_url(uri)) return FALSE;
  // The page's own document is not a sub-resource: it loads as asked.
  if (const char* page_uri = webkit_web_page_get_uri(page); page_uri && std::string_view(page_uri) == uri)
    return FALSE;
  const std::string blocked = std::string("ombrix-blocked:") + uri;
  webkit_uri_request_set_uri(request, blocked.c_str());
  return FALSE;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kBlockMessage) != 0) return FALSE;
  GVariant* params = webkit_user_message_get_parameters(message);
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
