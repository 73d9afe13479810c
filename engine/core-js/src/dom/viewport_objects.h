#pragma once
// The window's screen and viewport members (CSSOM View §4, §13; Visual
// Viewport): screen, visualViewport, devicePixelRatio, outerWidth,
// outerHeight and the window's place on the screen, answered from the
// viewport the embedder set; the screen is as large as the viewport.
#include <string_view>

#include "js/value.h"

namespace js {

// The member of that name; undefined for another name.
Value read_viewport_member(std::string_view name);
// Whether the name is one of them (the bare global names the window answers).
bool is_viewport_member_name(std::string_view name);

}  // namespace js
