// `window.postMessage(message, targetOrigin)` (HTML §9.3.3 "window post
// message steps"): the message is cloned at once, so a value that cannot be
// cloned throws in the caller, and a task later hands a trusted MessageEvent
// with the sender's origin and the window as its source to the window's
// "message" listeners and its onmessage. The task goes through the message
// queue the MessageChannel ports share, so window and port messages keep
// the order they were posted in.
#include "dom/post_message.h"

#include "dom/query_natives.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/page_location.h"
#include "js/vm.h"
#include "js/web_data.h"
#include "url/url.h"

namespace js {

namespace {

// The targetOrigin argument: a text, or the "targetOrigin" of an options
// dictionary; "/" when absent (WindowPostMessageOptions' default).
Completion target_origin_argument(Vm& vm, const Value* args, size_t argc) {
  const Value& given = arg_at(args, argc, 1);
  if (given.is_undefined()) return Completion::normal(Value::from_str("/"));
  if (given.is_object()) {
    Completion member = read_member(vm, given, "targetOrigin");
    if (member.thrown) return member;
    if (member.value.is_undefined()) return Completion::normal(Value::from_str("/"));
    return coerce_to_string(vm, member.value);
  }
  return coerce_to_string(vm, given);
}

}  // namespace

Completion post_message_arm(Vm& vm, const Value& given_self, const Value* args, size_t argc) {
  Value self = given_self;
  // A bare postMessage(...) call is the window's.
  if (self.is_undefined())
    if (auto it = vm.globals.find("window"); it != vm.globals.end()) self = it->second;
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  // The message argument is required (WebIDL overload resolution).
  if (argc == 0) return throw_error("TypeError: postMessage: 1 argument required, but only 0 present");
  Completion target = target_origin_argument(vm, args, argc);
  if (target.thrown) return target;
  const std::string target_origin = target.value.to_string();
  const std::string own_origin = location_part("origin").to_string();
  bool deliver = true;
  if (target_origin != "*" && target_origin != "/") {
    std::optional<url::Url> parsed = url::parse(target_origin);
    if (!parsed)
      return Completion::thrown_value(new_dom_exception("SyntaxError", "'" + target_origin + "' is not a valid target origin"));
    // An opaque origin ("null") is same origin with nothing but itself.
    const std::string wanted = parsed->origin();
    deliver = wanted != "null" && wanted == own_origin;
  }
  Completion clone = structured_clone_global(Value(), args, argc ? 1 : 0);
  if (clone.thrown) return clone;
  if (!deliver) return Completion::normal(Value());
  Value window = self;
  if (auto it = vm.globals.find("window"); it != vm.globals.end() && it->second.is_heap_kind(HeapKind::Dom))
    window = it->second;
  port_queue_push(self, std::move(clone.value), std::move(window), own_origin);
  return Completion::normal(Value());
}

}  // namespace js
