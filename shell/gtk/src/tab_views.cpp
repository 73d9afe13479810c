// The GTK half of tab views: their signals turned into observer calls, the
// request filter extension and its "ombrix-blocked" answers, downloads.
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

#include "gtk_platform_impl.h"
#include "shell/log.h"

namespace gtkhost {

namespace {

constexpr const char* kBlockedScheme = "ombrix-blocked";
constexpr const char* kBlockMessage = "ombrix-block-trackers";
// To the page: a navigation the https-only rule refuses is about to be sent.
constexpr const char* kHttpsJudgeMessage = "ombrix-https-only-judge";
// From the page: it refused that navigation of its top-level document.
constexpr const char* kHttpsRefusedMessage = "ombrix-https-refused";
constexpr const char* kExtensionFolder = "ombrix-webext";
constexpr std::string_view kLogTarget = "browser_lib::tabs";

host::TabObserver* observer(gpointer data) { return static_cast<TabViewTag*>(data)->observer.get(); }

std::string text_or_empty(const char* s) { return s ? s : ""; }

void on_title(GObject* object, GParamSpec*, gpointer data) {
  observer(data)->title_changed(text_or_empty(webkit_web_view_get_title(WEBKIT_WEB_VIEW(object))));
}

void on_uri(GObject* object, GParamSpec*, gpointer data) {
  const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(object));
  if (uri && *uri) observer(data)->url_changed(uri);
}

// A response the request filter let through although the rule refuses its
// address (a web process that had not heard of it): the document does not
// load, and the top-level one is reported as refused.
gboolean decide_response(WebKitResponsePolicyDecision* decision, gpointer data) {
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  const std::string uri = text_or_empty(request ? webkit_uri_request_get_uri(request) : nullptr);
  if (!observer(data)->https_only_refuses(uri)) return FALSE;
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) observer(data)->https_refused(uri);
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

// WebKitGTK's navigation action names no frame, so the https-only rule cannot
// be applied here: refusing would refuse a sub-frame's navigation as if it were
// the tab's. The page's request filter sees the frame kind (Fetch Metadata's
// Sec-Fetch-Dest) when the request is about to be sent; it is told of the
// address first. The message leaves on the page's connection before this
// handler's answer does, and the web process sends a navigation's request (a
// redirect's too) only once it holds the answer, so the filter has the address
// however slow either side runs. It refuses the top-level document (and says
// so) and moves a sub-frame to https.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision), data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = text_or_empty(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  if (observer(data)->https_only_refuses(uri)) {
    WebKitUserMessage* message = webkit_user_message_new(kHttpsJudgeMessage, g_variant_new_string(uri.c_str()));
    webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
  }
  return FALSE;  // the runtime goes on as usual
}

gboolean on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kHttpsRefusedMessage) != 0) return FALSE;
  GVariant* params = webkit_user_message_get_parameters(message);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE_STRING)) return TRUE;
  // The web process runs the page: it is believed only for an address the rule refuses.
  const std::string uri = g_variant_get_string(params, nullptr);
  if (observer(data)->https_only_refuses(uri)) observer(data)->https_refused(uri);
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED)
    send_block_trackers(view, static_cast<TabViewTag*>(data)->block_trackers);
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  observer(data)->load_changed(text_or_empty(webkit_web_view_get_uri(view)), event == WEBKIT_LOAD_FINISHED);
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  observer(data)->new_window(text_or_empty(webkit_uri_request_get_uri(request)));
  return nullptr;  // no window of the runtime's own
}

// The page's origin as the privacy settings key it: scheme, host and port.
std::string page_origin(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return "null";
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  char* text = webkit_security_origin_to_string(origin);
  std::string out = text ? text : "null";
  g_free(text);
  webkit_security_origin_unref(origin);
  return out;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const std::string origin = page_origin(view);
  host::TabObserver* o = observer(data);
  bool refuse = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    refuse = (webkit_user_media_permission_is_for_video_device(media) && o->permission_blocked(origin, "camera")) ||
             (webkit_user_media_permission_is_for_audio_device(media) && o->permission_blocked(origin, "mic"));
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    refuse = o->permission_blocked(origin, "geo");
  } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    refuse = o->permission_blocked(origin, "notif");
  }
  if (!refuse) return FALSE;  // the runtime's own decision
  webkit_permission_request_deny(request);
  return TRUE;
}

// One download's observer, for the life of the download object.
struct DownloadTag {
  std::shared_ptr<host::TabObserver> observer;
  bool done = false;
};

std::string download_url(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  return request ? text_or_empty(webkit_uri_request_get_uri(request)) : "";
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  auto* tag = static_cast<DownloadTag*>(data);
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string path =
      tag->observer->download_requested(download_url(download), text_or_empty(suggested), text_or_empty(folder));
  if (path.empty()) return FALSE;  // the runtime's own destination
  // The file was created empty to reserve the name; the download fills it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void finish_download(WebKitDownload* download, DownloadTag* tag, bool success) {
  if (tag->done) return;
  tag->done = true;
  const char* destination = webkit_download_get_destination(download);
  std::optional<std::string> path;
  if (destination && *destination) path = destination;
  tag->observer->download_finished(download_url(download), path, success);
}

void on_download_failed(WebKitDownload* download, GError*, gpointer data) {
  finish_download(download, static_cast<DownloadTag*>(data), false);
}

void on_download_finished(WebKitDownload* download, gpointer data) {
  finish_download(download, static_cast<DownloadTag*>(data), true);
}

void free_download_tag(gpointer data, GClosure*) { delete static_cast<DownloadTag*>(data); }

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  auto observer = static_cast<GtkPlatform*>(self)->observer_of(view);
  if (!observer) return;  // a chrome view's download goes the runtime's way
  auto* tag = new DownloadTag{std::move(observer)};
  // "failed" comes before "finished" for a failed download; the tag is freed with the last handler.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tag);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), tag);
  g_signal_connect_data(download, "finished", G_CALLBACK(on_download_finished), tag, free_download_tag,
                        GConnectFlags{});
}

// A request the extension rewrote: empty, with status 204.
void on_blocked_request(WebKitURISchemeRequest* request, gpointer self) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (auto o = view ? static_cast<GtkPlatform*>(self)->observer_of(view) : nullptr)
    o->tracker_blocked(text_or_empty(webkit_uri_scheme_request_get_uri(request)));
  GInputStream* stream = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, 0);
  webkit_uri_scheme_response_set_status(response, 204, "No Content");
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The folder beside the running program that holds the request filter extension.
std::string extension_folder() {
  if (const char* dir = g_getenv("OMBRIX_WEBEXT_DIR"); dir && *dir) return dir;
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, static_cast<size_t>(n));
  path.resize(path.rfind('/') + 1);
  return path + kExtensionFolder;
}

}  // namespace

void prepare_tab_context(WebKitWebContext* context, GtkPlatform* platform) {
  const std::string folder = extension_folder();
  if (folder.empty() || !g_file_test((folder + "/libombrix_webext.so").c_str(), G_FILE_TEST_EXISTS))
    shell::log_warn(kLogTarget, "the request filter extension is missing from " + folder);
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  webkit_web_context_register_uri_scheme(context, kBlockedScheme, on_blocked_request, platform, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kBlockedScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kBlockedScheme);
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), platform);
}

void connect_tab_signals(WebKitWebView* view, TabViewTag* tag) {
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), tag);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_uri), tag);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), tag);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_message), tag);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), tag);
  g_signal_connect(view, "create", G_CALLBACK(on_create), tag);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), tag);
}

void disconnect_tab_signals(WebKitWebView* view, TabViewTag* tag) { g_signal_handlers_disconnect_by_data(view, tag); }

void send_block_trackers(WebKitWebView* view, bool block) {
  WebKitUserMessage* message = webkit_user_message_new(kBlockMessage, g_variant_new_boolean(block));
  webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
}

}  // namespace gtkhost
