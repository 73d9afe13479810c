/*
 * Carries commands from chrome views to the platform and the answers back to the page. Each
 * message is checked, labelled from the view's tag and handed to deliver_invocation with a Reply
 * that may be answered later from another thread. answer_on_ui_thread then posts the result and
 * drops the references taken on arrival.
 */
#include "base/json.h"
#include "gtk_platform_impl.h"

namespace gtkhost {

namespace {

// Answers a chrome's message on the UI thread, whichever thread replied.
void answer_on_ui_thread(GtkPlatform* platform, WebKitScriptMessageReply* reply, JSCContext* js,
                         base::Result<std::string> answer) {
  platform->post([reply, js, answer = std::move(answer)] {
    if (answer) {
      // Gives null for text that isn't JSON, which the page receives as an error.
      JSCValue* value = jsc_value_new_from_json(js, answer->c_str());
      if (value) {
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, "reply is not JSON");
      }
    } else {
      webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
}

// A missing property reads as undefined and becomes "null", so {cmd: "open"} yields "null" for
// args.
std::string property_json(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  if (!v) return "null";
  std::string out = "null";
  if (!jsc_value_is_undefined(v)) {
    char* json = jsc_value_to_json(v, 0);
    if (json) out = json;
    g_free(json);
  }
  g_object_unref(v);
  return out;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* tag = static_cast<ChromeViewTag*>(data);
  // The answer may come after this handler returns, so the reply and its context must be kept
  // alive until then.
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  host::Reply answer([platform = tag->platform, reply, js](base::Result<std::string> r) {
    answer_on_ui_thread(platform, reply, js, std::move(r));
  });
  if (!jsc_value_is_object(message)) {
    answer.error("a command message is an object {cmd, args}");
    return TRUE;
  }
  auto command = base::parse_json(property_json(message, "cmd"));
  if (!command || !command->is_string()) {
    answer.error("a command message needs a cmd text");
    return TRUE;
  }
  host::Invocation inv{command->string, property_json(message, "args"), tag->label, std::string(), answer};
  tag->platform->deliver_invocation(std::move(inv));
  return TRUE;
}

}  // namespace

void attach_script_bridge(WebKitUserContentManager* content, ChromeViewTag* tag) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ombrix", nullptr);
  // The detail after "::" must match the registered name. The tag is passed raw, so forget_view
  // disconnects this handler before deleting it.
  g_signal_connect(content, "script-message-with-reply-received::ombrix", G_CALLBACK(on_script_message), tag);
}

}  // namespace gtkhost
