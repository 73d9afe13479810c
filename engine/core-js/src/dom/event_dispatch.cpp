// Script dispatch of an event through the tree (DOM Standard §2.9
// "dispatch"): capture from the root down to the target's parent, the
// target itself, then, when the event bubbles, back up to the root. The
// listeners of a node are copied out of the list before any of them runs,
// so a listener that adds or removes listeners changes the next node on;
// the step limit bounds a dispatch storm started from inside listeners.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/event_dispatch.h"
#include "dom/event_handlers.h"
#include "dom/listener_registry.h"
#include "dom/query_natives.h"
#include "dom/radio_groups.h"
#include "dom/element_queries.h"
#include "dom/form_data.h"
#include "js/page_location.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/conversions.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/input_delivery.h"
#include "js/vm.h"
#include "js/env.h"
#include "url/host.h"
#include "url/url.h"

namespace js {

namespace {

enum class Phase : uint8_t { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

// Set while an exception is being reported, so an error listener that
// throws is only a console line.
thread_local bool& t_reporting_exception = vm_thread_state().REPORTING_EXCEPTION;

bool slot_is_true(const Value& event, std::string_view key) {
  std::optional<Value> v = get_own(event, key);
  return v && v->is_bool() && v->as_bool();
}

// The target first, then each ancestor up to the top of its tree, then the
// window when that top is a document with one (HTML §7.2: a Document's
// event parent is its Window, except for load events).
std::vector<size_t> propagation_path(const dom::SharedDocument& doc, size_t target, bool load) {
  std::vector<size_t> path{target};
  if (target == kWindowNode) return path;
  bool at_root = false;
  {
    auto d = doc->borrow();
    for (std::optional<size_t> p = d->parent(target); p && path.size() <= kMaxDocumentNodes; p = d->parent(*p))
      path.push_back(*p);
    at_root = path.back() == d->root();
  }
  if (at_root && !load && has_window(doc)) path.push_back(kWindowNode);
  return path;
}

Value target_wrapper(const dom::SharedDocument& doc, size_t node) {
  if (node != kWindowNode) return Value::new_dom_node(doc, node);
  return Value::new_window(doc, doc->borrow()->root());
}

// Which of a node's listeners a pass calls: the capturing ones, the others,
// or at the target both, capturing ones first, from one copy of the list
// (a listener added by one there waits for the next dispatch, as browsers
// have it).
enum class Pass : uint8_t { Capture, Bubble, Both };

// Calls the listeners of one node that the pass takes; false once the
// event's immediate propagation was stopped. The phase is what eventPhase
// reads.
bool invoke_node_listeners(Vm& vm, const dom::SharedDocument& doc, size_t node, const Value& event, Phase phase,
                           Pass pass) {
  Value current = target_wrapper(doc, node);
  set_property(event, "currentTarget", current);
  set_property(event, "eventPhase", Value::number(static_cast<double>(phase)));
  const std::string type = get_member(event, "type").to_string();
  prepare_handler_for_dispatch(doc, node, type);
  const uint64_t removals = listener_removal_count();
  std::vector<ListenerRegistration> listeners = listeners_of(doc.get(), node, type);
  if (pass == Pass::Both)
    std::stable_partition(listeners.begin(), listeners.end(), [](const ListenerRegistration& r) { return r.capture; });
  for (const ListenerRegistration& r : listeners) {
    if ((pass == Pass::Capture && !r.capture) || (pass == Pass::Bubble && r.capture)) continue;
    // DOM §2.9 "inner invoke": a listener removed meanwhile is skipped.
    if (listener_removal_count() != removals && !listener_registered(r)) continue;
    if (r.once && !take_once_listener(doc.get(), node, type, r.listener, r.capture)) continue;
    if (r.passive) set_property(event, "__in_passive__", Value::boolean(true));
    Completion c = invoke_registration(vm, doc, r, current, event);
    if (r.passive) (void)delete_property(event, "__in_passive__");
    if (c.thrown) {
      if (vm.step_limit && vm.steps > vm.step_limit) return false;
      report_exception_to_window(vm, doc, c.value, "Uncaught " + c.value.to_string());
    }
    if (slot_is_true(event, "__stopped_now__")) return false;
  }
  return true;
}

bool is_html_tag(const dom::Document& doc, size_t node, std::string_view tag) {
  if (!doc.contains(node)) return false;
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

bool is_disabled_control_impl(const dom::Document& doc, size_t node) {
  static constexpr std::string_view kControls[] = {"button", "input", "select", "textarea", "fieldset"};
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  if (!e || e->ns != dom::kHtmlNamespace) return false;
  if (std::find(std::begin(kControls), std::end(kControls), e->tag) == std::end(kControls)) return false;
  if (doc.has_attribute(node, "disabled")) return true;
  std::optional<size_t> child = node;
  for (std::optional<size_t> at = doc.parent(node); at && child; child = at, at = doc.parent(*at)) {
    if (!is_html_tag(doc, *at, "fieldset") || !doc.has_attribute(*at, "disabled")) continue;
    // The fieldset's first legend child keeps its controls enabled.
    std::optional<size_t> first_legend;
    for (size_t c : doc.node(*at).children)
      if (is_html_tag(doc, c, "legend")) {
        first_legend = c;
        break;
      }
    if (first_legend != child) return true;
  }
  return false;
}

std::string input_type(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  if (!e || e->ns != dom::kHtmlNamespace || e->tag != "input") return std::string();
  return base::to_ascii_lower(doc.get_attribute(node, "type").value_or("text"));
}

// HTML §4.10.5.1 and the elements' sections: the elements whose click has
// an activation behavior (links, buttons, labels, summaries and the inputs
// that act on a click).
bool has_activation_behavior(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  if (!e || e->ns != dom::kHtmlNamespace) return false;
  if (e->tag == "a" || e->tag == "area") return doc.has_attribute(node, "href");
  if (e->tag == "button" || e->tag == "label" || e->tag == "summary") return true;
  if (e->tag != "input") return false;
  static constexpr std::string_view kActing[] = {"checkbox", "radio", "submit", "reset", "button", "image", "file", "color"};
  const std::string type = input_type(doc, node);
  return std::find(std::begin(kActing), std::end(kActing), type) != std::end(kActing);
}

// DOM §2.9 "dispatch": a MouseEvent named click activates the target, or
// for a bubbling one the nearest ancestor with an activation behavior.
std::optional<size_t> activation_target(const dom::SharedDocument& handle, const std::vector<size_t>& path,
                                        const Value& event) {
  if (path[0] == kWindowNode) return std::nullopt;
  if (get_member(event, "type").to_string() != "click" || !slot_is_true(event, "__mouse_event__")) return std::nullopt;
  auto d = handle->borrow();
  if (has_activation_behavior(*d, path[0])) return path[0];
  if (!slot_is_true(event, "bubbles")) return std::nullopt;
  for (size_t i = 1; i < path.size() && path[i] != kWindowNode; ++i)
    if (has_activation_behavior(*d, path[i])) return path[i];
  return std::nullopt;
}

// While set, the inputs whose checkedness a click's activation changed.
thread_local std::vector<size_t>*& t_checkedness_log = vm_thread_state().CHECKEDNESS_LOG;

struct PreActivation {
  size_t node = 0;
  std::string type;  // "checkbox" or "radio"; empty: nothing was changed
  bool was_checked = false;
  // A radio button's group member that was checked before the click.
  std::optional<size_t> was_checked_in_group;
};

// The legacy-pre-activation behavior of checkboxes (toggle) and radio
// buttons (check, the rest of the group unchecked), kept so a cancelled
// click can be undone.
PreActivation run_pre_activation(const dom::SharedDocument& handle, size_t node) {
  PreActivation pre{node, std::string(), false, std::nullopt};
  auto d = handle->borrow();
  std::string type = input_type(*d, node);
  if (type != "checkbox" && type != "radio") return pre;
  pre.type = std::move(type);
  pre.was_checked = input_checkedness(*d, node);
  if (pre.type == "checkbox") {
    set_input_checkedness(node, !pre.was_checked);
    return pre;
  }
  for (size_t other : radio_group_others(*d, node)) {
    if (!input_checkedness(*d, other)) continue;
    if (!pre.was_checked_in_group) pre.was_checked_in_group = other;
    set_input_checkedness(other, false);
  }
  set_input_checkedness(node, true);
  return pre;
}

bool is_connected(const dom::SharedDocument& handle, size_t node) {
  auto d = handle->borrow();
  std::optional<size_t> n = node;
  for (size_t steps = 0; n && steps <= kMaxDocumentNodes; ++steps, n = d->parent(*n))
    if (*n == d->root()) return true;
  return false;
}

// After the click: a cancelled one restores the checkedness (the legacy-
// canceled-activation behavior); otherwise a connected checkbox or radio
// button fires input and change, both bubbling.
void finish_activation(Vm& vm, const dom::SharedDocument& handle, const PreActivation& pre, bool cancelled) {
  if (pre.type.empty()) return;
  if (cancelled) {
    set_input_checkedness(pre.node, pre.was_checked);
    if (pre.was_checked_in_group) set_input_checkedness(*pre.was_checked_in_group, true);
    return;
  }
  if (t_checkedness_log) {
    t_checkedness_log->push_back(pre.node);
    if (pre.was_checked_in_group) t_checkedness_log->push_back(*pre.was_checked_in_group);
  }
  if (!is_connected(handle, pre.node)) return;
  // A radio button that was checked already changed nothing.
  if (pre.type == "radio" && pre.was_checked) return;
  for (const char* type : {"input", "change"}) {
    Value event = make_event_object(type, {{"bubbles", Value::boolean(true)}});
    if (Completion c = dispatch_event_at(vm, handle, pre.node, event); c.thrown) return;
  }
}

// HTML §4.10.1: the labelable elements.
bool is_labelable(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  if (!e || e->ns != dom::kHtmlNamespace) return false;
  static constexpr std::string_view kLabelable[] = {"button", "meter", "output", "progress", "select", "textarea"};
  if (std::find(std::begin(kLabelable), std::end(kLabelable), e->tag) != std::end(kLabelable)) return true;
  return e->tag == "input" && input_type(doc, node) != "hidden";
}

// HTML §4.10.4: the element the for attribute names (the first with that
// id in the label's tree) when it is labelable; without the attribute, the
// first labelable descendant in tree order.
std::optional<size_t> labeled_control(const dom::Document& doc, size_t label) {
  if (std::optional<std::string_view> id = doc.get_attribute(label, "for")) {
    size_t top = label;
    for (size_t steps = 0; steps <= kMaxDocumentNodes; ++steps) {
      std::optional<size_t> up = doc.parent(top);
      if (!up) break;
      top = *up;
    }
    std::optional<size_t> named = first_descendant_with_id(doc, top, *id);
    if (named && is_labelable(doc, *named)) return named;
    return std::nullopt;
  }
  std::vector<size_t> below;
  elements_in_tree_order(doc, label, below);
  for (size_t n : below)
    if (n != label && is_labelable(doc, n)) return n;
  return std::nullopt;
}

// HTML §4.10.6 and §4.10.5.1.18: a button in the Submit Button state
// (type missing, invalid or "submit"), an input of type submit or image.
bool is_submit_button(const dom::Document& doc, size_t node) {
  if (is_html_tag(doc, node, "input")) {
    const std::string type = input_type(doc, node);
    return type == "submit" || type == "image";
  }
  if (!is_html_tag(doc, node, "button")) return false;
  const std::string type = base::to_ascii_lower(doc.get_attribute(node, "type").value_or("submit"));
  return type != "reset" && type != "button";
}

// Set while a label hands its click on, so labels nested in labels do
// not hand it on again.
thread_local bool& t_forwarding_label_click = vm_thread_state().FORWARDING_LABEL_CLICK;

thread_local std::vector<std::string>& t_navigation_requests = vm_thread_state().NAVIGATION_REQUESTS;

// Past this many unread requests the oldest ones go.
constexpr size_t kMaxNavigationRequests = 64;

// HTML §4.6.5 "follow the hyperlink", up to the URL it would navigate to:
// the href resolved against the document URL, recorded for the embedder.
// A javascript: URL is not a navigation: its percent-decoded script runs in
// the page's realm (HTML §7.4.2.3.3 "evaluate a javascript: URL").
void record_navigation_request(Vm& vm, const dom::SharedDocument& handle, size_t anchor) {
  std::string href;
  {
    auto d = handle->borrow();
    std::optional<std::string_view> h = d->get_attribute(anchor, "href");
    if (!h) return;
    href = std::string(base::trim_ascii_space(*h));
  }
  std::optional<url::Url> base_url = url::parse(document_url());
  std::optional<url::Url> target = url::parse(href, base_url ? &*base_url : nullptr);
  if (!target) return;
  if (target->scheme == "javascript") {
    const std::string serialized = target->serialize();
    Completion c = compile_and_run(vm, url::percent_decode(std::string_view(serialized).substr(11)), Env::new_root());
    if (c.thrown) push_console_line(4, uncaught_summary(c.value));
    return;
  }
  record_navigation_url(target->serialize());
}

// The activation behaviours past the check marks: a label clicks its
// control, a link asks for its navigation.
void run_activation_behavior(Vm& vm, const dom::SharedDocument& handle, size_t node, const Value& event) {
  std::string tag;
  std::optional<size_t> control, submit_form;
  {
    auto d = handle->borrow();
    const dom::ElementData* e = d->node(node).element();
    if (!e) return;
    tag = e->tag;
    if (tag == "label") {
      control = labeled_control(*d, node);
      if (control && d->has_attribute(*control, "disabled")) control.reset();
    }
    if (is_submit_button(*d, node) && !is_disabled_control_impl(*d, node)) submit_form = form_owner(*d, node);
  }
  if (tag == "a" || tag == "area") {
    record_navigation_request(vm, handle, node);
    return;
  }
  // A form that is not connected cannot navigate, so does not submit.
  if (submit_form && is_connected(handle, *submit_form)) {
    // HTML §4.10.21.3 "submit", up to the submit event: the request it
    // would make is not sent.
    Value submit = make_event_object("submit", {{"bubbles", Value::boolean(true)},
                                                {"cancelable", Value::boolean(true)},
                                                {"isTrusted", Value::boolean(slot_is_true(event, "__trusted__"))},
                                                {"submitter", Value::new_dom_node(handle, node)}});
    Completion c = dispatch_event_at(vm, handle, *submit_form, submit);
    if (c.thrown) push_console_line(4, "Uncaught " + c.value.to_string());
    else if (c.value.to_boolean()) plan_form_navigation(handle, *submit_form, node);
    return;
  }
  if (tag != "label" || !control || t_forwarding_label_click) return;
  std::vector<std::pair<std::string, Value>> fields = mouse_event_fields();
  fields.emplace_back("bubbles", Value::boolean(true));
  fields.emplace_back("cancelable", Value::boolean(true));
  fields.emplace_back("composed", Value::boolean(true));
  fields.emplace_back("isTrusted", Value::boolean(slot_is_true(event, "__trusted__")));
  fields.emplace_back("detail", Value::number(1));
  Value click = make_event_object("click", std::move(fields));
  t_forwarding_label_click = true;
  Completion c = dispatch_event_at(vm, handle, *control, click);
  t_forwarding_label_click = false;
  if (c.thrown) push_console_line(4, "Uncaught " + c.value.to_string());
}

}  // namespace

void plan_form_navigation(const dom::SharedDocument& handle, size_t form, std::optional<size_t> submitter) {
  std::string action, method;
  std::vector<std::pair<std::string, std::string>> entries;
  {
    auto d = handle->borrow();
    if (!d->contains(form)) return;
    auto attribute = [&](std::string_view name) -> std::string {
      if (submitter && d->contains(*submitter))
        if (std::optional<std::string_view> v = d->get_attribute(*submitter, "form" + std::string(name)))
          return std::string(base::trim_ascii_space(*v));
      std::optional<std::string_view> v = d->get_attribute(form, name);
      return v ? std::string(base::trim_ascii_space(*v)) : std::string();
    };
    action = attribute("action");
    method = base::to_ascii_lower(attribute("method"));
    entries = form_entry_list(*d, form);
    if (submitter && d->contains(*submitter))
      if (std::optional<std::string_view> name = d->get_attribute(*submitter, "name"); name && !name->empty()) {
        std::optional<std::string_view> value = d->get_attribute(*submitter, "value");
        entries.emplace_back(std::string(*name), value ? std::string(*value) : std::string());
      }
  }
  if (method == "post" || method == "dialog") return;
  std::optional<url::Url> base_url = url::parse(document_url());
  std::optional<url::Url> target = action.empty() && base_url ? base_url : url::parse(action, base_url ? &*base_url : nullptr);
  if (!target || target->scheme == "javascript") return;
  target->query = serialize_query_pairs(entries);
  target->fragment.reset();
  record_navigation_url(target->serialize());
}

void submit_implicitly(Vm& vm, const dom::SharedDocument& handle, size_t field) {
  std::optional<size_t> form, button;
  size_t fields = 0;
  {
    auto d = handle->borrow();
    if (!d->contains(field) || !is_html_tag(*d, field, "input")) return;
    form = form_owner(*d, field);
    if (!form) return;
    std::vector<size_t> below;
    elements_in_tree_order(*d, *form, below);
    for (size_t n : below) {
      if (!button && is_submit_button(*d, n)) button = n;
      if (is_html_tag(*d, n, "input")) {
        std::optional<std::string_view> type = d->get_attribute(n, "type");
        const std::string t = type ? base::to_ascii_lower(*type) : std::string("text");
        if (t == "text" || t == "search" || t == "url" || t == "tel" || t == "email" || t == "password" ||
            t == "date" || t == "month" || t == "week" || t == "time" || t == "datetime-local" || t == "number")
          ++fields;
      }
    }
    if (button && is_disabled_control_impl(*d, *button)) return;
  }
  if (button) {
    std::vector<std::pair<std::string, Value>> fields = mouse_event_fields();
    fields.emplace_back("bubbles", Value::boolean(true));
    fields.emplace_back("cancelable", Value::boolean(true));
    fields.emplace_back("composed", Value::boolean(true));
    fields.emplace_back("isTrusted", Value::boolean(true));
    Value click = make_event_object("click", std::move(fields));
    Completion c = dispatch_event_at(vm, handle, *button, click);
    if (c.thrown) push_console_line(4, "Uncaught " + c.value.to_string());
    return;
  }
  if (fields > 1) return;
  Value submit = make_event_object("submit", {{"bubbles", Value::boolean(true)},
                                              {"cancelable", Value::boolean(true)},
                                              {"isTrusted", Value::boolean(true)},
                                              {"submitter", Value::null()}});
  Completion c = dispatch_event_at(vm, handle, *form, submit);
  if (c.thrown) push_console_line(4, "Uncaught " + c.value.to_string());
  else if (c.value.to_boolean()) plan_form_navigation(handle, *form, std::nullopt);
}

// The nearest form ancestor (the form attribute is not followed).
std::optional<size_t> form_owner(const dom::Document& doc, size_t node) {
  std::optional<size_t> at = doc.parent(node);
  for (size_t steps = 0; at && steps <= kMaxDocumentNodes; ++steps, at = doc.parent(*at))
    if (is_html_tag(doc, *at, "form")) return at;
  return std::nullopt;
}

CheckednessLog::CheckednessLog() : previous_(std::exchange(t_checkedness_log, &nodes)) {}
CheckednessLog::~CheckednessLog() { t_checkedness_log = previous_; }

std::vector<std::string> take_navigation_requests() { return std::exchange(t_navigation_requests, {}); }

void record_navigation_url(std::string url) {
  if (t_navigation_requests.size() >= kMaxNavigationRequests) t_navigation_requests.erase(t_navigation_requests.begin());
  t_navigation_requests.push_back(std::move(url));
}

bool is_disabled_control(const dom::Document& doc, size_t node) { return is_disabled_control_impl(doc, node); }

bool input_checkedness(const dom::Document& doc, size_t node) {
  if (std::optional<Value> set = node_expando(node, "__checkedness")) return set->to_boolean();
  return doc.has_attribute(node, "checked") && !checked_attribute_overridden(doc, node);
}

void set_input_checkedness(size_t node, bool checked) {
  std::optional<Value> before = node_expando(node, "__checkedness");
  set_node_expando(node, "__checkedness", Value::boolean(checked));
  // :checked styles and the box's look follow: a change of the page.
  if (!before || before->to_boolean() != checked) count_document_change();
}

void report_exception_to_window(Vm& vm, const dom::SharedDocument& doc, const Value& thrown, std::string console_line) {
  // An exception while one is reported goes to the console only, after the
  // report it interrupted (as chromium writes them).
  static thread_local std::vector<std::string> t_lines_after_report;
  if (t_reporting_exception) {
    t_lines_after_report.push_back(std::move(console_line));
    return;
  }
  t_reporting_exception = true;
  // HTML §8.1.4.6 "report an exception": the event names the script and the
  // line and column where the value was thrown (else where the error was
  // made); a handler that cancels it keeps it off the console.
  const std::optional<StackFrameSite> site = where_thrown(thrown);
  std::string filename = site && !site->url.empty() ? site->url : document_url();
  const double line = site ? site->place.line : 0, column = site ? site->place.column : 0;
  Value event = make_error_event(uncaught_summary(thrown), std::move(filename), line, column, thrown);
  Completion c = dispatch_event_at(vm, doc, 0, event);
  t_reporting_exception = false;
  if (!get_member(event, "defaultPrevented").to_boolean()) push_console_line(4, console_line);
  if (c.thrown) push_console_line(4, "Uncaught " + c.value.to_string());
  for (std::string& after : std::exchange(t_lines_after_report, {})) push_console_line(4, after);
}

Completion dispatch_event_at(Vm& vm, const dom::SharedDocument& doc, size_t target, const Value& event) {
  if (!event.is_object()) return throw_error("TypeError: dispatchEvent: the argument is not an Event");
  if (slot_is_true(event, "__dispatching__"))
    return Completion::thrown_value(new_dom_exception("InvalidStateError", "the event is already being dispatched"));
  set_property(event, "__dispatching__", Value::boolean(true));
  set_property(event, "target", target_wrapper(doc, target));
  set_property(event, "srcElement", target_wrapper(doc, target));
  const std::vector<size_t> path = propagation_path(doc, target, get_member(event, "type").to_string() == "load");
  // A window's listeners hear what is dispatched at its document even when
  // it does not bubble, as when the window was the document's own wrapper.
  const bool bubbles =
      slot_is_true(event, "bubbles") || (path.size() == 2 && path[1] == kWindowNode && path[0] != kWindowNode);
  std::optional<PreActivation> pre;
  const std::optional<size_t> activated = activation_target(doc, path, event);
  if (activated) pre = run_pre_activation(doc, *activated);
  bool going = !slot_is_true(event, "__stopped__");
  // DOM §2.9: capture listeners from the root down to the target (at the
  // target too), then the target's other listeners and, when the event
  // bubbles, the bubble listeners back up to the root.
  for (size_t i = path.size(); going && i-- > 1;) {
    going = invoke_node_listeners(vm, doc, path[i], event, Phase::Capturing, Pass::Capture) &&
            !slot_is_true(event, "__stopped__");
  }
  if (going)
    going = invoke_node_listeners(vm, doc, target, event, Phase::AtTarget, Pass::Both) &&
            !slot_is_true(event, "__stopped__");
  for (size_t i = 1; going && bubbles && i < path.size(); ++i)
    going = invoke_node_listeners(vm, doc, path[i], event, Phase::Bubbling, Pass::Bubble) &&
            !slot_is_true(event, "__stopped__");
  // DOM Standard "dispatch", the last steps: the phase, current target and
  // flags are cleared, so the same event can be dispatched again.
  set_property(event, "eventPhase", Value::number(0));
  set_property(event, "currentTarget", Value::null());
  (void)delete_property(event, "__dispatching__");
  (void)delete_property(event, "__stopped__");
  (void)delete_property(event, "__stopped_now__");
  if (vm.step_limit && vm.steps > vm.step_limit) return throw_error("RangeError: step limit exceeded");
  const bool cancelled = slot_is_true(event, "defaultPrevented");
  if (pre) finish_activation(vm, doc, *pre, cancelled);
  if (activated && !cancelled) run_activation_behavior(vm, doc, *activated, event);
  return Completion::normal(Value::boolean(!cancelled));
}

Completion dispatch_event_arm(Vm& vm, const Value& given_self, const Value* args, size_t argc) {
  Value self = given_self;
  // A bare dispatchEvent(...) call is the window's.
  if (self.is_undefined())
    if (auto it = vm.globals.find("window"); it != vm.globals.end()) self = it->second;
  if (!is_node_wrapper(self)) return Completion::normal(Value::boolean(true));
  const Value event = arg_at(args, argc, 0);
  if (Completion checked = prepare_script_dispatch(event); checked.thrown) return checked;
  return dispatch_event_at(vm, self.dom_document(), listener_node_of(self), event);
}

Completion element_click_arm(Vm& vm, const Value& self) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  {
    // HTML §6.4 click(): a disabled form control does nothing.
    auto d = self.dom_document()->borrow();
    if (is_disabled_control(*d, self.dom_node())) return Completion::normal(Value());
  }
  std::vector<std::pair<std::string, Value>> fields = mouse_event_fields();
  fields.emplace_back("bubbles", Value::boolean(true));
  fields.emplace_back("cancelable", Value::boolean(true));
  fields.emplace_back("composed", Value::boolean(true));
  Value event = make_event_object("click", std::move(fields));
  Completion c = dispatch_event_at(vm, self.dom_document(), self.dom_node(), event);
  if (c.thrown) return c;
  return Completion::normal(Value());
}

}  // namespace js
