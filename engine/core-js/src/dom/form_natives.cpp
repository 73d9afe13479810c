// Select add and remove go through the node's own insertBefore and remove,
// so that their checks, change notes and observer records are those of any
// tree change. Form reset restores what script or the user changed: values
// to the default noted before their first change, checkedness to the
// checked attribute, option selectedness to the selected attribute.
#include "dom/control_values.h"
#include "dom/form_members.h"
#include "dom/form_natives.h"

#include <cmath>
#include <vector>

#include "dom/constraint_validity.h"
#include "dom/element_queries.h"
#include "dom/event_dispatch.h"
#include "dom/query_natives.h"
#include "dom/range_natives.h"
#include "dom/select_state.h"
#include "dom/shared_document.h"
#include "dom/text_selection.h"
#include "dom/tree_intrinsics.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/vm.h"

namespace js {

namespace {

// Supplies the natives behind a select's add, remove, item and namedItem and a form's reset,
// chosen by member name and element tag in read_form_method. The natives that change the tree
// first work out their target nodes under a borrow kept in an inner scope, and make the change
// once that scope has closed. Node numbers or wrappers carry the result from the first stage to
// the second. A reset runs the page's event listeners before it gathers the controls, then
// restores them one at a time.
bool is_html_form_part(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// WebIDL long: ToNumber, truncated and wrapped to 32 bits.
double webidl_long(const Value& v) {
  const double d = v.to_number();
  // NaN and the infinities become 0 here, since fmod of an infinity would give NaN and no index.
  if (!std::isfinite(d)) return 0;
  // fmod keeps the sign of its input, so the next line lifts negatives into 0 to 2^32 and the last
  // one folds the upper half back down. For example 4294967297 gives 1, while -1 becomes
  // 4294967295 and then -1 again.
  const double wrapped = std::fmod(std::trunc(d), 4294967296.0);
  const double positive = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
  return positive >= 2147483648.0 ? positive - 4294967296.0 : positive;
}

// ChildNode remove() of the node: it leaves its parent, with the notes.
Completion call_intrinsic_remove(const Value& node) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  // Called by intrinsic id and not by a lookup of "remove": on a select that name stands for
  // select_remove_native, which comes back here when it has no argument.
  Completion c = call_dom_intrinsic(*vm, IntrinsicId::RemoveNode, node, nullptr, 0);
  return c.thrown ? c : Completion::normal(Value());
}

Completion call_method(const Value& self, std::string_view name, std::vector<Value> args) {
  Vm* vm = current_vm();
  // The method is found through an ordinary member lookup; when the result can't be called, the
  // call quietly yields undefined.
  Value method = get_member(self, name);
  if (!vm || !is_callable(method)) return Completion::normal(Value());
  return call_function(*vm, method, self, args.data(), args.size());
}

// HTML select.add(element, before): an option or optgroup goes before the
// reference (a descendant element, or the option at an index), else at the
// end of the select.
Completion select_add_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  const Value& element = arg_at(args, argc, 0);
  const Value& before = arg_at(args, argc, 1);
  const dom::SharedDocument& doc = self.dom_document();
  const size_t select = self.dom_node();
  // These defaults append: insertBefore with a null reference puts the element last among the
  // select's children.
  Value parent = self, reference = Value::null();
  {
    auto d = doc->borrow();
    // The documents are compared before the element's node number is used, because a number has
    // meaning only within its own document.
    if (!is_node_wrapper(element) || element.dom_document() != doc ||
        (!is_html_form_part(*d, element.dom_node(), "option") && !is_html_form_part(*d, element.dom_node(), "optgroup")))
      return throw_error(
          "TypeError: Failed to execute 'add' on 'HTMLSelectElement': The provided value is not of type "
          "'(HTMLOptGroupElement or HTMLOptionElement)'.");
    // The climb starts at the select and follows parents to the top, so an option or optgroup that
    // contains the select is caught before any move could form a cycle.
    for (std::optional<size_t> at = select; at; at = d->node(*at).parent)
      if (*at == element.dom_node())
        return Completion::thrown_value(
            new_dom_exception("HierarchyRequestError", "The new element is an ancestor of the select."));
    if (is_node_wrapper(before)) {
      bool inside = false;
      // The climb starts at the parent of `before`, so the select itself doesn't count as inside.
      // A node of another document ends the loop at once and gets the NotFoundError too.
      for (std::optional<size_t> at = d->contains(before.dom_node()) ? d->node(before.dom_node()).parent : std::nullopt;
           at && before.dom_document() == doc; at = d->node(*at).parent)
        if (*at == select) inside = true;
      if (!inside)
        return Completion::thrown_value(
            new_dom_exception("NotFoundError", "The node before which the new element is to be inserted is not in this select."));
      // An element placed before itself stays where it is; this comes after the check above, so it
      // must already be in the select.
      if (before.dom_node() == element.dom_node()) return Completion::normal(Value());
      reference = before;
    } else if (before.is_number()) {
      const double index = before.to_number();
      const std::vector<size_t> options = select_options(*d, select);
      // With three options, index 1 picks the second, while -1, 3 and NaN fail the test and leave
      // the reference null, which appends. The bounds are tested as doubles, so the cast stays in
      // range.
      if (index >= 0 && index < static_cast<double>(options.size()))
        reference = Value::new_dom_node(doc, options[static_cast<size_t>(index)]);
    }
    if (!reference.is_null()) {
      // insertBefore needs the reference's direct parent as its receiver. For an option within an
      // optgroup that is the optgroup, and the new element lands there too.
      const std::optional<size_t> p = d->node(reference.dom_node()).parent;
      if (p) parent = Value::new_dom_node(doc, *p);
    }
  }
  Completion c = call_method(parent, "insertBefore", {element, reference});
  return c.thrown ? c : Completion::normal(Value());
}

// HTML select.remove(): without an argument the select leaves its parent;
// remove(index) takes out the option at that index, and an index outside
// the options does nothing.
Completion select_remove_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  // The argument count decides, not the value: remove(undefined) goes on to the conversion,
  // becomes 0 and takes out the first option.
  if (argc == 0) return call_intrinsic_remove(self);
  const double index = webidl_long(args[0]);
  Value option;
  {
    auto d = self.dom_document()->borrow();
    const std::vector<size_t> options = select_options(*d, self.dom_node());
    if (index < 0 || index >= static_cast<double>(options.size())) return Completion::normal(Value());
    // The wrapper is made under the borrow but used after it, so the tree isn't borrowed while the
    // option is removed.
    option = Value::new_dom_node(self.dom_document(), options[static_cast<size_t>(index)]);
  }
  return call_intrinsic_remove(option);
}

// HTML select.item(index) and namedItem(name), over the select's options.
Completion select_item_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  // Without an argument the first option is returned. The index is unsigned, so the upper bound
  // alone needs a test.
  const double index = argc ? webidl_unsigned_long(args[0]) : 0;
  auto d = self.dom_document()->borrow();
  const std::vector<size_t> options = select_options(*d, self.dom_node());
  if (index >= static_cast<double>(options.size())) return Completion::normal(Value::null());
  return Completion::normal(Value::new_dom_node(self.dom_document(), options[static_cast<size_t>(index)]));
}

Completion select_named_item_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  // A missing argument turns into the text "undefined", as a script's conversion would, and can
  // match an option with that id.
  const std::string name = argc ? args[0].to_string() : std::string("undefined");
  auto d = self.dom_document()->borrow();
  // Without this, an empty name would match an option whose id or name attribute is present but
  // empty.
  if (name.empty()) return Completion::normal(Value::null());
  // Both attributes are tried on one option before the next, so an earlier option's name wins over
  // a later option's id.
  for (size_t option : select_options(*d, self.dom_node()))
    if (d->get_attribute(option, "id") == name || d->get_attribute(option, "name") == name)
      return Completion::normal(Value::new_dom_node(self.dom_document(), option));
  return Completion::normal(Value::null());
}

void reset_control(const dom::SharedDocument& doc, size_t control) {
  bool input = false, select = false, output = false;
  {
    // The tag flags outlive this borrow, so that the output and value resets below, which take the
    // document handle, run after it has ended.
    auto d = doc->borrow();
    input = is_html_form_part(*d, control, "input");
    select = is_html_form_part(*d, control, "select");
    output = is_html_form_part(*d, control, "output");
    if (input) set_input_checkedness(control, d->has_attribute(control, "checked"));
    if (select) {
      for (size_t option : select_options(*d, control))
        set_node_expando(option, "__selectedness", Value::boolean(d->has_attribute(option, "selected")));
      // Put back to false so that a mark set before the reset doesn't outlast it.
      set_node_expando(control, "__selection_cleared", Value::boolean(false));
    }
  }
  if (select) return;
  if (output) {
    reset_output(doc, control);
    return;
  }
  // From here the control is an input or a textarea. The flag is written only if one is found, so
  // an unedited control gains no entry.
  if (node_expando(doc, control, kUserEditedKey)) set_node_expando(doc, control, kUserEditedKey, Value::boolean(false));
  reset_control_value(doc, control);
}

// HTML form.reset(): a cancelable "reset" event at the form, then, unless
// it was cancelled, every control of the form is reset.
Completion form_reset_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  const dom::SharedDocument& doc = self.dom_document();
  Value event = make_event_object("reset", {{"bubbles", Value::boolean(true)}, {"cancelable", Value::boolean(true)}});
  // Dispatched before the controls are gathered, because listeners may add or remove some; the
  // list then reflects the tree they leave.
  Completion c = dispatch_event_at(*vm, doc, self.dom_node(), event);
  if (c.thrown) return c;
  if (get_member(event, "defaultPrevented").to_boolean()) return Completion::normal(Value());
  std::vector<size_t> controls;
  {
    auto d = doc->borrow();
    std::vector<size_t> below;
    elements_in_tree_order(*d, self.dom_node(), below);
    // Options aren't gathered: reset_control reaches them through their select.
    for (size_t n : below)
      if (is_html_form_part(*d, n, "input") || is_html_form_part(*d, n, "select") || is_html_form_part(*d, n, "textarea") ||
          is_html_form_part(*d, n, "output"))
        controls.push_back(n);
  }
  for (size_t control : controls) reset_control(doc, control);
  return Completion::normal(Value());
}

}  // namespace

// The tag is tested along with the name, so "remove" on a div or "reset" on an input yields
// undefined here.
Value read_form_method(const dom::Document& doc, size_t node, std::string_view name) {
  if (name == "add" && is_html_form_part(doc, node, "select")) return shared_native(select_add_native);
  if (name == "remove" && is_html_form_part(doc, node, "select")) return shared_native(select_remove_native);
  if (name == "item" && is_html_form_part(doc, node, "select")) return shared_native(select_item_native);
  if (name == "namedItem" && is_html_form_part(doc, node, "select")) return shared_native(select_named_item_native);
  if (name == "reset" && is_html_form_part(doc, node, "form")) return shared_native(form_reset_native);
  return Value();
}

}  // namespace js
