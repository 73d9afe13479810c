// The call of one event listener, a function or an object with a
// handleEvent method (DOM Standard, "inner invoke"), and the run over a list
// of listeners in which one listener's exception does not stop the others.
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"
#include "interp/member_access.h"

namespace js {

Completion call_event_listener(Vm& vm, const Value& listener, Value self, const Value& event) {
  // DOM Standard §2.10 "inner invoke" through WebIDL's callback interface: a
  // callable listener is called with the current target as this; any other
  // object has its "handleEvent" read anew on each call (own, inherited or a
  // getter) and called with the listener as this.
  if (is_callable(listener) || !listener.is_object()) return call_function(vm, listener, self, &event, 1);
  Completion handle = read_member(vm, listener, "handleEvent");
  if (handle.thrown) return handle;
  if (!is_callable(handle.value)) return throw_error("TypeError: The listener's handleEvent is not a function");
  return call_function(vm, handle.value, listener, &event, 1);
}

size_t call_event_listeners(Vm& vm, const std::vector<Value>& listeners, const Value& self, const Value& event) {
  size_t normal = 0;
  for (const Value& listener : listeners) {
    Completion c = call_event_listener(vm, listener, self, event);
    if (c.thrown) push_console_line(4, "Uncaught " + c.value.to_string());
    else ++normal;
  }
  return normal;
}

}  // namespace js
