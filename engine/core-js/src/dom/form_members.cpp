// Form owners and the members of forms and controls read from the tree.
#include "dom/form_members.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/control_values.h"
#include "dom/element_queries.h"
#include "dom/element_state.h"
#include "dom/event_dispatch.h"
#include "dom/select_state.h"
#include "dom/text_walk.h"
#include "dom/tree_natives.h"
#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/date.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// Namespace matters as well as tag: the match is left to is_html_with_value, tried for one tag
// after another until the first hit.
bool owner_is_html_among(const dom::Document& doc, size_t node, std::initializer_list<std::string_view> tags) {
  for (std::string_view tag : tags)
    if (is_html_with_value(doc, node, tag)) return true;
  return false;
}

// HTML §4.10.2: the listed elements.
bool owner_is_listed(const dom::Document& doc, size_t node) {
  // This list decides who can have a form owner at all: form_owner_of gives none for an element
  // outside it. Labels and legends are not in it, which is why read_form_member works out their
  // form separately.
  return owner_is_html_among(doc, node, {"button", "fieldset", "input", "object", "output", "select", "textarea"});
}

// HTML §4.10.2: the labelable elements.
bool owner_labelable(const dom::Document& doc, size_t node) {
  // An input with no type attribute compares as "", which differs from "hidden", so a plain input
  // is labelable.
  if (is_html_with_value(doc, node, "input")) return base::to_ascii_lower(doc.get_attribute(node, "type").value_or("")) != "hidden";
  return owner_is_html_among(doc, node, {"button", "meter", "output", "progress", "select", "textarea"});
}

// Gives the keyword trimmed and in lower case, so " RADIO " compares equal to "radio". A missing
// attribute gives an empty string, not "text", and an unknown keyword comes back as written apart
// from that folding; callers compare against the exact keywords they handle.
std::string owner_input_type(const dom::Document& doc, size_t node) {
  return base::to_ascii_lower(base::trim_ascii_space(doc.get_attribute(node, "type").value_or("")));
}

// The tree the node is in, from its top: the document's elements, or a
// detached subtree's.
size_t owner_tree_top(const dom::Document& doc, size_t node) {
  size_t top = node;
  // The step bound makes the climb end even if the parent links were ever to form a loop; the
  // normal way out is a node with no parent.
  for (size_t steps = 0; steps < kMaxDocumentNodes; ++steps) {
    std::optional<size_t> up = doc.parent(top);
    if (!up) break;
    top = *up;
  }
  return top;
}

// Searches the tree that holds `node`, so a control in a detached subtree finds ids only within
// that subtree. With duplicate ids the first in tree order wins. An empty id is turned away at
// once, since otherwise an element with id="" would match it.
std::optional<size_t> element_by_id_in_tree(const dom::Document& doc, size_t node, std::string_view id) {
  if (id.empty()) return std::nullopt;
  std::vector<size_t> all;
  elements_in_tree_order(doc, owner_tree_top(doc, node), all);
  for (size_t n : all)
    if (doc.get_attribute(n, "id") == id) return n;
  return std::nullopt;
}

// The result is a fresh array of wrappers, a snapshot of `nodes`: later changes to the tree do not
// alter an array already handed out, and each read of a member built on this makes a new one.
Value wrap_list(const dom::SharedDocument& handle, const std::vector<size_t>& nodes) {
  std::vector<Value> items;
  items.reserve(nodes.size());
  for (size_t n : nodes) items.push_back(Value::new_dom_node(handle, n));
  return Value::new_array(std::move(items));
}

// The radio buttons of a RadioNodeList, as wrappers in its array.
Completion radio_list_value_get(const Value& self, const Value*, size_t) {
  if (!self.is_array()) return Completion::normal(Value::from_str(""));
  for (const Value& item : self.array_data()->items) {
    if (!item.is_heap_kind(HeapKind::Dom)) continue;
    auto d = item.dom_document()->borrow();
    const size_t n = item.dom_node();
    // The list may mix controls of one name, say a text input and two radios, so each item must be
    // an HTML input, of type radio and checked before its value counts. The first such item
    // answers; with none checked the result is the empty string.
    if (!is_html_with_value(*d, n, "input") || owner_input_type(*d, n) != "radio" || !input_checkedness(*d, n)) continue;
    // A radio with no value attribute and an empty current value reports "on", the HTML default.
    // One with value="" has the attribute, so it reports the empty string.
    return Completion::normal(Value::from_string(current_control_value(*d, n).empty() && !d->has_attribute(n, "value")
                                                     ? std::string("on")
                                                     : current_control_value(*d, n)));
  }
  return Completion::normal(Value::from_str(""));
}

// HTML §2.6.2.2 RadioNodeList value setter: the first radio button of that
// value becomes checked.
Completion radio_list_value_set(const Value& self, const Value* args, size_t argc) {
  if (!self.is_array()) return Completion::normal(Value());
  // A call with no argument looks for the text "undefined", which is what converting a missing
  // JavaScript argument to a string gives.
  const std::string want = argc ? args[0].to_string() : std::string("undefined");
  for (const Value& item : self.array_data()->items) {
    if (!item.is_heap_kind(HeapKind::Dom)) continue;
    bool hit = false;
    {
      auto d = item.dom_document()->borrow();
      const size_t n = item.dom_node();
      // The default "on" applies here too, so assigning "on" to the list can check a radio that
      // has no value attribute.
      const std::string value = d->has_attribute(n, "value") ? current_control_value(*d, n) : std::string("on");
      hit = is_html_with_value(*d, n, "input") && owner_input_type(*d, n) == "radio" && value == want;
    }
    // The borrow taken in the block above has ended by now, so the document is not held while the
    // property write changes it. The ordinary "checked" setter is used, and the loop stops at the
    // first match.
    if (hit) return set_dom_property(item.dom_document(), item.dom_node(), "checked", Value::boolean(true));
  }
  return Completion::normal(Value());
}

// item(i) and namedItem(name) of the arrays that stand for collections.
Completion collection_item(const Value& self, const Value* args, size_t argc) {
  if (!self.is_array()) return Completion::normal(Value::null());
  const double i = argc ? args[0].to_number() : 0;
  const auto& items = self.array_data()->items;
  // Written as a negated comparison so that NaN fails it as well as negative numbers. The cast
  // below therefore sees only numbers from 0 up to, but not including, the size: with three items,
  // 2 gives the last one and 3 gives null.
  if (!(i >= 0) || i >= static_cast<double>(items.size())) return Completion::normal(Value::null());
  return Completion::normal(items[static_cast<size_t>(i)]);
}
Completion collection_named_item(const Value& self, const Value* args, size_t argc) {
  if (!self.is_array() || !argc) return Completion::normal(Value::null());
  // Looks up the extra properties that form_elements stored on the array under each id and name,
  // so the answer is either a single wrapper or a RadioNodeList array.
  std::optional<Value> named = array_extra_prop_get(self, args[0].to_string());
  return Completion::normal(named ? *named : Value::null());
}

// HTML §4.10.3 form.elements: the controls, each also under its id and its
// name; a name several controls share gives a RadioNodeList of them.
Value form_elements(const dom::SharedDocument& handle, const dom::Document& doc, const std::vector<size_t>& controls) {
  Value list = wrap_list(handle, controls);
  // Pairs of a key and the controls found under it, kept in order of first appearance. A vector
  // with a linear search keeps that order, at a cost that grows with controls times distinct
  // names.
  std::vector<std::pair<std::string, std::vector<size_t>>> names;
  for (size_t c : controls)
    for (std::string_view attribute : {"id", "name"}) {
      std::string key(doc.get_attribute(c, attribute).value_or(""));
      if (key.empty()) continue;
      auto at = std::find_if(names.begin(), names.end(), [&](const auto& p) { return p.first == key; });
      // A control whose id and name are equal reaches this point twice with one key. Controls are
      // handled one at a time, so comparing with the last entry is enough to stop a second
      // listing: id="a" name="a" leaves a single node under "a", not a RadioNodeList of two.
      if (at == names.end()) names.emplace_back(std::move(key), std::vector<size_t>{c});
      else if (at->second.back() != c) at->second.push_back(c);
    }
  for (auto& [key, nodes] : names) {
    // A key that reads as an array index, such as name="0", is left out because that slot already
    // belongs to the control at that position.
    if (array_index_of_key(key) >= 0) continue;
    if (nodes.size() == 1) {
      array_extra_prop_set(list, key, Value::new_dom_node(handle, nodes.front()));
      continue;
    }
    // Any shared name gets this shape, whatever the types of its controls; the value getter and
    // setter then pick out the radios among them.
    Value radios = wrap_list(handle, nodes);
    array_extra_prop_set(radios, "__get_value", shared_named_native(radio_list_value_get, "get value", 0));
    array_extra_prop_set(radios, "__set_value", shared_named_native(radio_list_value_set, "set value", 1));
    array_extra_prop_set(radios, "@@toStringTag", Value::from_str("RadioNodeList"));
    array_extra_prop_set(list, key, std::move(radios));
  }
  array_extra_prop_set(list, "item", shared_named_native(collection_item, "item", 1));
  array_extra_prop_set(list, "namedItem", shared_named_native(collection_named_item, "namedItem", 1));
  array_extra_prop_set(list, "@@toStringTag", Value::from_str("HTMLFormControlsCollection"));
  return list;
}

// HTML §4.10.4 label.control: the element its for attribute names, else
// its first labelable descendant.
std::optional<size_t> label_control(const dom::Document& doc, size_t label) {
  // A for attribute settles the matter by its presence. If it is empty, names nothing or names an
  // element that is not labelable, the label has no control, and its descendants are not tried.
  if (std::optional<std::string_view> target = doc.get_attribute(label, "for")) {
    std::optional<size_t> found = element_by_id_in_tree(doc, label, *target);
    return found && owner_labelable(doc, *found) ? found : std::nullopt;
  }
  std::vector<size_t> below;
  elements_in_tree_order(doc, label, below);
  for (size_t n : below)
    if (n != label && owner_labelable(doc, n)) return n;
  return std::nullopt;
}

// Works backwards from label_control: each label in the same tree is asked for its control, so
// labels tied by a for attribute and labels wrapped around the element are found by one rule, in
// tree order. The whole tree is walked, and a label with a for attribute walks it again, so a read
// costs more as labels are added.
std::vector<size_t> labels_of(const dom::Document& doc, size_t node) {
  std::vector<size_t> all, out;
  elements_in_tree_order(doc, owner_tree_top(doc, node), all);
  for (size_t n : all)
    if (is_html_with_value(doc, n, "label") && label_control(doc, n) == node) out.push_back(n);
  return out;
}

// Digits of a fixed count at `at`, moving it past them.
std::optional<int> owner_digits(std::string_view s, size_t& at, size_t count) {
  // On failure `at` stays where it was, since it moves only after the whole run has been read.
  // Signs and spaces are not digits and fail. Reading four digits of "2024-03" gives 2024 and
  // leaves `at` on the dash.
  if (at + count > s.size()) return std::nullopt;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!base::is_ascii_digit(s[at + i])) return std::nullopt;
    v = v * 10 + (s[at + i] - '0');
  }
  at += count;
  return v;
}

// Consumes `c` only if it is next. Callers rely on `at` being unmoved on a mismatch to test for
// optional parts, such as the seconds of a time or either of two separators.
bool owner_take(std::string_view s, size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

// HTML §2.3.5: a valid date string "YYYY-MM-DD" (four digits of year here),
// as the day count of ECMA-262's MakeDay.
std::optional<double> parse_date_day(std::string_view s, size_t& at) {
  std::optional<int> year = owner_digits(s, at, 4);
  // The parser stops right after the day and does not ask for the end of the text, because a
  // datetime-local value goes on with its time. Callers check that `at` has reached the end.
  if (!year || !owner_take(s, at, '-')) return std::nullopt;
  std::optional<int> month = owner_digits(s, at, 2);
  if (!month || *month < 1 || *month > 12 || !owner_take(s, at, '-')) return std::nullopt;
  std::optional<int> day = owner_digits(s, at, 2);
  if (!day || *day < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  // The table allows 29 days in February, and the second half of the test takes that day back
  // outside leap years: 2000-02-29 passes, 1900-02-29 does not, and 2024-04-30 passes where
  // 2024-04-31 fails.
  if (*day > kDays[*month - 1] || (*month == 2 && *day == 29 && !leap)) return std::nullopt;
  // make_day counts months from zero as ECMA-262 does, hence the minus one: March is passed as 2.
  return make_day(*year, *month - 1, *day);
}

// HTML §2.3.5.4: "HH:MM[:SS[.s+]]", in milliseconds.
std::optional<double> parse_time_ms(std::string_view s, size_t& at) {
  std::optional<int> hour = owner_digits(s, at, 2);
  if (!hour || *hour > 23 || !owner_take(s, at, ':')) return std::nullopt;
  std::optional<int> minute = owner_digits(s, at, 2);
  if (!minute || *minute > 59) return std::nullopt;
  double seconds = 0;
  if (owner_take(s, at, ':')) {
    std::optional<int> whole = owner_digits(s, at, 2);
    if (!whole || *whole > 59) return std::nullopt;
    seconds = *whole;
    if (owner_take(s, at, '.')) {
      double scale = 0.1;
      size_t start = at;
      // At most three fraction digits are read. A fourth is left unread, so the caller's
      // end-of-text check refuses the whole value: "10:00:00.1234" does not parse, while
      // "10:00:00.123" does.
      while (at < s.size() && base::is_ascii_digit(s[at]) && at - start < 3) {
        seconds += (s[at] - '0') * scale;
        scale /= 10;
        ++at;
      }
      // A dot must be followed by at least one digit, so "10:00:05." is refused.
      if (at == start) return std::nullopt;
    }
  }
  // Rounding removes the small binary error that adding tenths and hundredths brings in, so the
  // result is a whole number of milliseconds. "12:30:05.25" is 43200 + 1800 + 5.25 seconds, which
  // gives 45005250.
  return std::round((*hour * 3600.0 + *minute * 60.0 + seconds) * 1000.0);
}

// The value of an input of a date or time type as milliseconds (months for
// "month"), NaN when it does not parse or the type has none.
double value_as_number_of(const dom::Document& doc, size_t node, const std::string& type) {
  // The string is held in a local because the view `s` points into it for the rest of the
  // function.
  const std::string value = current_control_value(doc, node);
  const std::string_view s = value;
  size_t at = 0;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (type == "number" || type == "range") {
    std::string_view t = base::trim_ascii_space(s);
    if (t.empty()) return kNaN;
    char* end = nullptr;
    // strtod needs text that ends in a null character, which a string_view does not promise, so
    // the trimmed text is copied first.
    const std::string text(t);
    const double v = std::strtod(text.c_str(), &end);
    // The number must use up the whole text and be finite: "12px" stops early and gives NaN, and
    // "1e999" overflows to infinity and gives NaN too.
    return end == text.c_str() + text.size() && std::isfinite(v) ? v : kNaN;
  }
  if (type == "date") {
    std::optional<double> day = parse_date_day(s, at);
    // Both conditions are needed: the date must parse and nothing may follow it, so "2024-03-15x"
    // gives NaN.
    return day && at == s.size() ? make_date(*day, 0) : kNaN;
  }
  if (type == "time") {
    std::optional<double> ms = parse_time_ms(s, at);
    return ms && at == s.size() ? *ms : kNaN;
  }
  if (type == "datetime-local") {
    std::optional<double> day = parse_date_day(s, at);
    // Either a "T" or a single space may part date and time. The second owner_take runs only if
    // the first did not match, so just one separator is consumed.
    if (!day || !(owner_take(s, at, 'T') || owner_take(s, at, ' '))) return kNaN;
    std::optional<double> ms = parse_time_ms(s, at);
    return ms && at == s.size() ? make_date(*day, *ms) : kNaN;
  }
  if (type == "month") {
    std::optional<int> year = owner_digits(s, at, 4);
    if (!year || !owner_take(s, at, '-')) return kNaN;
    std::optional<int> month = owner_digits(s, at, 2);
    if (!month || *month < 1 || *month > 12 || at != s.size()) return kNaN;
    // Months are counted from January 1970 as zero: "2024-03" gives 54 * 12 + 2 = 650, and
    // "1969-12" gives -1. This is the scale value_text_of_number reads back.
    return (*year - 1970) * 12.0 + (*month - 1);
  }
  return kNaN;
}

std::string owner_two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// The value text of a time value for a date or time type; empty for NaN.
std::string value_text_of_number(const std::string& type, double v) {
  // Infinities give the empty text as well as NaN, which also keeps them out of the integer casts
  // and the date conversion below.
  if (!std::isfinite(v)) return std::string();
  if (type == "number" || type == "range") return Value::number(v).to_string();
  if (type == "month") {
    const double months = std::floor(v);
    // Flooring the division, not truncating it, keeps months before 1970 right: for -1 the year is
    // 1970 - 1 = 1969 and the month is -1 + 12 + 1 = 12, giving "1969-12". For 650 it gives 1970 +
    // 54 and 2 + 1, so "2024-03".
    const int year = 1970 + static_cast<int>(std::floor(months / 12));
    const int month = static_cast<int>(months - std::floor(months / 12) * 12) + 1;
    return std::to_string(year) + "-" + owner_two(month);
  }
  const std::string iso = date_to_iso_string(v);  // YYYY-MM-DDTHH:MM:SS.sssZ
  // The fixed offsets below need the full 24 characters; a shorter text ends as an empty value
  // instead of making substr throw.
  if (iso.size() < 24) return std::string();
  const std::string date = iso.substr(0, 10);
  std::string time = iso.substr(11, 5);
  const std::string seconds = iso.substr(17, 2), millis = iso.substr(20, 3);
  // Seconds appear only when they carry something: 45000000 gives "12:30", 45005000 gives
  // "12:30:05" and 45005250 gives "12:30:05.250". A time past one day keeps just its clock part,
  // so 90000000, which is 25 hours, gives "01:00".
  if (millis != "000") time += ":" + seconds + "." + millis;
  else if (seconds != "00") time += ":" + seconds;
  if (type == "date") return date;
  if (type == "time") return time;
  if (type == "datetime-local") return date + "T" + time;
  return std::string();
}

// Where an output keeps its default value override once script set its value.
constexpr std::string_view kOutputDefaultKey = "__output_default";

// Only a string counts as an override. reset_output stores null under the same key, and that reads
// as no override, so the current text is the default again.
Value output_default_value(const dom::SharedDocument& handle, const dom::Document& doc, size_t node) {
  if (std::optional<Value> kept = node_expando(handle, node, kOutputDefaultKey); kept && kept->is_str()) return *kept;
  return Value::from_string(text_content_of(doc, node));
}

// HTML §4.10.13: the value setter keeps the default (the text so far) as
// the override, then the text becomes the value; the defaultValue setter
// changes the text while no override is kept, else the override.
Completion write_output_member(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v) {
  // The conversion comes first, before the override is looked up or the tree is read, as turning a
  // script value into text may do work of its own.
  std::string text = v.to_string();
  std::optional<Value> kept = node_expando(doc, node, kOutputDefaultKey);
  const bool overridden = kept && kept->is_str();
  if (name == "defaultValue") {
    if (overridden) {
      set_node_expando(doc, node, kOutputDefaultKey, Value::from_string(std::move(text)));
      return Completion::normal(Value());
    }
    return write_text_content(doc, node, text, true);
  }
  // Only the first write to value saves the text as the default. A later one must leave the
  // override alone, or the default would become the value set before: with text "a", then value
  // "b", then value "c", the default stays "a".
  if (!overridden) {
    Value current;
    {
      // The borrow is confined to this block so that it has ended before the expando and the text
      // are written.
      auto d = doc->borrow();
      current = Value::from_string(text_content_of(*d, node));
    }
    set_node_expando(doc, node, kOutputDefaultKey, std::move(current));
  }
  return write_text_content(doc, node, text, true);
}

// The types whose value can be read and set as a Date. datetime-local is left out on purpose: it
// has a valueAsNumber, but HTML gives it no valueAsDate.
bool has_date_value(const std::string& type) { return type == "date" || type == "time" || type == "month"; }

// HTML §4.10.17.3 requestSubmit(submitter): the form's controls are
// validated (each failing one hears "invalid"), then a cancelable "submit"
// names the submitter; one left uncancelled plans the form's navigation.
Completion form_request_submit_native(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Dom)) return Completion::normal(Value());
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  Value submitter = argc && args[0].is_heap_kind(HeapKind::Dom) ? args[0] : Value::null();
  if (!submitter.is_null()) {
    bool owned = false;
    {
      auto d = submitter.dom_document()->borrow();
      const size_t n = submitter.dom_node();
      const std::string type = owner_input_type(*d, n);
      // A button element with no type is a submit button by default, so the empty type passes; an
      // input has to say submit or image. The check comes before the owner check, so a wrong kind
      // of element gives a TypeError even when the form owns it.
      const bool button = (is_html_with_value(*d, n, "button") && (type.empty() || type == "submit")) ||
                          (is_html_with_value(*d, n, "input") && (type == "submit" || type == "image"));
      if (!button) return throw_error("TypeError: The specified element is not a submit button.");
      // Ownership goes through form_owner_of, so a button outside the form that points to it by
      // its form attribute is accepted, and one nested inside it that names another form is not.
      owned = form_owner_of(*d, n) == self.dom_node();
    }
    if (!owned)
      return Completion::thrown_value(new_dom_exception("NotFoundError", "The specified element is not owned by this form element."));
  }
  Completion valid = check_validity_native(self, nullptr, 0);
  // An exception from validation is passed on, while a plain failure ends the call quietly with
  // undefined: no submit event is sent and no navigation is planned.
  if (valid.thrown || !valid.value.to_boolean()) return valid.thrown ? valid : Completion::normal(Value());
  Value event = make_event_object("submit", {{"bubbles", Value::boolean(true)},
                                             {"cancelable", Value::boolean(true)},
                                             {"submitter", submitter}});
  Completion c = dispatch_event_at(*vm, self.dom_document(), self.dom_node(), event);
  if (c.thrown) return c;
  // A true result from the dispatch means no listener cancelled the event. The submitter is handed
  // on so that the navigation can take it into account; without one, nullopt is passed.
  if (c.value.to_boolean())
    plan_form_navigation(self.dom_document(), self.dom_node(),
                         submitter.is_null() ? std::nullopt : std::optional<size_t>(submitter.dom_node()));
  return Completion::normal(Value());
}

// HTML §4.10.17.3 submit(): the form's navigation with no submit event and
// no validation.
Completion form_submit_native(const Value& self, const Value*, size_t) {
  if (self.is_heap_kind(HeapKind::Dom)) plan_form_navigation(self.dom_document(), self.dom_node(), std::nullopt);
  return Completion::normal(Value());
}

}  // namespace

// A form attribute overrides nesting. If it is present but its id is missing from the tree or
// belongs to something other than a form, the control has no owner, even with a form around it.
// Without the attribute the nearest form ancestor is the owner.
std::optional<size_t> form_owner_of(const dom::Document& doc, size_t node) {
  if (!owner_is_listed(doc, node)) return std::nullopt;
  if (std::optional<std::string_view> id = doc.get_attribute(node, "form")) {
    std::optional<size_t> named = element_by_id_in_tree(doc, node, *id);
    return named && is_html_with_value(doc, *named, "form") ? named : std::nullopt;
  }
  std::optional<size_t> at = doc.parent(node);
  for (size_t steps = 0; at && steps < kMaxDocumentNodes; ++steps, at = doc.parent(*at))
    if (is_html_with_value(doc, *at, "form")) return at;
  return std::nullopt;
}

// Walks the whole tree, not just the form's subtree, because a control elsewhere can join through
// its form attribute and one inside can leave the same way. Image inputs are left out, as HTML
// leaves them out of form.elements. The result is in tree order, which form.elements and
// form.length both rest on.
std::vector<size_t> form_controls_of(const dom::Document& doc, size_t form) {
  std::vector<size_t> all, out;
  elements_in_tree_order(doc, owner_tree_top(doc, form), all);
  for (size_t n : all)
    if (owner_is_listed(doc, n) && !(is_html_with_value(doc, n, "input") && owner_input_type(doc, n) == "image") &&
        form_owner_of(doc, n) == form)
      out.push_back(n);
  return out;
}

Value read_form_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, std::string_view name) {
  // Names are sorted by length first, so an unrelated name costs one switch and a few comparisons.
  // A new member has to go under the case for its exact length, or it is not found. Undefined is
  // the result for a name or an element not handled here, while null means that the member exists
  // but has nothing to point to.
  switch (name.size()) {
    case 4:
      if (name == "form") {
        if (owner_is_listed(doc, node)) {
          std::optional<size_t> owner = form_owner_of(doc, node);
          return owner ? Value::new_dom_node(handle, *owner) : Value::null();
        }
        // A label's and a legend's form: their control's, their fieldset's.
        if (is_html_with_value(doc, node, "label")) {
          std::optional<size_t> control = label_control(doc, node);
          std::optional<size_t> owner = control ? form_owner_of(doc, *control) : std::nullopt;
          return owner ? Value::new_dom_node(handle, *owner) : Value::null();
        }
        if (is_html_with_value(doc, node, "legend")) {
          // Only the direct parent counts: a legend wrapped in another element inside the fieldset
          // has a null form.
          std::optional<size_t> parent = doc.parent(node);
          std::optional<size_t> owner = parent && is_html_with_value(doc, *parent, "fieldset") ? form_owner_of(doc, *parent) : std::nullopt;
          return owner ? Value::new_dom_node(handle, *owner) : Value::null();
        }
        return Value();
      }
      if (name == "list" && is_html_with_value(doc, node, "input")) {
        // A missing list attribute becomes the empty id, which finds nothing, so the result is
        // null. An id that belongs to something other than a datalist gives null as well.
        std::optional<size_t> found = element_by_id_in_tree(doc, node, doc.get_attribute(node, "list").value_or(""));
        return found && is_html_with_value(doc, *found, "datalist") ? Value::new_dom_node(handle, *found) : Value::null();
      }
      if (name == "type") {
        if (is_html_with_value(doc, node, "select")) return Value::from_str(doc.has_attribute(node, "multiple") ? "select-multiple" : "select-one");
        if (is_html_with_value(doc, node, "output")) return Value::from_str("output");
        if (is_html_with_value(doc, node, "textarea")) return Value::from_str("textarea");
        if (is_html_with_value(doc, node, "fieldset")) return Value::from_str("fieldset");
      }
      break;
    case 5:
      if (name == "files" && is_html_with_value(doc, node, "input")) {
        // null tells script that this input does not pick files; a file input gives an empty list
        // with its item method, so its length reads as 0.
        if (owner_input_type(doc, node) != "file") return Value::null();
        Value list = Value::new_array({});
        array_extra_prop_set(list, "item", shared_named_native(collection_item, "item", 1));
        array_extra_prop_set(list, "@@toStringTag", Value::from_str("FileList"));
        return list;
      }
      if (name == "value" && is_html_with_value(doc, node, "output")) return Value::from_string(text_content_of(doc, node));
      break;
    case 12:
      if (name == "defaultValue" && is_html_with_value(doc, node, "output")) return output_default_value(handle, doc, node);
      break;
    case 6:
      if (name == "length") {
        // Counted afresh on each read, by the same function that fills form.elements, so the two
        // agree.
        if (is_html_with_value(doc, node, "form")) return Value::number(static_cast<double>(form_controls_of(doc, node).size()));
        if (is_html_with_value(doc, node, "select")) return Value::number(static_cast<double>(select_options(doc, node).size()));
      }
      if (name == "labels" && owner_labelable(doc, node)) return wrap_list(handle, labels_of(doc, node));
      if (name == "submit" && is_html_with_value(doc, node, "form")) return shared_named_native(form_submit_native, "submit", 0);
      break;
    case 7:
      if (name == "control" && is_html_with_value(doc, node, "label")) {
        std::optional<size_t> control = label_control(doc, node);
        return control ? Value::new_dom_node(handle, *control) : Value::null();
      }
      break;
    case 8:
      if (name == "elements") {
        if (is_html_with_value(doc, node, "form")) return form_elements(handle, doc, form_controls_of(doc, node));
        if (is_html_with_value(doc, node, "fieldset")) {
          // A fieldset's elements go by nesting alone: listed descendants count whichever form
          // owns them, and image inputs are kept, unlike in a form's elements.
          std::vector<size_t> below, listed;
          elements_in_tree_order(doc, node, below);
          for (size_t n : below)
            if (n != node && owner_is_listed(doc, n)) listed.push_back(n);
          return form_elements(handle, doc, listed);
        }
      }
      break;
    case 11:
      if (name == "valueAsDate" && is_html_with_value(doc, node, "input")) {
        const std::string type = owner_input_type(doc, node);
        // Types without a Date value read as null, not as an error; the setter in
        // write_form_member throws for the same types.
        if (!has_date_value(type)) return Value::null();
        double v = value_as_number_of(doc, node, type);
        if (type == "month" && std::isfinite(v)) v = make_date(make_day(1970 + std::floor(v / 12), std::fmod(v, 12), 1), 0);
        return std::isfinite(v) ? make_date_object(v) : Value::null();
      }
      break;
    case 13:
      if (name == "valueAsNumber" && is_html_with_value(doc, node, "input"))
        return Value::number(value_as_number_of(doc, node, owner_input_type(doc, node)));
      if (name == "requestSubmit" && is_html_with_value(doc, node, "form"))
        return shared_named_native(form_request_submit_native, "requestSubmit", 0);
      break;
    case 15:
      if (name == "selectedOptions" && is_html_with_value(doc, node, "select")) {
        std::vector<size_t> chosen;
        for (size_t o : select_options(doc, node))
          if (option_selected(doc, o)) chosen.push_back(o);
        return wrap_list(handle, chosen);
      }
      break;
    default: break;
  }
  return Value();
}

std::optional<Completion> write_form_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                            const Value& v) {
  // nullopt tells the caller that the write was not taken here, which differs from a normal
  // completion. It is also the answer for value and defaultValue on an input: on this path they
  // belong to output elements only.
  if (name != "valueAsNumber" && name != "valueAsDate" && name != "value" && name != "defaultValue") return std::nullopt;
  std::string type;
  bool output = false;
  {
    // What the later steps need is copied out within this block, so the borrow is over before
    // script values are converted or the control is written.
    auto d = doc->borrow();
    output = is_html_with_value(*d, node, "output");
    if (!output && (!is_html_with_value(*d, node, "input") || name == "value" || name == "defaultValue")) return std::nullopt;
    if (!output) type = owner_input_type(*d, node);
  }
  if (output) {
    if (name != "value" && name != "defaultValue") return std::nullopt;
    return write_output_member(doc, node, name, v);
  }
  if (name == "valueAsNumber") {
    const double n = v.to_number();
    if (!std::isfinite(n)) return throw_error("TypeError: The value provided is not finite.");
    if (type != "number" && type != "range" && type != "date" && type != "time" && type != "datetime-local" && type != "month")
      return Completion::thrown_value(new_dom_exception("InvalidStateError", "This input element does not support Number values."));
    // The number goes through the text form of its type, so what is stored is a value string like
    // one a page could write itself: 0 on a date input stores "1970-01-01".
    set_value_by_script(doc, node, value_text_of_number(type, n));
    return Completion::normal(Value());
  }
  if (!has_date_value(type))
    return Completion::thrown_value(new_dom_exception("InvalidStateError", "This input element does not support Date values."));
  double t = std::numeric_limits<double>::quiet_NaN();
  // A Date is recognised by its own "__time__" property, which holds its milliseconds. null is let
  // through with `t` still NaN, which value_text_of_number turns into an empty value, so assigning
  // null clears the control. Anything else is a TypeError.
  if (std::optional<Value> time = v.is_object() ? get_own(v, "__time__") : std::nullopt) t = time->to_number();
  else if (!v.is_null()) return throw_error("TypeError: The provided value is not of type 'Date'.");
  if (type == "month" && std::isfinite(t)) {
    const DateFields f = date_fields_of_ms(static_cast<int64_t>(t));
    // Month inputs use the month count and not milliseconds, so the date is reduced first: any day
    // in March 2024 becomes 54 * 12 + 2 = 650, which is written as "2024-03".
    t = (static_cast<double>(f.year) - 1970) * 12.0 + static_cast<double>(f.month - 1);
  }
  set_value_by_script(doc, node, value_text_of_number(type, t));
  return Completion::normal(Value());
}

// The default text must be read before the override is cleared, because afterwards
// output_default_value would return the current text and the reset would change nothing. With the
// override gone, the next write to value saves a default again.
void reset_output(const dom::SharedDocument& doc, size_t node) {
  std::string text;
  {
    auto d = doc->borrow();
    text = output_default_value(doc, *d, node).to_string();
  }
  set_node_expando(doc, node, kOutputDefaultKey, Value::null());
  write_text_content(doc, node, text, true);
}

}  // namespace js
