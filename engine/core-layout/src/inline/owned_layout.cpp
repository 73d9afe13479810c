// The per-thread offer of an owned layout and the consuming collection.
#include "inline/owned_layout.h"

#include <utility>

namespace layout {

namespace {

// Two per-thread slots hand subtree ownership to the layout or collection that runs next; scope
// objects swap a value in and put the earlier one back, so they must end in reverse order of
// creation.
thread_local const LayoutBox* offered_owned_layout = nullptr;
thread_local bool consuming_atomic_boxes = false;

}  // namespace

// Without ownership this stores null, which hides any outer offer until the destructor restores
// it.
OwnedLayoutOffer::OwnedLayoutOffer(const LayoutBox& box, bool owned)
    : saved_(std::exchange(offered_owned_layout, owned ? &box : nullptr)) {}
OwnedLayoutOffer::~OwnedLayoutOffer() { offered_owned_layout = saved_; }

bool take_owned_layout(const LayoutBox& box) {
  // Matched by address: asking for another box leaves the offer standing.
  if (offered_owned_layout != &box) return false;
  // Cleared so that a second layout of the same box gets false.
  offered_owned_layout = nullptr;
  return true;
}

ConsumingCollectScope::ConsumingCollectScope(bool owned) : saved_(std::exchange(consuming_atomic_boxes, owned)) {}
ConsumingCollectScope::~ConsumingCollectScope() { consuming_atomic_boxes = saved_; }

// No scope restores this one; a caller that needs the earlier value must pass the result back.
bool exchange_consuming_atomic_boxes(bool next) { return std::exchange(consuming_atomic_boxes, next); }

}  // namespace layout
