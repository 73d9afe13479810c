// The screen and visual viewport objects of a window.
#include "dom/viewport_objects.h"

#include <algorithm>
#include <iterator>

#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/input_delivery.h"

namespace js {

namespace {

// Must stay in step with read_viewport_member, which answers 0 for a listed name that has no
// branch of its own there.
constexpr std::string_view kViewportMembers[] = {"screen",      "visualViewport", "devicePixelRatio", "outerWidth",
                                                 "outerHeight", "screenX",        "screenY",          "screenLeft",
                                                 "screenTop"};

// Built again for each read, so its numbers are those of the viewport at that moment, and an
// object script kept from earlier does not follow a later resize.
Value make_screen() {
  const ViewportSize size = viewport_size();
  // A square viewport counts as landscape: 800 by 800 gives landscape-primary, 390 by 844 gives
  // portrait-primary.
  Value orientation = Value::object_from_pairs({{"type", Value::from_str(size.width >= size.height ? "landscape-primary" : "portrait-primary")},
                                                {"angle", Value::number(0)},
                                                {"onchange", Value::null()}});
  return Value::object_from_pairs({{"width", Value::number(size.width)},
                                   {"height", Value::number(size.height)},
                                   {"availWidth", Value::number(size.width)},
                                   {"availHeight", Value::number(size.height)},
                                   {"availLeft", Value::number(0)},
                                   {"availTop", Value::number(0)},
                                   {"colorDepth", Value::number(24)},
                                   {"pixelDepth", Value::number(24)},
                                   {"isExtended", Value::boolean(false)},
                                   {"orientation", std::move(orientation)},
                                   {"@@toStringTag", Value::from_str("Screen")}});
}

// Visual Viewport §2: the viewport unzoomed, at the page's scroll offset.
Value make_visual_viewport() {
  // Size and scroll offset are read when the object is made. As there is no zoom, the offsets
  // within the layout viewport are 0 and pageLeft and pageTop equal the scroll offset.
  const ViewportSize size = viewport_size();
  const ScrollOffset scroll = scroll_offset();
  return Value::object_from_pairs({{"offsetLeft", Value::number(0)},
                                   {"offsetTop", Value::number(0)},
                                   {"pageLeft", Value::number(scroll.x)},
                                   {"pageTop", Value::number(scroll.y)},
                                   {"width", Value::number(size.width)},
                                   {"height", Value::number(size.height)},
                                   {"scale", Value::number(1)},
                                   {"onresize", Value::null()},
                                   {"onscroll", Value::null()},
                                   {"onscrollend", Value::null()},
                                   {"addEventListener", shared_named_native(noop_native, "addEventListener", 2)},
                                   {"removeEventListener", shared_named_native(noop_native, "removeEventListener", 2)},
                                   {"@@toStringTag", Value::from_str("VisualViewport")}});
}

}  // namespace

// Compares whole names exactly, including case.
bool is_viewport_member_name(std::string_view name) {
  return std::find(std::begin(kViewportMembers), std::end(kViewportMembers), name) != std::end(kViewportMembers);
}

Value read_viewport_member(std::string_view name) {
  // Must come first, since the last line returns 0 for whatever reaches it. The undefined given
  // here also tells get_window_property to go on to its later sources, such as the scroll offsets
  // and the realm's bindings.
  if (!is_viewport_member_name(name)) return Value();
  if (name == "screen") return make_screen();
  if (name == "visualViewport") return make_visual_viewport();
  if (name == "devicePixelRatio") return Value::number(1);
  // The outer size is the viewport size itself, with nothing added for a browser frame, so it
  // equals innerWidth and innerHeight.
  if (name == "outerWidth") return Value::number(viewport_size().width);
  if (name == "outerHeight") return Value::number(viewport_size().height);
  return Value::number(0);  // screenX, screenY, screenLeft, screenTop
}

}  // namespace js
