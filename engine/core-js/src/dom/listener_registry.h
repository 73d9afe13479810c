#pragma once
// Event listeners registered by script.
#include <cstddef>
#include <string>
#include <vector>

#include "js/value.h"

namespace js {

struct ListenerRegistration {
  size_t node;
  std::string type;
  Value listener;
};

// A copy of the registrations, in registration order.
std::vector<ListenerRegistration> listener_snapshot();
void clear_listeners();

}  // namespace js
