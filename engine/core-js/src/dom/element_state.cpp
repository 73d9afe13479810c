// Focus moves with blur, focusout, focus and focusin. Constraint validation (HTML §4.10.20,
// §4.10.5.3.4, §4.10.7, §4.10.11): a control that is barred (disabled,
// readonly, or an input type without a value to check) is valid; a
// required checkbox must be checked, a required radio button must have a
// checked member in its group, a required select must have a selected
// option that is not its placeholder, and any other required input or
// textarea must have a value. Types, patterns, lengths, ranges, steps and
// custom messages are the constraint-validity states' (constraint_validity.h).
#include "dom/control_values.h"
#include "dom/element_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "dom/binding_records.h"
#include "dom/constraint_validity.h"
#include "dom/element_queries.h"
#include "dom/event_dispatch.h"
#include "dom/query_natives.h"
#include "dom/radio_groups.h"
#include "dom/select_state.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/input_delivery.h"
#include "js/vm.h"

namespace js {

namespace {

bool is_html(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

bool has(const dom::Document& doc, size_t node, std::string_view attribute) {
  return doc.get_attribute(node, attribute).has_value();
}

// HTML §4.10.7: a required select without multiple and of display size 1
// is invalid when no option is selected, or the selected one is its
// placeholder label option (the first option, a child of the select, with
// an empty value).
bool select_satisfies_required(const dom::Document& doc, size_t select) {
  const std::vector<size_t> options = select_options(doc, select);
  const std::optional<size_t> index = selected_option_index(doc, select);
  if (!index) return false;
  const bool multiple = has(doc, select, "multiple");
  const std::optional<size_t> selected = options[*index];
  const bool placeholder = !multiple && *selected == options.front() && doc.parent(*selected) == select &&
                           option_value(doc, *selected).empty();
  return !placeholder;
}

bool satisfies_required(const dom::Document& doc, size_t node) {
  const bool input = is_html(doc, node, "input"), select = is_html(doc, node, "select"),
             textarea = is_html(doc, node, "textarea");
  if (!input && !select && !textarea) return true;
  if (is_disabled_control(doc, node) || !has(doc, node, "required")) return true;
  if (select) return select_satisfies_required(doc, node);
  if (has(doc, node, "readonly")) return true;
  if (textarea) {
    return !current_control_value(doc, node).empty();
  }
  const std::string type = base::to_ascii_lower(doc.get_attribute(node, "type").value_or("text"));
  if (type == "hidden" || type == "button" || type == "submit" || type == "reset" || type == "image" ||
      type == "range" || type == "color")
    return true;
  if (type == "checkbox") return input_checkedness(doc, node);
  if (type == "radio") {
    if (input_checkedness(doc, node)) return true;
    for (size_t other : radio_group_others(doc, node))
      if (input_checkedness(doc, other)) return true;
    return false;
  }
  return !doc.input_value(node).value_or(std::string_view()).empty();
}

bool control_is_valid(const dom::Document& doc, size_t node) {
  return satisfies_required(doc, node) && !validity_states(doc, node).any();
}

}  // namespace

namespace {

// A number attribute as a decimal: optional sign, digits with a fraction and
// exponent, or inf, infinity and nan in any case; none for anything else.
std::optional<double> number_attribute(const dom::Document& doc, size_t node, std::string_view name) {
  std::string_view text = base::trim_white_space(doc.get_attribute(node, name).value_or(""));
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

// Whole numbers below 10^15 as integers, else the shortest decimal that
// reads back the same, never in exponent form.
std::string step_value_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == 0) return "0";
  char buf[400];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return error == std::errc() ? std::string(buf, end) : std::string("NaN");
}

Completion step_by_argument(const Value& self, const Value* args, size_t argc, double sign) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const double n = argc ? args[0].to_number() : 1;
  input_step_by(self.dom_document(), self.dom_node(), std::isfinite(n) ? sign * n : sign);
  return Completion::normal(Value());
}

}  // namespace

void input_step_by(const dom::SharedDocument& doc, size_t node, double n) {
  std::optional<std::string> old;
  {
    auto d = doc->borrow_mut();
    if (!d->contains(node) || !d->node(node).is_element()) return;
    const double step = number_attribute(*d, node, "step").value_or(1);
    double value = number_attribute(*d, node, "value").value_or(0) + n * (step > 0 ? step : 1);
    if (std::optional<double> min = number_attribute(*d, node, "min"); min && value < *min) value = *min;
    if (std::optional<double> max = number_attribute(*d, node, "max"); max && value > *max) value = *max;
    if (std::optional<std::string_view> before = d->get_attribute(node, "value")) old = std::string(*before);
    d->set_attribute(node, "value", step_value_text(value));
  }
  note_attribute_change(doc, node, "value", std::move(old));
}

Completion step_up_native(const Value& self, const Value* args, size_t argc) {
  return step_by_argument(self, args, argc, 1);
}
Completion step_down_native(const Value& self, const Value* args, size_t argc) {
  return step_by_argument(self, args, argc, -1);
}

namespace {

bool is_listed_validatable(const dom::Document& doc, size_t node) {
  return is_html(doc, node, "input") || is_html(doc, node, "select") || is_html(doc, node, "textarea") ||
         is_html(doc, node, "button");
}

// HTML §4.10.20.1 "candidate for constraint validation": a submittable
// element not barred by being disabled (its own attribute or a fieldset's),
// read-only (input and textarea), inside a datalist, or by its type.
bool is_validation_candidate(const dom::Document& doc, size_t node) {
  if (!is_listed_validatable(doc, node)) return false;
  if (is_disabled_control(doc, node)) return false;
  if (has(doc, node, "readonly") && (is_html(doc, node, "input") || is_html(doc, node, "textarea"))) return false;
  if (is_html(doc, node, "input")) {
    const std::string type = base::to_ascii_lower(doc.get_attribute(node, "type").value_or("text"));
    if (type == "hidden" || type == "button" || type == "reset") return false;
  }
  if (is_html(doc, node, "button")) {
    const std::string type = base::to_ascii_lower(doc.get_attribute(node, "type").value_or("submit"));
    if (type == "button" || type == "reset") return false;
  }
  std::optional<size_t> at = doc.parent(node);
  for (size_t steps = 0; at && steps < doc.size(); ++steps, at = doc.parent(*at))
    if (is_html(doc, *at, "datalist")) return false;
  return true;
}

bool suffers_violation(const dom::Document& doc, size_t node) {
  if (is_html(doc, node, "button")) return !custom_validity_message(node).empty();
  return !control_is_valid(doc, node);
}

// The candidates of the receiver that fail their constraints: the receiver
// itself, or for a form the controls it owns (its descendants), in tree
// order (HTML §4.10.21.3 "statically validate the constraints").
std::vector<size_t> invalid_candidates(const dom::Document& doc, size_t node) {
  std::vector<size_t> out;
  if (!is_html(doc, node, "form")) {
    if (is_validation_candidate(doc, node) && suffers_violation(doc, node)) out.push_back(node);
    return out;
  }
  std::vector<size_t> below;
  elements_in_tree_order(doc, node, below);
  for (size_t n : below)
    if (n != node && is_validation_candidate(doc, n) && suffers_violation(doc, n)) out.push_back(n);
  return out;
}

}  // namespace

Completion check_validity_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::boolean(true));
  std::vector<size_t> invalid;
  {
    auto d = self.dom_document()->borrow();
    if (!d->contains(self.dom_node())) return Completion::normal(Value::boolean(true));
    invalid = invalid_candidates(*d, self.dom_node());
  }
  // Each failing control hears a cancelable "invalid" that does not bubble;
  // the document is not borrowed while its listeners run.
  if (Vm* vm = current_vm()) {
    for (size_t n : invalid) {
      Value event =
          make_event_object("invalid", {{"cancelable", Value::boolean(true)}, {"isTrusted", Value::boolean(true)}});
      Completion c = dispatch_event_at(*vm, self.dom_document(), n, event);
      if (c.thrown) return c;
    }
  }
  return Completion::normal(Value::boolean(invalid.empty()));
}

namespace {

// ValidityState's members in the order the interface lists them.
enum ValidityFlag : size_t {
  kValid, kValueMissing, kTypeMismatch, kPatternMismatch, kTooLong, kTooShort,
  kRangeUnderflow, kRangeOverflow, kStepMismatch, kBadInput, kCustomError, kFlagCount
};
constexpr std::string_view kFlagNames[kFlagCount] = {
    "valid", "valueMissing", "typeMismatch", "patternMismatch", "tooLong", "tooShort",
    "rangeUnderflow", "rangeOverflow", "stepMismatch", "badInput", "customError"};
constexpr std::string_view kValidityOwnerSlot = "__validity_owner__";

bool only_custom_validity(const dom::Document& doc, size_t node) {
  return is_html(doc, node, "button") || is_html(doc, node, "fieldset") || is_html(doc, node, "output") ||
         is_html(doc, node, "object");
}

std::array<bool, kFlagCount> validity_flags(const dom::Document& doc, size_t node) {
  std::array<bool, kFlagCount> f{};
  if (only_custom_validity(doc, node)) {
    // Only a custom message can make these invalid.
    f[kCustomError] = !custom_validity_message(node).empty();
    f[kValid] = !f[kCustomError];
    return f;
  }
  const ValidityStates s = validity_states(doc, node);
  f[kValueMissing] = !satisfies_required(doc, node);
  f[kTypeMismatch] = s.type_mismatch;
  f[kPatternMismatch] = s.pattern_mismatch;
  f[kTooLong] = s.too_long;
  f[kTooShort] = s.too_short;
  f[kRangeUnderflow] = s.range_underflow;
  f[kRangeOverflow] = s.range_overflow;
  f[kStepMismatch] = s.step_mismatch;
  f[kBadInput] = s.bad_input;
  f[kCustomError] = s.custom_error;
  f[kValid] = !f[kValueMissing] && !s.any();
  return f;
}

// One getter per member: each read asks the control now.
template <size_t Flag>
Completion validity_flag_get(const Value& self, const Value*, size_t) {
  const std::optional<Value> owner = self.is_object() ? get_own(self, kValidityOwnerSlot) : std::nullopt;
  if (!owner || !is_node_wrapper(*owner)) return Completion::normal(Value::boolean(false));
  auto d = owner->dom_document()->borrow();
  if (!d->contains(owner->dom_node())) return Completion::normal(Value::boolean(false));
  return Completion::normal(Value::boolean(validity_flags(*d, owner->dom_node())[Flag]));
}

template <size_t... Flags>
std::array<NativeFn, kFlagCount> validity_getters(std::index_sequence<Flags...>) {
  return {validity_flag_get<Flags>...};
}

}  // namespace

Value validity_state_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node) {
  if (!only_custom_validity(doc, node) && !is_html(doc, node, "input") && !is_html(doc, node, "select") &&
      !is_html(doc, node, "textarea"))
    return Value();
  // One object for the control's life, so el.validity === el.validity.
  constexpr std::string_view kKeptAs = "__validity_state";
  if (std::optional<Value> kept = node_expando(handle, node, kKeptAs); kept && kept->is_object()) return *kept;
  static const std::array<NativeFn, kFlagCount> kGetters = validity_getters(std::make_index_sequence<kFlagCount>());
  std::vector<std::pair<std::string, Value>> slots = {{"__class__", Value::from_str("ValidityState")},
                                                      {std::string(kValidityOwnerSlot), Value::new_dom_node(handle, node)}};
  for (size_t i = 0; i < kFlagCount; ++i) slots.emplace_back("__get_" + std::string(kFlagNames[i]), shared_native(kGetters[i]));
  Value state = Value::object_from_pairs(std::move(slots));
  set_node_expando(handle, node, kKeptAs, state);
  return state;
}

Value will_validate_of(const dom::Document& doc, size_t node) {
  if (is_html(doc, node, "fieldset") || is_html(doc, node, "output") || is_html(doc, node, "object"))
    return Value::boolean(false);
  if (!is_listed_validatable(doc, node)) return Value();
  return Value::boolean(is_validation_candidate(doc, node));
}

std::string validation_message_of(const dom::Document& doc, size_t node) {
  if (!is_validation_candidate(doc, node) || !suffers_violation(doc, node)) return std::string();
  if (std::string custom = custom_validity_message(node); !custom.empty()) return custom;
  // The engine's own texts, one per failing state, the first that holds.
  if (!satisfies_required(doc, node)) return "Please fill out this field.";
  const ValidityStates s = validity_states(doc, node);
  if (s.type_mismatch) return "Please enter a valid value.";
  if (s.pattern_mismatch) return "Please match the requested format.";
  if (s.too_long) return "Please shorten this text.";
  if (s.too_short) return "Please lengthen this text.";
  if (s.range_underflow) return "Please enter a larger value.";
  if (s.range_overflow) return "Please enter a smaller value.";
  if (s.bad_input) return "Please enter a number.";
  // A step mismatch, or a custom state without its message.
  return "Please enter a valid value.";
}

namespace {

// A FocusEvent (UI Events §5.2.1): composed, not cancelable; blur and
// focus do not bubble, focusout and focusin do.
Completion fire_focus_event(Vm& vm, const dom::SharedDocument& doc, size_t target, std::string_view type,
                            bool bubbles, std::optional<size_t> related) {
  Value event = make_event_object(
      type, {{"bubbles", Value::boolean(bubbles)},
             {"isTrusted", Value::boolean(true)},
             {"composed", Value::boolean(true)},
             {"relatedTarget", related ? Value::new_dom_node(doc, *related) : Value::null()},
             {"view", Value::null()},
             {"detail", Value::number(0)}});
  return dispatch_event_at(vm, doc, target, event);
}

}  // namespace

Completion run_focus_update(Vm& vm, const dom::SharedDocument& doc, std::optional<size_t> old_focus,
                            std::optional<size_t> new_focus) {
  if (old_focus) {
    for (auto [type, bubbles] : {std::pair{"blur", false}, std::pair{"focusout", true}}) {
      Completion c = fire_focus_event(vm, doc, *old_focus, type, bubbles, new_focus);
      if (c.thrown) return c;
    }
  }
  if (new_focus) {
    for (auto [type, bubbles] : {std::pair{"focus", false}, std::pair{"focusin", true}}) {
      Completion c = fire_focus_event(vm, doc, *new_focus, type, bubbles, old_focus);
      if (c.thrown) return c;
    }
  }
  return Completion::normal(Value());
}

Completion focus_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const size_t node = self.dom_node();
  std::optional<size_t> old_focus;
  {
    auto d = self.dom_document()->borrow_mut();
    if (!d->contains(node)) return Completion::normal(Value());
    old_focus = d->focused();
    // Focusing the focused element, or one that cannot take focus, fires
    // nothing.
    if (old_focus == std::optional<size_t>(node) || !d->focus(node)) return Completion::normal(Value());
  }
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  Completion c = run_focus_update(*vm, self.dom_document(), old_focus, node);
  return c.thrown ? c : Completion::normal(Value());
}

Completion blur_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const size_t node = self.dom_node();
  {
    auto d = self.dom_document()->borrow_mut();
    if (d->focused() != std::optional<size_t>(node)) return Completion::normal(Value());
    d->blur(node);
  }
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  Completion c = run_focus_update(*vm, self.dom_document(), node, std::nullopt);
  return c.thrown ? c : Completion::normal(Value());
}

namespace {

// CSS Transforms 1 §6: a turned box is hit inside its corners (a convex
// quad: the point on one side of all four edges), not its bounding rect.
bool box_holds_point(const NodeBox& b, double x, double y) {
  if (!(x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)) return false;
  if (!b.turned) return true;
  int sides = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double cross = (double(b.corner_x[j]) - b.corner_x[i]) * (y - b.corner_y[i]) -
                         (double(b.corner_y[j]) - b.corner_y[i]) * (x - b.corner_x[i]);
    if (cross > 0) sides |= 1;
    if (cross < 0) sides |= 2;
  }
  return sides != 3;
}

// The elements under the point, topmost (last in tree order) first.
std::vector<size_t> elements_at(const Value& self, const Value* args, size_t argc) {
  std::vector<size_t> hits;
  if (!is_node_wrapper(self)) return hits;
  const double vx = arg_at(args, argc, 0).to_number(), vy = arg_at(args, argc, 1).to_number();
  if (!std::isfinite(vx) || !std::isfinite(vy) || vx < 0 || vy < 0) return hits;
  const ViewportSize view = viewport_size();
  if ((view.width > 0 && vx >= view.width) || (view.height > 0 && vy >= view.height)) return hits;
  // CSSOM View §5: the point is in viewport coordinates; the boxes are in
  // page coordinates, so the window's scroll offset moves the point.
  const ScrollOffset scrolled = scroll_offset();
  const double x = vx + scrolled.x, y = vy + scrolled.y;
  // The layout runs before the document is borrowed: it reads it itself.
  (void)ensure_layout(0);
  auto d = self.dom_document()->borrow();
  std::vector<size_t> elements;
  elements_in_tree_order(*d, d->root(), elements);
  {
    auto boxes = NODE_BOXES.borrow();
    for (size_t n : elements) {
      auto it = boxes->find(n);
      if (it == boxes->end()) continue;
      if (box_holds_point(it->second, x, y)) hits.push_back(n);
    }
  }
  std::reverse(hits.begin(), hits.end());
  if (std::optional<size_t> html = first_element_by_tag(*d, d->root(), "html");
      html && std::find(hits.begin(), hits.end(), *html) == hits.end())
    hits.push_back(*html);
  return hits;
}

bool is_supported_command(const Value* args, size_t argc) {
  const std::string command = base::to_ascii_lower(argc ? args[0].to_string() : std::string("undefined"));
  return command == "cut" || command == "copy" || command == "unselect" || command == "selectall";
}

}  // namespace

Completion element_from_point_native(const Value& self, const Value* args, size_t argc) {
  const std::vector<size_t> hits = elements_at(self, args, argc);
  if (hits.empty()) return Completion::normal(Value::null());
  return Completion::normal(Value::new_dom_node(self.dom_document(), hits.front()));
}

Completion elements_from_point_native(const Value& self, const Value* args, size_t argc) {
  std::vector<Value> items;
  for (size_t n : elements_at(self, args, argc)) items.push_back(Value::new_dom_node(self.dom_document(), n));
  return Completion::normal(Value::new_array(std::move(items)));
}

Completion exec_command_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::boolean(false));
  return Completion::normal(Value::boolean(is_supported_command(args, argc)));
}

Completion query_command_supported_native(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(is_supported_command(args, argc)));
}

}  // namespace js
