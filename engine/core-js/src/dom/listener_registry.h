#pragma once
// Event listeners registered by script on nodes and windows (a window's are
// kept under `kWindowNode` of its document), and the records that tie a
// registration to an abort signal.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

struct ListenerRegistration {
  size_t node;
  std::string type;
  Value listener;
  bool once = false;
  bool capture = false;
  // An event handler's record (its listener is unset; event_handlers.h
  // holds the handler).
  bool handler = false;
  // DOM §2.7 passive: the listener cannot cancel the event.
  bool passive = false;
  // The node's document (node ids repeat across documents), identity only.
  const void* document = nullptr;
};

// A copy of the registrations, in registration order.
std::vector<ListenerRegistration> listener_snapshot();
// The listeners of a node and type in registration order; `capture` picks
// the records of one flag, `any_phase` takes both.
std::vector<ListenerRegistration> listeners_of(size_t node, std::string_view type);
// The same for a node of `document`: records of other documents are left out.
std::vector<ListenerRegistration> listeners_of(const void* document, size_t node, std::string_view type);
// Removes the first once-record of (document, node, type, listener,
// capture); whether one was there.
bool take_once_listener(const void* document, size_t node, std::string_view type, const Value& listener,
                        bool capture);
void clear_listeners();
// Counts the removals of registrations, so a dispatch that copied a node's
// listeners can tell whether one of them may have gone since.
uint64_t listener_removal_count();
// Whether the registration (a copy) is still in the list (DOM §2.9 "inner
// invoke": a listener removed during the dispatch is not called).
bool listener_registered(const ListenerRegistration& r);

// Takes every signal binding of `signal` and removes the registrations they
// made (DOM Standard "signal abort": the listeners added with that signal).
void remove_listeners_bound_to(const Value& signal);

Completion native_remove_event_listener(const Value& self, const Value* args, size_t argc);

}  // namespace js
