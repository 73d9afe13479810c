// The per-thread listener list that addEventListener fills, in registration
// order, and the abort-signal bindings of registrations made with a signal
// option. Both lists are scanned linearly; dispatchers copy what they call
// out of the list before calling it.
#include <algorithm>
#include <string>
#include <vector>

#include "base/thread_cell.h"
#include "dom/event_handlers.h"
#include "dom/listener_registry.h"
#include "dom/binding_records.h"
#include "dom/query_natives.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "interp/member_access.h"
#include "js/vm.h"

namespace js {

namespace {

thread_local base::ThreadCell<std::vector<ListenerRegistration>>& EVENT_LISTENERS = vm_thread_state().EVENT_LISTENERS;
thread_local base::ThreadCell<std::vector<AbortBinding>>& ABORT_BINDINGS = vm_thread_state().ABORT_BINDINGS;
thread_local uint64_t& LISTENER_REMOVALS = vm_thread_state().LISTENER_REMOVALS;

struct ListenerOptions {
  bool once = false;
  bool capture = false;
  bool passive = false;
  Value signal;
};

// One option member, read as script reads it (getters run).
Completion read_option(const Value& options, std::string_view name) {
  if (Vm* vm = current_vm()) return read_member(*vm, options, name);
  return Completion::normal(get_member(options, name));
}

// DOM Standard "flatten more": an options object gives capture, then once,
// passive and signal (read in that order); any other value is the capture
// flag.
Completion read_listener_options(const Value* args, size_t argc, bool with_once_and_signal, ListenerOptions& o) {
  if (argc < 3) return Completion::normal(Value());
  const Value& v = args[2];
  if (!v.is_object()) {
    o.capture = v.to_boolean();
    return Completion::normal(Value());
  }
  Completion c = read_option(v, "capture");
  if (c.thrown) return c;
  o.capture = c.value.to_boolean();
  if (!with_once_and_signal) return Completion::normal(Value());
  if (c = read_option(v, "once"); c.thrown) return c;
  o.once = c.value.to_boolean();
  if (c = read_option(v, "passive"); c.thrown) return c;
  o.passive = c.value.to_boolean();
  if (c = read_option(v, "signal"); c.thrown) return c;
  o.signal = c.value;
  return Completion::normal(Value());
}

// Removes every record of (document, node, type), or with a listener only
// those of that listener and capture flag; the others keep their order.
void remove_matching(const void* document, size_t node, std::string_view type, const Value* listener, bool capture) {
  std::vector<ListenerRegistration> removed;  // released after the list is whole again
  auto list = EVENT_LISTENERS.borrow_mut();
  std::erase_if(*list, [&](ListenerRegistration& r) {
    // Event handler records are the handler table's.
    if (r.handler || r.node != node || r.type != type || r.document != document) return false;
    if (listener && !(r.capture == capture && strict_equals(r.listener, *listener))) return false;
    removed.push_back(std::move(r));
    return true;
  });
  if (!removed.empty()) ++LISTENER_REMOVALS;
}

// A bare call (`addEventListener(...)` in a page script) has no receiver:
// it is the window's, as a sloppy-mode call's this is the global object.
Value receiver_or_window(const Value& self) {
  if (!self.is_undefined()) return self;
  Vm* vm = current_vm();
  if (!vm) return self;
  auto it = vm->globals.find("window");
  return it == vm->globals.end() ? self : it->second;
}

}  // namespace

Completion native_add_event_listener(const Value& given_self, const Value* args, size_t argc) {
  const Value self = receiver_or_window(given_self);
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  if (argc < 2) return throw_error("TypeError: addEventListener: 2 arguments required");
  std::string type = args[0].to_string();
  ListenerOptions o;
  if (Completion c = read_listener_options(args, argc, true, o); c.thrown) return c;
  // WebIDL: a signal member is an AbortSignal.
  if (!o.signal.is_undefined() && !o.signal.is_object())
    return throw_error("TypeError: addEventListener: the signal option is not an AbortSignal");
  // A null listener registers nothing (DOM Standard "add an event listener").
  if (args[1].is_nullish()) return Completion::normal(Value());
  const size_t node = listener_node_of(self);
  const void* document = self.dom_document().get();
  if (o.signal.is_object()) {
    if (get_member(o.signal, "aborted").to_boolean()) return Completion::normal(Value());
    ABORT_BINDINGS.borrow_mut()->push_back({type, o.signal.cell(), node, args[1], o.capture, document});
  }
  auto list = EVENT_LISTENERS.borrow_mut();
  for (const ListenerRegistration& known : *list)
    if (!known.handler && known.node == node && known.document == document && known.type == type &&
        known.capture == o.capture && strict_equals(known.listener, args[1]))
      return Completion::normal(Value());
  ListenerRegistration record{node, std::move(type), args[1], o.once, o.capture};
  record.passive = o.passive;
  record.document = document;
  list->push_back(std::move(record));
  return Completion::normal(Value());
}

Completion native_remove_event_listener(const Value& given_self, const Value* args, size_t argc) {
  const Value self = receiver_or_window(given_self);
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const std::string type = argc ? args[0].to_string() : std::string();
  const size_t node = listener_node_of(self);
  const void* document = self.dom_document().get();
  if (argc <= 1) {
    remove_matching(document, node, type, nullptr, false);
    return Completion::normal(Value());
  }
  ListenerOptions o;
  if (Completion c = read_listener_options(args, argc, false, o); c.thrown) return c;
  remove_matching(document, node, type, &args[1], o.capture);
  return Completion::normal(Value());
}

std::vector<ListenerRegistration> listener_snapshot() { return *EVENT_LISTENERS.borrow(); }

std::vector<ListenerRegistration> listeners_of(size_t node, std::string_view type) {
  std::vector<ListenerRegistration> out;
  auto list = EVENT_LISTENERS.borrow();
  for (const ListenerRegistration& r : *list)
    if (r.node == node && r.type == type) out.push_back(r);
  return out;
}

std::vector<ListenerRegistration> listeners_of(const void* document, size_t node, std::string_view type) {
  std::vector<ListenerRegistration> out;
  auto list = EVENT_LISTENERS.borrow();
  for (const ListenerRegistration& r : *list)
    if (r.node == node && r.type == type && r.document == document)
      out.push_back(r);
  return out;
}

bool take_once_listener(const void* document, size_t node, std::string_view type, const Value& listener,
                        bool capture) {
  Value gone;
  auto list = EVENT_LISTENERS.borrow_mut();
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->once && it->node == node && it->document == document && it->type == type && it->capture == capture &&
        strict_equals(it->listener, listener)) {
      gone = std::move(it->listener);
      list->erase(it);
      ++LISTENER_REMOVALS;
      return true;
    }
  }
  return false;
}

uint64_t listener_removal_count() { return LISTENER_REMOVALS; }

bool listener_registered(const ListenerRegistration& r) {
  if (r.handler) return true;
  auto list = EVENT_LISTENERS.borrow();
  for (const ListenerRegistration& known : *list)
    if (!known.handler && known.node == r.node && known.document == r.document && known.capture == r.capture &&
        known.type == r.type && strict_equals(known.listener, r.listener))
      return true;
  return false;
}

void remove_listeners_bound_to(const Value& signal) {
  if (!signal.is_heap()) return;
  std::vector<AbortBinding> taken;
  {
    auto bindings = ABORT_BINDINGS.borrow_mut();
    std::erase_if(*bindings, [&](AbortBinding& b) {
      if (b.signal != signal.cell()) return false;
      taken.push_back(std::move(b));
      return true;
    });
  }
  for (const AbortBinding& b : taken) remove_matching(b.document, b.node, b.type, &b.listener, b.capture);
}

void insert_handler_record(const void* document, size_t node, std::string_view type, bool first) {
  auto list = EVENT_LISTENERS.borrow_mut();
  ListenerRegistration record{node, std::string(type), Value(), false, false, true};
  record.document = document;
  auto at = list->end();
  if (first)
    at = std::find_if(list->begin(), list->end(), [&](const ListenerRegistration& r) {
      return r.node == node && r.document == document && r.type == type;
    });
  list->insert(at, std::move(record));
}

void remove_handler_record(const void* document, size_t node, std::string_view type) {
  auto list = EVENT_LISTENERS.borrow_mut();
  std::erase_if(*list, [&](const ListenerRegistration& r) {
    return r.handler && r.node == node && r.document == document && r.type == type;
  });
}

void clear_listeners() {
  clear_event_handlers();
  std::vector<ListenerRegistration> old;  // released once the borrows have ended
  std::vector<AbortBinding> old_bindings;
  {
    auto list = EVENT_LISTENERS.borrow_mut();
    old.swap(*list);
  }
  auto bindings = ABORT_BINDINGS.borrow_mut();
  old_bindings.swap(*bindings);
}

}  // namespace js
