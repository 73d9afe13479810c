#include <string>

#include "gtk_platform_impl.h"
#include "shell/log.h"
#include "ui_assets/serve_asset.h"

namespace gtkhost {

namespace {

constexpr std::string_view kChromeSchemePrefix = "ombrix-app://chrome/";

void finish_with_error(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_chrome_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* platform = static_cast<GtkPlatform*>(data);
  // Only chrome views read the chrome's files, and only from its one origin.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!view || !platform->is_chrome_view(view) || !uri || !std::string_view(uri).starts_with(kChromeSchemePrefix)) {
    finish_with_error(request, "not a chrome view");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = ui_assets::serve_asset(platform->context().assets, path ? path : "/");
  if (!served) {
    finish_with_error(request, served.error().c_str());
    return;
  }
  GBytes* bytes = g_bytes_new(served->bytes.data(), served->bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(served->bytes.size()));
  webkit_uri_scheme_response_set_content_type(response, std::string(served->content_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (served->content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "ombrix-app://chrome");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_chrome_scheme(WebKitWebContext* context, GtkPlatform* platform) {
  const std::string scheme(ui_assets::kChromeScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_chrome_scheme_request, platform, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace gtkhost
