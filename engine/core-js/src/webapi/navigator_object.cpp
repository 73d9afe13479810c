// The navigator object's fixed identity (a desktop Chrome 131 on an Intel
// Mac) and its stubbed capabilities. Nothing is read from the machine, the
// screen, the language or the settings, so nothing here tells one
// installation from another.
#include <algorithm>
#include <iterator>
#include <string>

#include "base/ascii.h"
#include "builtins/argument_conversions.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/navigator.h"
#include "url/url.h"

namespace js {

namespace {

constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";

Completion fulfilled_with(Value v) { return Completion::normal(new_promise(1, std::move(v))); }

Completion resolved_undefined_promise(const Value&, const Value*, size_t) { return fulfilled_with(Value()); }
Completion resolved_empty_text_promise(const Value&, const Value*, size_t) { return fulfilled_with(Value::from_str("")); }
Completion resolved_empty_array_promise(const Value&, const Value*, size_t) { return fulfilled_with(Value::new_array({})); }
Completion resolved_false_promise(const Value&, const Value*, size_t) { return fulfilled_with(Value::boolean(false)); }
Completion empty_object_native(const Value&, const Value*, size_t) { return Completion::normal(Value::new_object()); }

Completion navigator_send_beacon(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(!arg_at(args, argc, 0).to_string().empty()));
}

// HTML §8.9.1.3 "normalize protocol handler parameters": a safelisted
// scheme or web+ and lower-case letters (SecurityError otherwise), a URL
// holding "%s" (SyntaxError otherwise) that parses against the document's
// URL (SyntaxError) to an HTTP(S) URL of the document's origin
// (SecurityError). This user agent then keeps no handler.
Completion normalize_protocol_handler(const Value* args, size_t argc) {
  static constexpr std::string_view kSafelisted[] = {
      "bitcoin", "ftp",  "ftps", "geo", "im",   "irc",   "ircs",  "magnet", "mailto", "matrix", "mms", "news",
      "nntp",    "openpgp4fpr", "sftp", "sip", "sms", "smsto", "ssh", "tel", "urn", "webcal", "wtai", "xmpp"};
  std::string scheme, text;
  if (std::optional<Completion> thrown = text_of_arg(arg_at(args, argc, 0), scheme)) return *thrown;
  if (std::optional<Completion> thrown = text_of_arg(arg_at(args, argc, 1), text)) return *thrown;
  scheme = base::to_ascii_lower(scheme);
  const bool web_plus = scheme.size() > 4 && scheme.starts_with("web+") &&
                        std::all_of(scheme.begin() + 4, scheme.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (!web_plus && std::find(std::begin(kSafelisted), std::end(kSafelisted), scheme) == std::end(kSafelisted))
    return Completion::thrown_value(new_dom_exception("SecurityError", "The scheme '" + scheme + "' is not allowed."));
  if (text.find("%s") == std::string::npos)
    return Completion::thrown_value(new_dom_exception("SyntaxError", "The URL must contain '%s'."));
  const std::optional<url::Url> base = url::parse(document_url());
  const std::optional<url::Url> parsed = url::parse(text, base ? &*base : nullptr);
  if (!parsed) return Completion::thrown_value(new_dom_exception("SyntaxError", "The URL '" + text + "' is invalid."));
  if ((parsed->scheme != "http" && parsed->scheme != "https") || !base || parsed->origin() != base->origin())
    return Completion::thrown_value(
        new_dom_exception("SecurityError", "The URL must be an HTTP(S) URL of the document's origin."));
  return Completion::normal(Value());
}

Completion register_protocol_handler(const Value&, const Value* args, size_t argc) {
  return normalize_protocol_handler(args, argc);
}

Completion permissions_query(const Value&, const Value*, size_t) {
  return fulfilled_with(Value::object_from_pairs({{"state", Value::from_str("prompt")},
                                                  {"name", Value::from_str("")},
                                                  {"addEventListener", Value::new_native(noop_native)}}));
}

Completion ua_high_entropy_values(const Value&, const Value*, size_t) {
  return fulfilled_with(Value::object_from_pairs({{"architecture", Value::from_str("arm")},
                                                  {"bitness", Value::from_str("64")},
                                                  {"mobile", Value::boolean(false)},
                                                  {"model", Value::from_str("")},
                                                  {"platform", Value::from_str("macOS")},
                                                  {"platformVersion", Value::from_str("15.0.0")},
                                                  {"uaFullVersion", Value::from_str("131.0.0.0")}}));
}

Completion ua_data_to_json(const Value&, const Value*, size_t) {
  return Completion::normal(
      Value::object_from_pairs({{"mobile", Value::boolean(false)}, {"platform", Value::from_str("macOS")}}));
}

Completion get_user_media_denied(const Value&, const Value*, size_t) {
  return Completion::normal(new_promise(2, new_dom_exception("NotAllowedError", "Permission denied")));
}

Completion service_worker_register(const Value&, const Value*, size_t) {
  const Value message = Value::from_str("service workers are not supported");
  return Completion::normal(new_promise(2, new_error_object("Error", &message, 1)));
}

Completion storage_estimate(const Value&, const Value*, size_t) {
  return fulfilled_with(
      Value::object_from_pairs({{"usage", Value::number(0)}, {"quota", Value::number(2147483648.0)}}));
}

Value brand(std::string_view name) {
  return Value::object_from_pairs({{"brand", Value::from_str(name)}, {"version", Value::from_str("131")}});
}

}  // namespace

Value make_navigator() {
  Value user_agent_data = Value::object_from_pairs({
      {"brands", Value::new_array({brand("Chromium"), brand("Google Chrome")})},
      {"mobile", Value::boolean(false)},
      {"platform", Value::from_str("macOS")},
      {"getHighEntropyValues", Value::new_native(ua_high_entropy_values)},
      {"toJSON", Value::new_native(ua_data_to_json)},
  });
  Value clipboard = Value::object_from_pairs({
      {"writeText", Value::new_native(resolved_undefined_promise)},
      {"readText", Value::new_native(resolved_empty_text_promise)},
      {"write", Value::new_native(resolved_undefined_promise)},
      {"read", Value::new_native(resolved_empty_array_promise)},
  });
  Value media_devices = Value::object_from_pairs({
      {"enumerateDevices", Value::new_native(resolved_empty_array_promise)},
      {"getUserMedia", Value::new_native(get_user_media_denied)},
      {"getSupportedConstraints", Value::new_native(empty_object_native)},
      {"addEventListener", Value::new_native(noop_native)},
      {"removeEventListener", Value::new_native(noop_native)},
  });
  Value service_worker = Value::object_from_pairs({
      {"register", Value::new_native(service_worker_register)},
      {"getRegistration", Value::new_native(resolved_undefined_promise)},
      {"getRegistrations", Value::new_native(resolved_empty_array_promise)},
      {"ready", new_promise(0, Value())},
      {"controller", Value::null()},
      {"addEventListener", Value::new_native(noop_native)},
      {"removeEventListener", Value::new_native(noop_native)},
  });
  Value storage = Value::object_from_pairs({
      {"estimate", Value::new_native(storage_estimate)},
      {"persist", Value::new_native(resolved_false_promise)},
      {"persisted", Value::new_native(resolved_false_promise)},
  });
  return Value::object_from_pairs({
      {"userAgent", Value::from_str(kUserAgent)},
      {"appName", Value::from_str("Netscape")},
      {"appVersion", Value::from_str(kUserAgent.substr(8))},
      {"appCodeName", Value::from_str("Mozilla")},
      {"product", Value::from_str("Gecko")},
      {"platform", Value::from_str("MacIntel")},
      {"vendor", Value::from_str("Google Inc.")},
      {"language", Value::from_str("en-US")},
      {"languages", Value::new_array({Value::from_str("en-US")})},
      {"onLine", Value::boolean(true)},
      {"cookieEnabled", Value::boolean(true)},
      {"hardwareConcurrency", Value::number(8)},
      {"sendBeacon", Value::new_native(navigator_send_beacon)},
      {"registerProtocolHandler", Value::new_native(register_protocol_handler)},
      {"unregisterProtocolHandler", Value::new_native(register_protocol_handler)},
      {"permissions", Value::object_from_pairs({{"query", Value::new_native(permissions_query)}})},
      {"deviceMemory", Value::number(8)},
      {"maxTouchPoints", Value::number(0)},
      {"webdriver", Value::boolean(false)},
      {"doNotTrack", Value::null()},
      {"pdfViewerEnabled", Value::boolean(true)},
      {"userAgentData", std::move(user_agent_data)},
      {"clipboard", std::move(clipboard)},
      {"mediaDevices", std::move(media_devices)},
      {"serviceWorker", std::move(service_worker)},
      {"storage", std::move(storage)},
  });
}

}  // namespace js
