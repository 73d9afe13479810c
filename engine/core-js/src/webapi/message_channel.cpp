// MessageChannel and its two ports (HTML §9.4), both on this script thread:
// a port names its partner by number, a per-thread registry finds the port
// object of a number, and a per-thread queue holds the posted clones until
// the event loop's host-event pass hands them over, one message a pass, in
// the order they were posted across all channels.
#include <deque>
#include <utility>
#include <vector>

#include "base/thread_cell.h"
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/web_data.h"

namespace js {

namespace {

// Borrow this state only for short stretches that run no script and destroy no Value: either could
// lead back into these functions while the borrow is held. The registry holds the port objects
// themselves, so a port stays alive until it is closed or the registry is cleared.
struct PortState {
  uint32_t next_id = 1;  // never reset: ids stay unique across page runs
  std::vector<std::pair<uint32_t, Value>> registry;
  // Each entry holds its target port as a value, not as an id, so a message already queued
  // outlives the port's registry entry.
  std::deque<QueuedPortMessage> queue;
};

base::ThreadCell<PortState>& port_state() {
  thread_local base::ThreadCell<PortState> state;
  return state;
}

// The event loop's view of the queue.
struct PortQueueHost final : MessagePortHost {
  std::optional<PortMessage> poll() override {
    std::optional<QueuedPortMessage> m = message_port_deliver();
    if (!m) return std::nullopt;
    return PortMessage{std::move(m->port), std::move(m->data), std::move(m->source), std::move(m->origin)};
  }
};
thread_local PortQueueHost t_port_host;

// Runs on each push, so the queue is attached again if the hosts were replaced meanwhile. It
// copies the current hosts and changes one field, which leaves the other hosts in place.
void attach_port_host() {
  if (event_hosts().message_port == &t_port_host) return;
  EventHosts hosts = event_hosts();
  hosts.message_port = &t_port_host;
  set_event_hosts(hosts);
}

// A port id held in a number: clamped to 0 .. 2^32 - 1 and truncated.
std::optional<uint32_t> port_id_of(const Value& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.as_number();
  // Written as a negation so that NaN lands here along with zero and negatives. The range has to
  // be settled before the cast, since converting an out-of-range double is undefined: -3 gives 0,
  // 7.9 gives 7.
  if (!(d > 0)) return 0;
  if (d >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(d);
}

// Returns a copy, so the borrow has ended before the caller uses the port; undefined means that no
// port has this id.
Value registered_port(uint32_t id) {
  auto state = port_state().borrow();
  for (const auto& [port_id, port] : state->registry)
    if (port_id == id) return port;
  return Value();
}

// Listeners live on the port object under a key made from the event type, "__listeners_message"
// for "message". Adding and removing must both build the key here to meet the same list.
std::string listener_key(const Value* args, size_t argc) {
  return "__listeners_" + arg_at(args, argc, 0).to_string();
}

// A port's messages wait until start() is called or "onmessage" is set
// (HTML §9.4.4, the port message queue is enabled); they keep their order.
Completion message_port_start(const Value& self, const Value*, size_t) {
  if (self.is_object()) set_property(self, "__port_started", Value::boolean(true));
  return Completion::normal(Value());
}

bool port_started(const Value& port) {
  // A window's messages have no port queue to enable.
  if (port.is_heap_kind(HeapKind::Dom)) return true;
  // The handler is read afresh at each delivery attempt and does not set the flag. If "onmessage"
  // goes back to null before start() was called, waiting messages keep waiting. Adding a listener
  // does not start the port either.
  return get_member(port, "__port_started").to_boolean() || is_callable(get_member(port, "onmessage"));
}

}  // namespace

// The partner is named by id only, so it need not exist yet: the first port of a channel is made
// before the second. A new port counts as not started, as its flag is false and its null handler
// is not callable.
Value make_message_port(uint32_t id, uint32_t partner) {
  Value port = Value::object_from_plain_pairs({{"__port_id", Value::number(id)},
                                               {"__port_partner", Value::number(partner)},
                                               {"__port_closed", Value::boolean(false)},
                                               {"__port_started", Value::boolean(false)},
                                               {"postMessage", shared_native(message_port_post)},
                                               {"start", shared_native(message_port_start)},
                                               {"close", shared_native(message_port_close)},
                                               {"addEventListener", shared_native(message_port_add_listener)},
                                               {"removeEventListener", shared_native(message_port_remove_listener)},
                                               {"onmessage", Value::null()},
                                               {"__class__", Value::from_str("MessagePort")}});
  port_registry_add(id, port);
  return port;
}

Completion message_channel_construct(const Value&, const Value*, size_t) {
  uint32_t first;
  {
    // The block ends the borrow before the ports are made, because make_message_port borrows the
    // state again to register them. Ids are taken in pairs: 1 and 2 for the first channel, 3 and 4
    // for the next.
    auto state = port_state().borrow_mut();
    first = state->next_id;
    state->next_id = first + 2;  // wraps
  }
  Value port1 = make_message_port(first, first + 1);
  Value port2 = make_message_port(first + 1, first);
  return Completion::normal(Value::object_from_plain_pairs({{"port1", std::move(port1)}, {"port2", std::move(port2)}}));
}

Value message_channel_constructor() {
  return Value::object_from_plain_pairs({{"__construct__", Value::new_native(message_channel_construct)},
                                         {"__brand__", Value::from_str("MessageChannel")}});
}

void install_message_channel(GlobalBindings& globals) { globals["MessageChannel"] = message_channel_constructor(); }

// Posting from a closed port, or to a partner no longer in the registry, quietly does nothing.
// Only a failed clone is reported to the caller, and then nothing is queued.
Completion message_port_post(const Value& self, const Value* args, size_t argc) {
  if (get_member(self, "__port_closed").to_boolean()) return Completion::normal(Value());
  std::optional<uint32_t> partner_id = port_id_of(get_member(self, "__port_partner"));
  if (!partner_id) return Completion::normal(Value());
  Value partner = registered_port(*partner_id);
  if (partner.is_undefined()) return Completion::normal(Value());
  // Cloned at the time of posting, so later changes to the sender's object do not reach the
  // receiver. Just the first argument is passed on; further ones are not read.
  Completion clone = structured_clone_global(Value(), args, argc ? 1 : 0);
  if (clone.thrown) return clone;
  port_queue_push(std::move(partner), std::move(clone.value));
  return Completion::normal(Value());
}

// Ends both directions: the flag stops this port's own posts, and leaving the registry makes the
// partner's posts find no target. The partner is not marked closed, and messages already queued
// stay queued. A second close finds no entry and changes nothing.
Completion message_port_close(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  set_property(self, "__port_closed", Value::boolean(true));
  std::optional<uint32_t> id = port_id_of(get_member(self, "__port_id"));
  if (!id) return Completion::normal(Value());
  std::vector<Value> released;  // let go of once the registry is whole again
  {
    auto state = port_state().borrow_mut();
    auto& registry = state->registry;
    for (auto it = registry.begin(); it != registry.end();) {
      if (it->first == *id) {
        released.push_back(std::move(it->second));
        it = registry.erase(it);
      } else {
        ++it;
      }
    }
  }
  return Completion::normal(Value());
}

// The list is made on the first listener of a type; later ones are appended, so it keeps the order
// of adding.
Completion message_port_add_listener(const Value& self, const Value* args, size_t argc) {
  const std::string key = listener_key(args, argc);
  Value list = get_member(self, key);
  const Value& listener = arg_at(args, argc, 1);
  if (list.is_array()) list.array_data()->items.push_back(listener);
  else if (self.is_object()) set_property(self, key, Value::new_array({listener}));
  return Completion::normal(Value());
}

Completion message_port_remove_listener(const Value& self, const Value* args, size_t argc) {
  Value list = get_member(self, listener_key(args, argc));
  const Value& listener = arg_at(args, argc, 1);
  if (!list.is_array() || !listener.is_heap()) return Completion::normal(Value());
  std::vector<Value>& items = list.array_data()->items;
  std::vector<Value> kept, removed;
  // Sorts the items into two lists and then replaces the array's contents in one step. The removed
  // values are destroyed only when the function returns, after the port's list is complete again.
  for (Value& item : items) (strict_equals(item, listener) ? removed : kept).push_back(std::move(item));
  items = std::move(kept);
  return Completion::normal(Value());
}

void port_registry_add(uint32_t id, Value port) { port_state().borrow_mut()->registry.emplace_back(id, std::move(port)); }

void port_registry_clear() {
  std::vector<std::pair<uint32_t, Value>> released;
  // The swap leaves an empty registry at once, and the old ports are destroyed at the end of the
  // function, when the borrow is long over. Neither the id counter nor the message queue is
  // touched.
  std::swap(released, port_state().borrow_mut()->registry);
  broadcast_channels_clear();
}

// The target may be something other than a port, such as a window, for which port_started answers
// true without reading a flag.
void port_queue_push(Value target, Value message, Value source, std::string origin) {
  port_state().borrow_mut()->queue.push_back({std::move(target), std::move(message), std::move(source), std::move(origin)});
  attach_port_host();
}

void port_queue_clear() {
  std::deque<QueuedPortMessage> released;
  std::swap(released, port_state().borrow_mut()->queue);
}

// Takes the oldest message whose target is started and leaves earlier ones in place. With A not
// started and B started, a queue of A1, B1, A2 delivers B1 and keeps A1, A2.
std::optional<QueuedPortMessage> message_port_deliver() {
  std::vector<Value> ports;  // read without the borrow: a read may run a getter
  {
    auto state = port_state().borrow();
    for (const QueuedPortMessage& m : state->queue) ports.push_back(m.port);
  }
  for (size_t i = 0; i < ports.size(); ++i) {
    if (!port_started(ports[i])) continue;
    auto state = port_state().borrow_mut();
    // Script run by port_started may have changed the queue since the copy was made. New posts
    // only append, so they do not move index i, but a shorter queue may no longer reach it; this
    // pass then delivers nothing.
    if (i >= state->queue.size()) return std::nullopt;
    auto at = state->queue.begin() + static_cast<std::ptrdiff_t>(i);
    QueuedPortMessage m = std::move(*at);
    state->queue.erase(at);
    return m;
  }
  return std::nullopt;
}

}  // namespace js
