// The per-thread registry of event listeners that addEventListener fills:
// (target node, event type, listener) in registration order.
#include <string>
#include <vector>

#include "base/thread_cell.h"
#include "dom/listener_registry.h"
#include "js/builtins.h"
#include "js/cycles.h"

namespace js {

namespace {

// The registry holds values: the collector's thread tables are touched
// first so that they outlive it when the thread ends.
base::ThreadCell<std::vector<ListenerRegistration>>& listener_cell() {
  (void)possible_root_count();
  thread_local base::ThreadCell<std::vector<ListenerRegistration>> registry;
  return registry;
}

thread_local base::ThreadCell<std::vector<ListenerRegistration>>& NODE_LISTENERS = listener_cell();

}  // namespace

Completion native_add_event_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Dom) || argc < 2 || !is_callable(args[1])) return Completion::normal(Value());
  ListenerRegistration entry{self.dom_node(), args[0].to_string(), args[1]};
  auto list = NODE_LISTENERS.borrow_mut();
  for (const ListenerRegistration& known : *list)
    if (known.node == entry.node && known.type == entry.type && strict_equals(known.listener, entry.listener))
      return Completion::normal(Value());
  list->push_back(std::move(entry));
  return Completion::normal(Value());
}

std::vector<ListenerRegistration> listener_snapshot() { return *NODE_LISTENERS.borrow(); }

void clear_listeners() {
  std::vector<ListenerRegistration> old;  // released once the borrow has ended
  auto list = NODE_LISTENERS.borrow_mut();
  old.swap(*list);
}

}  // namespace js
