// The script engine's side of session input. The engine has no event
// delivery for clicks, keys, form values, resizes or scrolls yet: these
// steps change the document as those events' default actions would, count
// the change so the next refresh sees it, and fire nothing.
#include "session/script_calls.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "js/dom_bindings.h"
#include "js/env.h"
#include "js/parser.h"
#include "js/vm.h"

namespace shot::script_calls {

namespace {

// The "value" after a key: Backspace drops the last code point, a key that
// is one code point appends it; none for any other key.
std::optional<std::string> value_after_key(std::string value, std::string_view key) {
  if (key == "Backspace") {
    if (value.empty()) return value;
    size_t cut = value.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value.resize(cut);
    return value;
  }
  if (key.empty() || !base::utf8_valid(key) || base::utf8_length(key) != 1) return std::nullopt;
  value += key;
  return value;
}

// Whether typing edits the element's value: a textarea, or an input in a
// text-entry state (an unknown type is the text state, HTML §4.10.5).
bool takes_typed_text(const dom::Document& doc, dom::NodeId node) {
  const std::string tag = base::to_ascii_lower(doc.tag(node));
  if (tag == "textarea") return true;
  if (tag != "input") return false;
  static constexpr std::string_view kNoTextTypes[] = {"hidden", "checkbox", "radio",  "file",  "submit",
                                                      "image",  "reset",    "button", "color", "range",
                                                      "date",   "month",    "week",   "time",  "datetime-local"};
  const std::string type = base::to_ascii_lower(base::trim_ascii_space(doc.get_attribute(node, "type").value_or("")));
  return std::find(std::begin(kNoTextTypes), std::end(kNoTextTypes), type) == std::end(kNoTextTypes);
}

float viewport_side(float v) { return v > 0 ? v : 0.0f; }

}  // namespace

void clear_image_bitmaps() {
  // The script engine keeps no decoded-image map for canvas drawing yet.
}

void register_image_bitmap(dom::NodeId node, const SessionImage& image, bool readable) {
  // Nothing to hand over yet: the session's own canvas-image list holds the
  // image with its readable flag until canvas drawing reads it.
  (void)node, (void)image, (void)readable;
}

void deliver_click(js::Vm&, const dom::SharedDocument& doc, dom::NodeId node) {
  {
    auto d = doc->borrow_mut();
    if (!d->contains(node) || !d->node(node).element() || base::to_ascii_lower(d->tag(node)) != "input") return;
    const std::string type = base::to_ascii_lower(d->get_attribute(node, "type").value_or(""));
    if (type == "checkbox") {
      if (d->has_attribute(node, "checked")) {
        d->remove_attribute(node, "checked");
      } else {
        d->set_attribute(node, "checked", "");
      }
    } else if (type == "radio") {
      d->set_attribute(node, "checked", "");
    } else {
      return;
    }
  }
  js::note_attribute_change(doc, node, "checked");
}

void deliver_key(js::Vm&, const dom::SharedDocument& doc, std::string_view key) {
  dom::NodeId target = 0;
  {
    auto d = doc->borrow_mut();
    const std::optional<dom::NodeId> focused = d->focused();
    if (!focused || !d->node(*focused).element() || !takes_typed_text(*d, *focused)) return;
    target = *focused;
    std::optional<std::string> value = value_after_key(std::string(d->get_attribute(target, "value").value_or("")), key);
    if (!value) return;
    d->set_attribute(target, "value", *value);
  }
  js::note_attribute_change(doc, target, "value");
}

void set_control_value(js::Vm&, const dom::SharedDocument& doc, dom::NodeId node, std::string_view text) {
  {
    auto d = doc->borrow_mut();
    if (!d->contains(node) || !d->node(node).element()) return;
    d->set_attribute(node, "value", text);
  }
  js::note_attribute_change(doc, node, "value");
}

void dispatch_resize(js::Vm&, float width, float height) {
  js::set_viewport_size(viewport_side(width), viewport_side(height));
}

void dispatch_scroll(js::Vm&, float y) {
  // The script engine keeps no scroll offset yet.
  (void)y;
}

void pump_event_loop(js::Vm& vm) { js::run_host_events_and_jobs(vm); }

base::Result<std::string> evaluate_to_string(js::Vm& vm, std::string_view source) {
  auto program = js::parse_program(source);
  if (!program) return base::fail(program.error());
  const uint64_t start = vm.compiler.size();
  if (auto compiled = vm.compiler.compile_program(*program, true, true); !compiled) return base::fail(compiled.error());
  vm.steps = 0;
  js::Completion c = js::enter_interpreter(vm, vm.compiler.code, start, {}, js::Env::new_root());
  const bool thrown = c.thrown;
  std::string text = c.value.to_string();
  js::run_host_events_and_jobs(vm);
  if (thrown) return base::fail("Uncaught " + text);
  return text;
}

}  // namespace shot::script_calls
