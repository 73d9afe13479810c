// The History object (HTML §7.4.2) over the thread's history list: pushState
// and replaceState rewrite the document URL in place, back, forward and go
// move along the list and deliver "popstate" to the page's listeners as
// jobs. Nothing reaches the embedder and no load starts.
#include <cmath>
#include <limits>

#include "dom/event_handlers.h"
#include "dom/listener_registry.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/page_location.h"
#include "js/vm.h"
#include "url/url.h"

namespace js {

namespace {

// HTML §7.4.6.1 "can have its URL rewritten": the same scheme, credentials,
// host and port; beyond http(s), a file URL keeps its path and any other
// scheme its path and query.
bool can_rewrite_url(const url::Url& page, const url::Url& target) {
  if (page.scheme != target.scheme || page.username != target.username || page.password != target.password ||
      page.host != target.host || page.port != target.port)
    return false;
  if (target.scheme == "http" || target.scheme == "https") return true;
  if (page.path != target.path) return false;
  return target.scheme == "file" || page.query == target.query;
}

// The entry URL a pushState or replaceState names: the document URL when
// the URL argument is missing or null, else the argument resolved against
// it; a URL the page may not rewrite to is a "SecurityError".
Completion target_url(const Value* args, size_t argc, std::string_view method) {
  const std::string page_text = document_url();
  if (argc < 3 || args[2].is_nullish()) return Completion::normal(Value::from_string(page_text));
  const std::string text = args[2].to_string();
  std::optional<url::Url> page = url::parse(page_text);
  std::optional<url::Url> target = page ? url::parse(text, &*page) : std::nullopt;
  if (!page || !target || !can_rewrite_url(*page, *target))
    return Completion::thrown_value(new_dom_exception(
        "SecurityError", "history." + std::string(method) + ": the URL '" + text + "' is not of the page's origin"));
  return Completion::normal(Value::from_string(target->serialize()));
}

Completion history_push_state(const Value&, const Value* args, size_t argc) {
  Completion target = target_url(args, argc, "pushState");
  if (target.thrown) return target;
  std::string url(target.value.str());
  history_push(url, arg_at(args, argc, 0));
  set_document_url(std::move(url));
  return Completion::normal(Value());
}

Completion history_replace_state(const Value&, const Value* args, size_t argc) {
  Completion target = target_url(args, argc, "replaceState");
  if (target.thrown) return target;
  std::string url(target.value.str());
  history_replace(url, arg_at(args, argc, 0));
  set_document_url(std::move(url));
  return Completion::normal(Value());
}

Completion history_get_length(const Value&, const Value*, size_t) {
  const size_t n = history_length();
  return Completion::normal(Value::number(static_cast<double>(n ? n : 1)));
}

Completion history_get_state(const Value&, const Value*, size_t) { return Completion::normal(history_state()); }

Completion history_back(const Value&, const Value*, size_t) {
  if (const uint64_t at = history_index(); at > 0) fire_popstate(at - 1);
  return Completion::normal(Value());
}

Completion history_forward(const Value&, const Value*, size_t) {
  if (const uint64_t at = history_index(); at + 1 < history_length()) fire_popstate(at + 1);
  return Completion::normal(Value());
}

// The delta truncated toward zero, saturated to 64 bits, NaN as 0.
int64_t delta_of(const Value& v) {
  const double d = v.to_number();
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(d));
}

Completion history_go(const Value&, const Value* args, size_t argc) {
  const uint64_t target = history_index() + static_cast<uint64_t>(delta_of(arg_at(args, argc, 0)));
  if (target < history_length()) fire_popstate(target);
  return Completion::normal(Value());
}

}  // namespace

void fire_popstate(uint64_t index) {
  if (index >= history_length()) return;
  Value state = history_go_to_entry(index);
  Vm* vm = current_vm();
  if (!vm) return;
  Value event = Value::object_from_pairs({{"type", Value::from_str("popstate")}, {"state", std::move(state)}});
  // Every "popstate" registration counts, whatever node it was made on; an
  // onpopstate handler runs in its record's place.
  auto document = vm->globals.find("document");
  const bool page = document != vm->globals.end() && document->second.is_heap_kind(HeapKind::Dom);
  for (const ListenerRegistration& registration : listener_snapshot()) {
    if (registration.type != "popstate") continue;
    if (!registration.handler) {
      enqueue_microtask_call(*vm, registration.listener, event);
    } else if (page) {
      Value handler = event_handler_idl_get(document->second.dom_document(), registration.node, "onpopstate");
      enqueue_microtask_call(*vm, std::move(handler), event);
    }
  }
}

Value make_history_object() {
  return Value::object_from_pairs({
      {"scrollRestoration", Value::from_str("auto")},
      {"__get_length", Value::new_native(history_get_length)},
      {"__get_state", Value::new_native(history_get_state)},
      {"pushState", Value::new_native(history_push_state)},
      {"replaceState", Value::new_native(history_replace_state)},
      {"back", Value::new_native(history_back)},
      {"forward", Value::new_native(history_forward)},
      {"go", Value::new_native(history_go)},
  });
}

}  // namespace js
