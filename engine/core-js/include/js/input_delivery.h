#pragma once
// User input on a live page handed to its scripts: a key at the focused
// control, a click on a node, a control's value set as a whole, a viewport
// resize and a vertical scroll. Each entry makes the document change the
// input's default action makes (a typed value, a check mark, the focus, the
// stored viewport and scroll offset) and fires the DOM events a browser
// fires for it as trusted events. Listener errors are console lines; none
// of the entries fails. Call them on the page's script thread with no
// borrow of the document held.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/shared_document.h"

namespace js {

struct Vm;

// A key press at the focused element ("Backspace", "Enter", "Tab", ... or
// the one character it types): keydown, then for a text control whose
// keydown was not cancelled the edit of its value with input, then keyup;
// Enter also fires change. Nothing happens when no element has the focus.
void deliver_key(Vm& vm, const dom::SharedDocument& doc, std::string_view key);
// The characters of a typed text, one key each (whole UTF-8 sequences).
std::vector<std::string> typed_keys(std::string_view text);
// A primary-button click on a node: the nearest focusable inclusive
// ancestor takes the focus (none: the focus is cleared), then mousedown,
// mouseup and click, whose activation behaviour toggles a checkbox, checks
// a radio button (unchecking its group), forwards a label's click to its
// control and records a link's navigation request. A disabled form
// control gets none of the mouse events. False when the click was not
// delivered or a listener cancelled it (its default action did not run).
// The mouse events carry the point clicked, in viewport coordinates; none
// given, the middle of the node's box.
struct ClickPoint {
  float client_x = 0, client_y = 0;
};
bool deliver_click(Vm& vm, const dom::SharedDocument& doc, size_t node, std::optional<ClickPoint> at = std::nullopt);
// A control's value replaced at once (its "value" attribute), then input
// and change; nothing for a node that is not an element.
void set_control_value(Vm& vm, const dom::SharedDocument& doc, size_t node, std::string_view text);
// The viewport's new size (negative and NaN sides count as 0), then
// "resize" at the window.
void dispatch_resize(Vm& vm, const dom::SharedDocument& doc, float width, float height);
// The page's new vertical scroll offset (negative and NaN: 0), then
// "scroll" at the document.
void dispatch_scroll(Vm& vm, const dom::SharedDocument& doc, float y);

// The page's scroll offset as window.scrollX/scrollY read it; (0, 0) when a
// page run starts.
struct ScrollOffset {
  float x = 0, y = 0;
};
ScrollOffset scroll_offset();
// The window's scroll offset as a script scroll left it (already clamped).
void set_scroll_offset(ScrollOffset offset);
// Both offsets back to 0, and every element's scroll offset forgotten.
void reset_scroll_offset();

// The navigations a link's activation asked for (the href resolved against
// the document URL), oldest first; taking them empties the list. They are
// recorded, never followed.
std::vector<std::string> take_navigation_requests();
// Records a navigation the page asks for (a followed link, a submitted GET
// form, an assignment to location) for the embedder to take.
void record_navigation_url(std::string url);

}  // namespace js
