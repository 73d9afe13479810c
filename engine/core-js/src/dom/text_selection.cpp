// HTML §4.10.18.7 text control selection APIs over a per-thread record per
// control; a control never selected nor written by script has its cursor at
// the start, one whose value script set has it at the end (HTML §4.10.5.4
// value setter).
#include "dom/binding_records.h"
#include "dom/text_selection.h"

#include "dom/control_values.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <unordered_map>

#include "base/ascii.h"
#include "base/utf8.h"
#include "dom/constraint_validity.h"
#include "dom/query_natives.h"
#include "dom/shared_document.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// The record of each control's selection on this thread, keyed by node id. What is stored may lie
// past the end of the present value, so reads go through selection_of, which clamps.
thread_local std::unordered_map<size_t, TextSelection>& t_selections = vm_thread_state().TEXT_SELECTIONS;

// False for an id outside the document and for a node that is not an element, so callers may pass
// unchecked ids.
bool is_html_tag(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// HTML §4.10.5.1: the input types whose value is text the user selects in.
bool selection_applies(const dom::Document& doc, size_t node) {
  // Tested before the type attribute is read, so a type on a textarea has no effect.
  if (is_html_tag(doc, node, "textarea")) return true;
  if (!is_html_tag(doc, node, "input")) return false;
  // A missing type counts as text, and lowering the case makes "EMAIL" match "email" in the list.
  const std::string type = base::to_ascii_lower(doc.get_attribute(node, "type").value_or("text"));
  // The list names the types without a selection. An unknown type such as "foo" is not on it and
  // so behaves as text, as HTML treats it.
  static constexpr std::string_view kOther[] = {"hidden", "email", "datetime-local", "date", "month", "week",
                                                "time", "number", "range", "color", "checkbox", "radio",
                                                "file", "submit", "image", "reset", "button"};
  return std::find(std::begin(kOther), std::end(kOther), type) == std::end(kOther);
}

// Counted in UTF-16 units, not bytes: "a😀" is 5 bytes in UTF-8 but has length 3 here.
size_t value_length(const dom::Document& doc, size_t node) {
  return base::utf8_to_utf16(current_control_value(doc, node)).size();
}

TextSelection selection_of(const dom::Document& doc, size_t node) {
  const size_t length = value_length(doc, node);
  auto it = t_selections.find(node);
  if (it == t_selections.end()) return {0, 0, "none"};
  TextSelection s = it->second;
  // The end is clamped first because the start is then held to the end. A stored 2..8 over a value
  // of length 4 reads as 2..4; the stored record itself stays as it was.
  s.end = std::min(s.end, length);
  s.start = std::min(s.start, s.end);
  return s;
}

size_t offset_arg(const Value& v) {
  const double d = v.to_number();
  // NaN, infinities and negative numbers become 0 before the cast, which is undefined for values
  // that size_t cannot hold. Fractions are cut, so 2.9 gives 2.
  if (!std::isfinite(d) || d <= 0) return 0;
  return d >= 4294967295.0 ? size_t{4294967295u} : static_cast<size_t>(d);
}

// Thrown by the two range setters. Reading the offsets gives null instead, and select() returns
// quietly.
Completion not_applicable() {
  return Completion::thrown_value(
      new_dom_exception("InvalidStateError", "the control's type does not support text selection"));
}

// setSelectionRange(start, end, direction): both ends held within the
// value, a start past the end moved to the end.
Completion set_selection_range_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  // An absent or undefined direction is "none", and the next line turns unknown strings into
  // "none" as well, so a bad direction does not throw.
  std::string direction = argc >= 3 && !args[2].is_undefined() ? args[2].to_string() : "none";
  if (direction != "forward" && direction != "backward") direction = "none";
  const size_t start = offset_arg(arg_at(args, argc, 0)), end = offset_arg(arg_at(args, argc, 1));
  auto d = self.dom_document()->borrow();
  if (!selection_applies(*d, self.dom_node())) return not_applicable();
  const size_t length = value_length(*d, self.dom_node());
  TextSelection s;
  // With "hello", setSelectionRange(4, 2) first sets the end to 2 and then pulls the start down to
  // 2, a caret.
  s.end = std::min(end, length);
  s.start = std::min(start, s.end);
  s.direction = std::move(direction);
  t_selections[self.dom_node()] = std::move(s);
  return Completion::normal(Value());
}

Completion select_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  auto d = self.dom_document()->borrow();
  // For a type without selection, select() does nothing and stores no record, where the setters
  // throw.
  if (!selection_applies(*d, self.dom_node())) return Completion::normal(Value());
  t_selections[self.dom_node()] = {0, value_length(*d, self.dom_node()), "none"};
  return Completion::normal(Value());
}

// The control's value as UTF-16 units.
std::u16string value_units(const dom::Document& doc, size_t node) {
  return base::utf8_to_utf16(current_control_value(doc, node));
}

// HTML §4.10.18.7 setRangeText(replacement [, start, end [, selectionMode]]):
// the range (the selection when not given) is replaced, and the selection
// is set by the mode: "select" the new text, "start" or "end" a caret at
// its edge, "preserve" (the default) the old selection moved with the text.
Completion set_range_text_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  if (argc < 1) return throw_error("TypeError: Failed to execute 'setRangeText': 1 argument required, but only 0 present.");
  const std::u16string replacement = base::utf8_to_utf16(args[0].to_string());
  const dom::SharedDocument& doc = self.dom_document();
  const size_t node = self.dom_node();
  // Value and selection are copied out inside the block, so the borrow has ended by the time the
  // value is written below.
  std::u16string units;
  TextSelection now;
  {
    auto d = doc->borrow();
    if (!selection_applies(*d, node)) return not_applicable();
    units = value_units(*d, node);
    now = selection_of(*d, node);
  }
  size_t start = now.start, end = now.end;
  std::string mode = "preserve";
  // The offsets come as a pair: one alone is a TypeError, and with neither the current selection
  // is the range and the mode stays "preserve".
  if (argc >= 2) {
    if (argc < 3) return throw_error("TypeError: Failed to execute 'setRangeText': 3 arguments required, but only 2 present.");
    start = offset_arg(args[1]);
    end = offset_arg(args[2]);
    if (argc >= 4 && !args[3].is_undefined()) mode = args[3].to_string();
    if (mode != "select" && mode != "start" && mode != "end" && mode != "preserve")
      return throw_error("TypeError: Failed to execute 'setRangeText': The provided value '" + mode +
                         "' is not a valid enum value of type SelectionMode.");
  }
  // Compared before clamping: on "abc" the offsets 9 and 5 throw, though both would clamp to 3.
  if (start > end)
    return Completion::thrown_value(new_dom_exception("IndexSizeError", "The start offset is larger than the end offset."));
  const size_t length = units.size();
  start = std::min(start, length);
  end = std::min(end, length);
  // Replacing 1..3 of "hello" by "i" gives "h" + "i" + "lo" = "hilo", with new_end at 2.
  std::u16string fresh = units.substr(0, start) + replacement + units.substr(end);
  const size_t new_end = start + replacement.size();
  size_t sel_start = now.start, sel_end = now.end;
  if (mode == "select") {
    sel_start = start;
    sel_end = new_end;
  } else if (mode == "start") {
    sel_start = sel_end = start;
  } else if (mode == "end") {
    sel_start = sel_end = new_end;
  } else {
    // Signed, as the text may shrink: in the "hilo" case it is 1 - 2 = -1, so an old selection
    // 4..5 becomes 3..4.
    const ptrdiff_t delta = ptrdiff_t(replacement.size()) - ptrdiff_t(end - start);
    // An edge beyond the range shifts by delta. One inside it, or exactly at its end, snaps
    // outwards: the start to the range's start, the end to the end of the new text. An old 2..5 in
    // the "hilo" case becomes 1..4.
    if (sel_start > end) sel_start = size_t(ptrdiff_t(sel_start) + delta);
    else if (sel_start > start) sel_start = start;
    if (sel_end > end) sel_end = size_t(ptrdiff_t(sel_end) + delta);
    else if (sel_end > start) sel_end = new_end;
  }
  // The value goes first and the record after it, so the selection worked out above is the one
  // that remains, whatever the write did to the record.
  set_value_by_script(doc, node, base::utf16_to_utf8(fresh));
  t_selections[node] = {sel_start, sel_end, "none"};
  return Completion::normal(Value());
}

}  // namespace

Value read_text_selection_member(const dom::Document& doc, size_t node, std::string_view name) {
  // The cheap prefix test rejects most property names before the node is looked at; a new member
  // must start with one of the two prefixes to be found.
  if ((!name.starts_with("select") && !name.starts_with("set")) ||
      (!is_html_tag(doc, node, "input") && !is_html_tag(doc, node, "textarea")))
    return Value();
  // The methods are handed out for every input type, a checkbox too; whether they apply is decided
  // when they are called.
  if (name == "setSelectionRange") return shared_native(set_selection_range_native);
  if (name == "setRangeText") return shared_native(set_range_text_native);
  if (name == "select") return shared_native(select_native);
  if (name != "selectionStart" && name != "selectionEnd" && name != "selectionDirection") return Value();
  if (!selection_applies(doc, node)) return Value::null();
  const TextSelection s = selection_of(doc, node);
  if (name == "selectionStart") return Value::number(double(s.start));
  if (name == "selectionEnd") return Value::number(double(s.end));
  return Value::from_string(s.direction);
}

// SIZE_MAX stands for the end of whatever the value is when read: selection_of clamps it, so over
// "hello" it reads as 5..5. No document or length is needed here.
void move_selection_to_end(size_t node) { t_selections[node] = {SIZE_MAX, SIZE_MAX, "none"}; }

void reset_text_selections() { t_selections.clear(); }

}  // namespace js
