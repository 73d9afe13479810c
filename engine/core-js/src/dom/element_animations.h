#pragma once
// element.animate() and getAnimations() (Web Animations §6.5): the
// animation a script starts is answered as one already at its end state
// of play (its promises settled), as the engine does not run animations
// over time.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// animate or getAnimations of an element; undefined for other names.
Value read_animation_method(const dom::Document& doc, size_t node, std::string_view name);

}  // namespace js
