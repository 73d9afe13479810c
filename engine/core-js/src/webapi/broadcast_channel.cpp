// BroadcastChannel (HTML §9.6): every open channel of this script thread
// sits in a per-thread list under its name, whichever realm made it; a
// posted message is cloned once for each other open channel of the same
// name and goes through the message-port queue, so the event loop hands it
// over as a "message" event in posting order.
#include <string>
#include <utility>
#include <vector>

#include "base/thread_cell.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/web_data.h"

namespace js {

namespace {

struct OpenChannel {
  std::string name;
  Value channel;
};

base::ThreadCell<std::vector<OpenChannel>>& open_channels() {
  thread_local base::ThreadCell<std::vector<OpenChannel>> channels;
  return channels;
}

bool is_closed(const Value& channel) { return get_member(channel, "__bc_closed").to_boolean(); }

Completion broadcast_post(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object() || !has_own(self, "__bc_closed")) return throw_error("TypeError: BroadcastChannel.postMessage: not a BroadcastChannel");
  if (is_closed(self))
    return Completion::thrown_value(new_dom_exception("InvalidStateError", "BroadcastChannel.postMessage: the channel is closed"));
  const std::string name = get_member(self, "name").to_string();
  std::vector<Value> receivers;
  {
    auto channels = open_channels().borrow();
    for (const OpenChannel& open : *channels)
      if (open.name == name && !(open.channel.is_heap() && open.channel.cell() == self.cell()))
        receivers.push_back(open.channel);
  }
  // Step 6: one serialisation, refused as a whole before anything is queued.
  Completion first = structured_clone_global(Value(), args, argc ? 1 : 0);
  if (first.thrown) return first;
  for (size_t i = 0; i < receivers.size(); ++i) {
    Value data = first.value;
    if (i > 0) {
      Completion again = structured_clone_global(Value(), args, argc ? 1 : 0);
      if (again.thrown) return again;
      data = std::move(again.value);
    }
    port_queue_push(receivers[i], std::move(data));
  }
  return Completion::normal(Value());
}

// close(): the channel leaves the list; messages already queued for it are
// still delivered only while it is open, so they are dropped at delivery.
Completion broadcast_close(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  set_property(self, "__bc_closed", Value::boolean(true));
  set_property(self, "__port_started", Value::boolean(false));
  std::vector<OpenChannel> released;
  {
    auto channels = open_channels().borrow_mut();
    for (auto it = channels->begin(); it != channels->end();) {
      if (it->channel.is_heap() && self.is_heap() && it->channel.cell() == self.cell()) {
        released.push_back(std::move(*it));
        it = channels->erase(it);
      } else {
        ++it;
      }
    }
  }
  return Completion::normal(Value());
}

}  // namespace

Completion broadcast_channel_construct(const Value&, const Value* args, size_t argc) {
  if (argc == 0) return throw_error("TypeError: BroadcastChannel: 1 argument required, but only 0 present");
  std::string name = args[0].to_string();
  Value channel = Value::object_from_plain_pairs({
      {"name", Value::from_string(name)},
      {"onmessage", Value::null()},
      {"onmessageerror", Value::null()},
      {"postMessage", shared_native(broadcast_post)},
      {"close", shared_native(broadcast_close)},
      {"addEventListener", shared_native(message_port_add_listener)},
      {"removeEventListener", shared_native(message_port_remove_listener)},
      {"__bc_closed", Value::boolean(false)},
      // Delivered through the port queue, which holds a port's messages
      // until it is started: a channel is started from the first.
      {"__port_started", Value::boolean(true)},
      {"__class__", Value::from_str("BroadcastChannel")},
  });
  open_channels().borrow_mut()->push_back({std::move(name), channel});
  return Completion::normal(std::move(channel));
}

void broadcast_channels_clear() {
  std::vector<OpenChannel> released;
  std::swap(released, *open_channels().borrow_mut());
}

}  // namespace js
