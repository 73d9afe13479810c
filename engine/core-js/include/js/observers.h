#pragma once
// IntersectionObserver and ResizeObserver: their globals, the entries the
// event loop delivers and the re-check after each layout snapshot.
#include <cstddef>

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

Value make_intersection_observer_global(const GlobalBindings& built);
Value make_resize_observer_global(const GlobalBindings& built);

}  // namespace js
