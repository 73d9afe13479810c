#pragma once
// The script thread's side of its worker or socket threads: id to the
// command sender and the event receiver. A command is none (stop, close) or
// what the thread is to do: a text for workers, a `SocketCommand` for sockets.
// Polls visit the entries round-robin from the one after the last
// that had an event, so one chatty thread cannot hold back the others.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/channel.h"
#include "net/waker.h"

namespace js {

using ThreadCommand = std::optional<std::string>;

template <class Event, class Command = ThreadCommand>
class ThreadRegistry {
 public:
  struct Entry {
    base::Sender<Command> commands;
    base::Receiver<Event> events;
    // Signalled after every command (a socket thread waits on it beside its
    // socket); none for workers.
    std::shared_ptr<net::Waker> waker;
  };

  // Replaces (and drops) an entry of the same id.
  void add(uint64_t id, Entry entry) { entries_.insert_or_assign(id, std::move(entry)); }

  // A failed send (the thread has ended) is dropped silently, as is a
  // command to an unknown id.
  void command(uint64_t id, Command c) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    (void)it->second.commands.send(std::move(c));
    if (it->second.waker) it->second.waker->signal();
  }

  void remove(uint64_t id) {
    std::optional<Entry> dropped;
    if (auto it = entries_.find(id); it != entries_.end()) {
      dropped.emplace(std::move(it->second));
      entries_.erase(it);
    }
  }

  void reset() {
    for (auto& [id, entry] : entries_) {
      (void)entry.commands.send(std::nullopt);
      if (entry.waker) entry.waker->signal();
    }
    std::map<uint64_t, Entry> dropped;
    dropped.swap(entries_);
  }

  std::optional<Event> poll() {
    if (entries_.empty()) return std::nullopt;
    auto start = entries_.upper_bound(last_);
    auto visit = [&](auto from, auto to) -> std::optional<Event> {
      for (auto it = from; it != to; ++it)
        if (std::optional<Event> e = it->second.events.try_recv()) {
          last_ = it->first;
          return e;
        }
      return std::nullopt;
    };
    if (auto e = visit(start, entries_.end())) return e;
    return visit(entries_.begin(), start);
  }

  size_t count() const { return entries_.size(); }
  // The entries with a waker: for sockets, those whose thread was made (a
  // refused one holds no thread).
  size_t count_with_waker() const {
    size_t n = 0;
    for (const auto& [id, entry] : entries_) n += entry.waker != nullptr;
    return n;
  }
  size_t pending_events(uint64_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.events.queued();
  }

 private:
  std::map<uint64_t, Entry> entries_;
  uint64_t last_ = 0;
};

// An entry whose thread was never made: its events are queued at once, its
// commands go nowhere.
template <class Event, class Command = ThreadCommand>
typename ThreadRegistry<Event, Command>::Entry threadless_entry(std::initializer_list<Event> events) {
  auto [commands, dropped_commands] = base::make_channel<Command>();
  auto [sender, receiver] = base::make_channel<Event>();
  for (const Event& e : events) (void)sender.send(e);
  return {std::move(commands), std::move(receiver), nullptr};
}

}  // namespace js
