// The tree-changing built-ins of node wrappers: appendChild (which runs the
// inline scripts it inserted before it returns), remove and removeChild,
// createElement and createTextNode.
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "dom/binding_records.h"
#include "dom/custom_elements.h"
#include "dom/event_dispatch.h"
#include "dom/node_limits.h"
#include "dom/post_message.h"
#include "dom/query_natives.h"
#include "dom/tree_intrinsics.h"

#include "dom/post_message.h"
#include "dom/tree_natives.h"

#include "dom/qualified_names.h"
#include "js/builtins.h"
#include "js/env.h"
#include "js/streams.h"
#include "js/vm.h"

namespace js {

namespace {

// Runs the inline scripts an insertion queued, in order, each followed by a
// drain; external ones go back to the queue for the event loop.
void run_scripts_inserted_since(Vm& vm, const dom::SharedDocument& doc, size_t mark) {
  for (size_t script : take_inserted_scripts_after(mark)) {
    std::string text;
    bool external = false;
    {
      auto d = doc->borrow();
      external = d->has_attribute(script, "src");
      if (!external) text = script_text_of(*d, script);
    }
    if (external) {
      queue_inserted_script(script);
      continue;
    }
    if (base::trim_white_space(text).empty()) continue;
    note_started_script(script);
    // A thrown error is released unreported, as the page would not see it.
    (void)compile_and_run(vm, text, Env::new_root());
    run_host_events_and_jobs(vm);
  }
}

// DOM appendChild: pre-insert before no child, then the inline scripts the
// insertion queued run before the call returns.
Completion append_child_arm(Vm& vm, const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: appendChild: the receiver is not a Node");
  if (argc == 0 || !is_node_wrapper(args[0])) return throw_error("TypeError: appendChild: the argument is not a Node");
  const dom::SharedDocument& doc = self.dom_document();
  const size_t mark = pending_inserted_scripts().size();
  Completion placed = pre_insert(doc, self.dom_node(), args[0], std::nullopt);
  if (placed.thrown) return placed;
  run_scripts_inserted_since(vm, doc, mark);
  return placed;
}

Completion remove_node_arm(const Value& self, const Value* args, size_t argc) {
  Value removed;
  Value parent_wrapper;
  if (argc > 0 && is_node_wrapper(args[0])) {
    if (!is_node_wrapper(self)) return Completion::normal(args[0]);
    removed = args[0];
    parent_wrapper = self;
  } else {
    if (!is_node_wrapper(self)) return Completion::normal(Value());
    removed = self;
    parent_wrapper = self;
  }
  const dom::SharedDocument& doc = parent_wrapper.dom_document();
  std::optional<size_t> old_parent;
  {
    auto d = doc->borrow_mut();
    const size_t node = removed.dom_node();
    if (argc > 0) {
      const bool is_child = is_node_wrapper(args[0]) && removed.dom_document() == doc &&
                            d->parent(node) == std::optional<size_t>(parent_wrapper.dom_node()) &&
                            !d->is_shadow_root(node);
      if (!is_child)
        return Completion::thrown_value(
            new_dom_exception("NotFoundError", "the node to be removed is not a child of this node"));
    }
    old_parent = d->parent(node);
    d->detach(node);
  }
  if (old_parent) run_node_insertion_steps(doc, *old_parent, {}, {removed});
  return Completion::normal(argc > 0 ? args[0] : Value());
}

Completion create_element_arm(Vm& vm, const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  const std::string name = argc ? args[0].to_string() : std::string("undefined");
  // DOM createElement: the name must match XML's Name production.
  if (!is_xml_name(name))
    return Completion::thrown_value(new_dom_exception("InvalidCharacterError", "the name is not a valid XML name"));
  const dom::SharedDocument& doc = self.dom_document();
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    // DOM §4.5 createElement: an HTML document lowercases the name and makes
    // an HTML element; an XHTML one keeps the name as given; any other XML
    // document makes an element in no namespace.
    if (!d->is_xml()) node = d->create_element(name);
    else node = d->create_element_ns(name, d->content_type() == "application/xhtml+xml" ? dom::kHtmlNamespace
                                                                                        : dom::kNoNamespace);
  }
  upgrade_created_element(vm, doc, node);
  return Completion::normal(Value::new_dom_node(doc, node));
}

}  // namespace

bool node_limit_reached(const dom::Document& doc) { return doc.size() >= kMaxDocumentNodes; }

Completion node_limit_error() { return throw_error("RangeError: too many nodes in the document"); }

bool attribute_limit_reached(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->attrs.size() >= kMaxElementAttributes;
}

Completion attribute_limit_error() { return throw_error("RangeError: too many attributes"); }

Completion call_dom_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  switch (id) {
    case IntrinsicId::AppendChild: return append_child_arm(vm, self, args, argc);
    case IntrinsicId::RemoveNode: return remove_node_arm(self, args, argc);
    case IntrinsicId::CreateElement: return create_element_arm(vm, self, args, argc);
    case IntrinsicId::DefineElement: return define_element_arm(vm, args, argc);
    case IntrinsicId::DispatchEvent: return dispatch_event_arm(vm, self, args, argc);
    case IntrinsicId::ElementClick: return element_click_arm(vm, self);
    case IntrinsicId::PostMessage: return post_message_arm(vm, self, args, argc);
    case IntrinsicId::StreamRead: return readable_stream_call(vm, self);
    default: return throw_error(std::string(intrinsic_name(id)) + " is not supported yet");
  }
}

Completion native_create_text_node(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  const std::string text = argc ? args[0].to_string() : std::string("undefined");
  const dom::SharedDocument& doc = self.dom_document();
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_text(text);
  }
  return Completion::normal(Value::new_dom_node(doc, node));
}

}  // namespace js
