// The map is a Proxy made by a small script function of the realm, as the
// style declaration is; the name conversions of HTML §3.2.6.6 happen in the
// script, the attribute access through the element's own methods.
#include "dom/dataset_map.h"

#include <optional>
#include <string_view>

#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr std::string_view kDatasetFactorySource = R"((function (el) {
  function attr(key) {
    return 'data-' + key.replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); });
  }
  function key(name) {
    return name.slice(5).replace(/-([a-z])/g, function (m, c) { return c.toUpperCase(); });
  }
  function keys() {
    var out = [];
    el.getAttributeNames().forEach(function (n) {
      if (n.length >= 5 && n.slice(0, 5) === 'data-' && n.toLowerCase() === n) out.push(key(n));
    });
    return out;
  }
  return new Proxy({}, {
    get: function (t, k) {
      if (typeof k !== 'string') return undefined;
      var v = el.getAttribute(attr(k));
      return v === null ? undefined : v;
    },
    set: function (t, k, v) {
      if (typeof k !== 'string') return false;
      // HTML: a "-" before a lower-case letter cannot be written back.
      if (/-[a-z]/.test(k)) throw new DOMException("'" + k + "' is not a valid property name", 'SyntaxError');
      el.setAttribute(attr(k), String(v));
      return true;
    },
    has: function (t, k) { return typeof k === 'string' && el.hasAttribute(attr(k)); },
    deleteProperty: function (t, k) {
      if (typeof k === 'string' && !/-[a-z]/.test(k)) el.removeAttribute(attr(k));
      return true;
    },
    ownKeys: function () { return keys(); },
    getOwnPropertyDescriptor: function (t, k) {
      if (typeof k !== 'string') return undefined;
      var v = el.getAttribute(attr(k));
      if (v === null) return undefined;
      return {value: v, writable: true, enumerable: true, configurable: true};
    }
  });
}))";

std::optional<Value> dataset_factory() {
  if (std::optional<Value> made = node_expando(0, "__dataset_factory")) return made;
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  Completion c = compile_and_run(*vm, kDatasetFactorySource, Env::new_root());
  if (c.thrown || !is_callable(c.value)) return std::nullopt;
  set_node_expando(0, "__dataset_factory", c.value);
  return c.value;
}

}  // namespace

Value dataset_of(const dom::SharedDocument& doc, size_t node) {
  {
    auto d = doc->borrow();
    if (!d->node(node).is_element()) return Value();
  }
  if (std::optional<Value> kept = node_expando(node, "__dataset")) return *kept;
  std::optional<Value> factory = dataset_factory();
  Vm* vm = current_vm();
  if (!factory || !vm) return Value();
  const Value args[] = {Value::new_dom_node(doc, node)};
  Completion c = call_function(*vm, *factory, Value(), args, 1);
  if (c.thrown) return Value();
  set_node_expando(node, "__dataset", c.value);
  return c.value;
}

}  // namespace js
