// The script engine's side of session input: the engine's input entries,
// which change the document and fire the events at the page's scripts.
#include "session/script_calls.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "js/canvas2d.h"
#include "js/dom_bindings.h"
#include "js/env.h"
#include "js/input_delivery.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace shot::script_calls {

void clear_image_bitmaps() { js::clear_image_bitmaps(); }

void register_image_bitmap(dom::NodeId node, const SessionImage& image, bool readable) {
  // Only images the page may read (same origin, or allowed by
  // Access-Control-Allow-Origin) reach the canvases and WebGL: another
  // origin's pixels would come back through getImageData or readPixels.
  if (!readable || !image.pixels) return;
  js::register_image_bitmap(node, image.width, image.height, *image.pixels);
}

bool deliver_click(js::Vm& vm, const dom::SharedDocument& doc, dom::NodeId node, std::optional<js::ClickPoint> at) {
  return js::deliver_click(vm, doc, node, at);
}

void deliver_key(js::Vm& vm, const dom::SharedDocument& doc, std::string_view key) { js::deliver_key(vm, doc, key); }

void set_control_value(js::Vm& vm, const dom::SharedDocument& doc, dom::NodeId node, std::string_view text) {
  js::set_control_value(vm, doc, node, text);
}

void dispatch_resize(js::Vm& vm, const dom::SharedDocument& doc, float width, float height) {
  js::dispatch_resize(vm, doc, width, height);
}

void dispatch_scroll(js::Vm& vm, const dom::SharedDocument& doc, float y) { js::dispatch_scroll(vm, doc, y); }

void pump_event_loop(js::Vm& vm, const dom::SharedDocument& doc) { js::pump_event_loop(vm, doc); }

base::Result<std::string> evaluate_to_string(js::Vm& vm, std::string_view source) {
  return js::evaluate_to_string(vm, source);
}

}  // namespace shot::script_calls
