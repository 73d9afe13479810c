#pragma once
// Script dispatch of events through the node tree.
#include <cstddef>
#include <optional>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// Dispatches `event` (an Object) at the node; true unless a listener
// cancelled it. Throws TypeError for a non-object and InvalidStateError for
// an event already being dispatched.
Completion dispatch_event_at(Vm& vm, const dom::SharedDocument& doc, size_t target, const Value& event);
// HTML §4.10.21.3 "submit" past its event, for a form whose submit event
// went uncancelled: a GET form's navigation to its action with the entry
// list (the submitter's name and value among it) as the query, recorded for
// the embedder like a followed link. A POST form asks for nothing here.
void plan_form_navigation(const dom::SharedDocument& doc, size_t form, std::optional<size_t> submitter);
// HTML §4.10.21.2 implicit submission, for Enter in a text field: the form
// owner's default button (its first submit button) gets a click, else a
// form whose only text field it is submits with a submit event.
void submit_implicitly(Vm& vm, const dom::SharedDocument& doc, size_t field);
// HTML §8.1.4.6 "report an exception": an ErrorEvent (cancelable, with
// message, filename, lineno, colno and error) dispatched at the window; an
// exception while one is reported is not reported again. `console_line`
// is the console's report of it, written unless a handler cancels the event.
void report_exception_to_window(Vm& vm, const dom::SharedDocument& doc, const Value& thrown, std::string console_line);
// HTML §4.10.18.5: a disabled form control (its own attribute, or a
// disabled fieldset above it outside that fieldset's first legend).
bool is_disabled_control(const dom::Document& doc, size_t node);
// The nearest form ancestor (the form attribute is not followed).
std::optional<size_t> form_owner(const dom::Document& doc, size_t node);
// An input element's checkedness (HTML §4.10.5): what script or a click
// set, else whether it has the checked attribute.
bool input_checkedness(const dom::Document& doc, size_t node);
void set_input_checkedness(size_t node, bool checked);

// While one lives, the inputs whose checkedness a click's activation
// changed (not undone by a cancel) are listed in `nodes`.
struct CheckednessLog {
  CheckednessLog();
  ~CheckednessLog();
  CheckednessLog(const CheckednessLog&) = delete;
  CheckednessLog& operator=(const CheckednessLog&) = delete;
  std::vector<size_t> nodes;

 private:
  std::vector<size_t>* previous_;
};

// The intrinsic arms of `node.dispatchEvent(event)` and `element.click()`.
Completion dispatch_event_arm(Vm& vm, const Value& self, const Value* args, size_t argc);
Completion element_click_arm(Vm& vm, const Value& self);

}  // namespace js
