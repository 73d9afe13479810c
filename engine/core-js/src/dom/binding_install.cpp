// Hands the interpreter's DOM seam to these bindings.
#include "builtins/dom_hooks.h"
#include "css/pseudo_class.h"
#include "dom/event_dispatch.h"
#include "dom/html_collection.h"
#include "dom/select_state.h"
#include "dom/tree_intrinsics.h"
#include "js/canvas2d.h"
#include "js/custom_elements.h"
#include "js/dom_bindings.h"

namespace js {

// Gathers the bindings' entry points in one local table and registers it, then gives the CSS side
// its control-state readers and sets up the live collections.
void install_dom_bindings() {
  DomHooks hooks;
  hooks.read = get_dom_property;
  hooks.write = set_dom_property;
  hooks.window_read = get_window_property;
  hooks.window_write = set_window_property;
  hooks.call = call_dom_intrinsic;
  hooks.reactions = run_custom_element_reactions;
  hooks.construct_element = construct_custom_element;
  // Canvas context members get their own read and write pair, separate from the node and window
  // pairs above.
  hooks.canvas_read = canvas_context_member;
  hooks.canvas_write = canvas_context_store;
  // A new hook has to be assigned before this call, because the table is a local that ends with
  // this function.
  set_dom_hooks(hooks);
  // :checked reads checkedness and selectedness as these bindings keep them.
  css::set_control_state_readers([](const dom::Document& doc, dom::NodeId node) { return input_checkedness(doc, node); },
                                 [](const dom::Document& doc, dom::NodeId node) { return option_selected(doc, node); });
  install_live_collections();
}

}  // namespace js
