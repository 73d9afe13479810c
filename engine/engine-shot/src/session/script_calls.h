#pragma once
// Everything a live session asks of the page's script engine when input
// arrives, in one place. Where the engine has no entry for a step yet, the
// step does its document side here (form values, check marks, the stored
// viewport) and fires no events; the session's own side (hit tests, focus,
// links, refresh) lives in the session.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dom/shared_document.h"
#include "shot/session_image.h"

namespace js {
struct Vm;
}

namespace shot::script_calls {

// The script engine's map of decoded images that canvas drawing reads.
void clear_image_bitmaps();
void register_image_bitmap(dom::NodeId node, const SessionImage& image, bool readable);

// A click on a node: a checkbox toggles "checked", a radio button gets it.
void deliver_click(js::Vm& vm, const dom::SharedDocument& doc, dom::NodeId node);
// A key at the focused text field (a textarea, or an input that takes
// text): "Backspace" drops the last character of its "value", a
// one-character key appends itself.
void deliver_key(js::Vm& vm, const dom::SharedDocument& doc, std::string_view key);
// Sets the node's "value" attribute, counted as a document change.
void set_control_value(js::Vm& vm, const dom::SharedDocument& doc, dom::NodeId node, std::string_view text);
// The window's new viewport (negative sides count as 0).
void dispatch_resize(js::Vm& vm, float width, float height);
// The window's new scroll offset.
void dispatch_scroll(js::Vm& vm, float y);
// One turn of the page's event loop: host events and queued jobs.
void pump_event_loop(js::Vm& vm);
// The source run in the page's realm: its completion value as text, or the
// parser's message, or "Uncaught " and the thrown value's text.
base::Result<std::string> evaluate_to_string(js::Vm& vm, std::string_view source);

}  // namespace shot::script_calls
