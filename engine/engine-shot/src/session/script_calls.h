#pragma once
// Everything a live session asks of the page's script engine when input
// arrives, in one place; the session's own side (hit tests, links, refresh)
// lives in the session.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dom/shared_document.h"
#include "js/input_delivery.h"
#include "shot/session_image.h"

namespace js {
struct Vm;
}

namespace shot::script_calls {

// The script engine's map of decoded images that canvas drawing reads.
void clear_image_bitmaps();
void register_image_bitmap(dom::NodeId node, const SessionImage& image, bool readable);

// The input entries of the script engine (js/input_delivery.h): each edits
// the document as the input's default action does and fires its events at
// the page's scripts. A click answers false when a listener cancelled it.
bool deliver_click(js::Vm& vm, const dom::SharedDocument& doc, dom::NodeId node,
                   std::optional<js::ClickPoint> at = std::nullopt);
void deliver_key(js::Vm& vm, const dom::SharedDocument& doc, std::string_view key);
void set_control_value(js::Vm& vm, const dom::SharedDocument& doc, dom::NodeId node, std::string_view text);
void dispatch_resize(js::Vm& vm, const dom::SharedDocument& doc, float width, float height);
void dispatch_scroll(js::Vm& vm, const dom::SharedDocument& doc, float y);
// One turn of the page's event loop: inserted scripts, host events and
// queued jobs, due timers and custom element reactions.
void pump_event_loop(js::Vm& vm, const dom::SharedDocument& doc);
// The source run in the page's realm: its completion value as text, or the
// parser's message, or "Uncaught " and the thrown value's text.
base::Result<std::string> evaluate_to_string(js::Vm& vm, std::string_view source);

}  // namespace shot::script_calls
