// The map is a Proxy made by a small script function of the realm, as the
// style declaration is; the name conversions of HTML §3.2.6.6 happen in the
// script, the attribute access through the element's own methods.
#include "dom/dataset_map.h"

#include <string_view>

#include "dom/script_made_objects.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// The map's target inherits from DOMStringMap.prototype, so instanceof and
// the members of Object.prototype work; the names the data-* attributes
// support answer first (DOMStringMap is [LegacyOverrideBuiltIns]), other
// keys are the target's.
constexpr std::string_view kDatasetFactorySource = R"((function (proto) {
  function attr(key) {
    return 'data-' + key.replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); });
  }
  function key(name) {
    return name.slice(5).replace(/-([a-z])/g, function (m, c) { return c.toUpperCase(); });
  }
  return function (el) {
    function keys() {
      var out = [];
      el.getAttributeNames().forEach(function (n) {
        if (n.length >= 5 && n.slice(0, 5) === 'data-' && !/[A-Z]/.test(n)) out.push(key(n));
      });
      return out;
    }
    // The attribute's value when `k` is a supported name (a name with "-"
    // before a lower-case letter never is), else null.
    function named(k) {
      if (typeof k !== 'string' || /-[a-z]/.test(k)) return null;
      return el.getAttribute(attr(k));
    }
    return new Proxy(Object.create(proto), {
      get: function (t, k, r) {
        var v = named(k);
        return v === null ? Reflect.get(t, k, r) : v;
      },
      set: function (t, k, v, r) {
        if (typeof k !== 'string') return Reflect.set(t, k, v, r);
        // HTML: a "-" before a lower-case letter cannot be written back.
        if (/-[a-z]/.test(k)) throw new DOMException("'" + k + "' is not a valid property name", 'SyntaxError');
        el.setAttribute(attr(k), String(v));
        return true;
      },
      has: function (t, k) { return named(k) !== null || Reflect.has(t, k); },
      deleteProperty: function (t, k) {
        if (named(k) === null) return Reflect.deleteProperty(t, k);
        el.removeAttribute(attr(k));
        return true;
      },
      defineProperty: function (t, k, d) {
        if (typeof k !== 'string') return Reflect.defineProperty(t, k, d);
        if (!('value' in d)) return false;
        if (/-[a-z]/.test(k)) throw new DOMException("'" + k + "' is not a valid property name", 'SyntaxError');
        el.setAttribute(attr(k), String(d.value));
        return true;
      },
      ownKeys: function (t) { return keys().concat(Reflect.ownKeys(t)); },
      getOwnPropertyDescriptor: function (t, k) {
        var v = named(k);
        if (v === null) return Reflect.getOwnPropertyDescriptor(t, k);
        return {value: v, writable: true, enumerable: true, configurable: true};
      }
    });
  };
})(DOMStringMap.prototype))";

}  // namespace

Value dataset_of(const dom::SharedDocument& doc, size_t node) {
  // HTML §3.2.6.6: HTML, SVG and MathML elements have the map.
  {
    auto d = doc->borrow();
    const dom::ElementData* e = d->contains(node) ? d->node(node).element() : nullptr;
    if (!e || (e->ns != dom::kHtmlNamespace && e->ns != dom::kSvgNamespace && e->ns != dom::kMathmlNamespace))
      return Value();
  }
  return element_script_object(doc, node, "__dataset", "__dataset_factory", kDatasetFactorySource, {});
}

}  // namespace js
