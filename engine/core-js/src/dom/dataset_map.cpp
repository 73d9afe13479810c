// The map is a Proxy made by a small script function of the realm, as the
// style declaration is; the name conversions of HTML §3.2.6.6 happen in the
// script, the attribute access through the element's own methods.
#include "dom/dataset_map.h"

#include <string_view>

#include "dom/script_made_objects.h"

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

}  // namespace

Value dataset_of(const dom::SharedDocument& doc, size_t node) {
  return element_script_object(doc, node, "__dataset", "__dataset_factory", kDatasetFactorySource, {});
}

}  // namespace js
