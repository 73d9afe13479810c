// fetch() limited to the page's own origin and data: URLs, read whole
// through the embedder's script fetcher, so its bounds (sources a run, bytes
// a source, status 200-299) hold here too.
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/event_objects.h"
#include "js/json.h"
#include "js/page_fetch.h"
#include "url/url.h"

namespace js {

namespace {

Completion rejected_type_error(std::string message) {
  return Completion::normal(new_promise(2, error_from_message("TypeError: " + message)));
}

std::string body_of(const Value& self) {
  Value body = get_member(self, "__body__");
  return body.is_str() ? std::string(body.str()) : std::string();
}

Completion response_text(const Value& self, const Value*, size_t) {
  return Completion::normal(new_promise(1, Value::from_string(body_of(self))));
}

Completion response_json(const Value& self, const Value*, size_t) {
  Completion parsed = json_parse(body_of(self));
  return Completion::normal(new_promise(parsed.thrown ? 2 : 1, std::move(parsed.value)));
}

// Fetch §3.2.5 same origin, or a data: URL; anything else would need a CORS
// check this fetch does not make.
bool readable_from_page(const url::Url& target) {
  if (target.scheme == "data") return true;
  std::optional<url::Url> page = url::parse(document_url());
  return page && page->origin() != "null" && page->origin() == target.origin();
}

}  // namespace

Completion page_fetch_native(const Value&, const Value* args, size_t argc) {
  const Value& input = arg_at(args, argc, 0);
  // A Request-like object names its URL in "url".
  const std::string text = input.is_object() ? get_member(input, "url").to_string() : input.to_string();
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> target = url::parse(text, page ? &*page : nullptr);
  if (!target) return rejected_type_error("Failed to fetch: invalid URL " + text);
  if (!readable_from_page(*target)) return rejected_type_error("Failed to fetch: " + target->serialize() + " is not of the page's origin");
  base::Result<std::string> body = fetch_script_source(target->serialize());
  if (!body) return rejected_type_error("Failed to fetch: " + body.error());
  Value response = Value::object_from_pairs({
      {"__body__", Value::from_string(std::move(*body))},
      {"ok", Value::boolean(true)},
      {"status", Value::number(200)},
      {"statusText", Value::from_str("OK")},
      {"url", Value::from_string(target->serialize())},
      {"redirected", Value::boolean(false)},
      {"type", Value::from_str("basic")},
      {"text", Value::new_native(response_text)},
      {"json", Value::new_native(response_json)},
  });
  return Completion::normal(new_promise(1, std::move(response)));
}

}  // namespace js
