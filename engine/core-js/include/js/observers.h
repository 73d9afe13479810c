#pragma once
// IntersectionObserver and ResizeObserver: their globals, the entries the
// event loop delivers and the re-check after each layout snapshot.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/shared_document.h"

#include "js/realm.h"
#include "js/value.h"

namespace js {

// A DOMRect-shaped object: x, y, left, top, width, height, right, bottom.
Value make_dom_rect(double x, double y, double width, double height);

// An observer watches at most this many targets; observe past it is ignored
// with one console warning.
inline constexpr size_t kMaxObservedTargets = 10'000;

// The entry of one target for the observer (intersection or resize, by the
// observer's kind), measured from the current layout.
Value make_observer_entry(const Value& observer, const Value& target);
// After a new layout snapshot: queues every observer with a target whose
// size (resize) or threshold band (intersection) changed since its last entry.
void note_observer_snapshot();

// Forgets every observer of this thread (a page ends).
void reset_observers();

// MutationObserver: the constructor, and the record queueing that the
// document's change notes call after each change (no observer: nothing
// is done). `old_value` is what the attribute or text held before (none:
// the attribute was absent).
Completion mutation_observer_construct(const Value& self, const Value* args, size_t argc);
void queue_attribute_mutation_records(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                      const std::optional<std::string>& old_value);
void queue_character_data_mutation_records(const dom::SharedDocument& doc, size_t node,
                                           const std::optional<std::string>& old_value);
void queue_child_list_mutation_records(const dom::SharedDocument& doc, size_t parent, const std::vector<Value>& added,
                                       const std::vector<Value>& removed);
// Forgets every MutationObserver registration of this thread.
void reset_mutation_observers();

Value make_intersection_observer_global(const GlobalBindings& built);
Value make_resize_observer_global(const GlobalBindings& built);

}  // namespace js
