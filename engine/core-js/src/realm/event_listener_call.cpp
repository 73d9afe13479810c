// The call of one event listener, a function or an object with its own
// handleEvent method (DOM Standard, "inner invoke"), and the run over a list
// of listeners in which one listener's exception does not stop the others.
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Completion call_event_listener(Vm& vm, const Value& listener, Value self, const Value& event) {
  if (listener.is_object()) {
    if (std::optional<Value> handle = get_own(listener, "handleEvent");
        handle && (handle->is_function() || handle->is_heap_kind(HeapKind::Native))) {
      self = Value();
      return call_function(vm, *handle, listener, &event, 1);
    }
  }
  return call_function(vm, listener, self, &event, 1);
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
