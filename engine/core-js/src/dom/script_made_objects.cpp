/*
 * Makes an element's object by script on first request and returns the kept one afterwards; the
 * factory function is itself compiled once and reused across elements.
 */
#include "dom/script_made_objects.h"

#include <optional>
#include <vector>

#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/vm.h"

namespace js {

namespace {

// The key alone finds a kept factory: once one is stored, a different source under that key is
// ignored.
std::optional<Value> realm_factory(std::string_view key, std::string_view source) {
  if (std::optional<Value> made = node_expando(0, key)) return made;
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  Completion c = compile_and_run(*vm, source, Env::new_root());
  if (c.thrown || !is_callable(c.value)) return std::nullopt;
  set_node_expando(0, key, c.value);
  return c.value;
}

}  // namespace

Value element_script_object(const dom::SharedDocument& doc, size_t node, std::string_view kept_as,
                            std::string_view factory_key, std::string_view source, std::initializer_list<Value> extra) {
  {
    // The borrow ends with this block, so it is not held while the factory's script runs below.
    auto d = doc->borrow();
    if (!d->node(node).is_element()) return Value();
  }
  if (std::optional<Value> kept = node_expando(doc, node, kept_as)) return *kept;
  std::optional<Value> factory = realm_factory(factory_key, source);
  Vm* vm = current_vm();
  if (!factory || !vm) return Value();
  std::vector<Value> args{Value::new_dom_node(doc, node)};
  args.insert(args.end(), extra.begin(), extra.end());
  Completion c = call_function(*vm, *factory, Value(), args.data(), args.size());
  // Nothing is kept after a throw, so the next request calls the factory again.
  if (c.thrown) return Value();
  set_node_expando(doc, node, kept_as, c.value);
  return c.value;
}

}  // namespace js
