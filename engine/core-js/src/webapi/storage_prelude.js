// The page's Storage objects as the platform objects of HTML §12.2.1: the
// Storage interface with its methods and length on Storage.prototype, and
// each area behind a Proxy whose string-named properties are its items
// (the named getter, setter and deleter, "in", enumeration), a name that
// Storage.prototype or Object.prototype has reading the built-in. The
// plain area objects of the realm do the work, each found from its Proxy
// through a WeakMap.
(function () {
  var g = globalThis;
  if (typeof g.Storage === "function" || typeof Proxy !== "function" || typeof WeakMap !== "function") return;
  var local = g.localStorage, session = g.sessionStorage;
  if (!local || typeof local.getItem !== "function" || !session) return;
  // The plain area behind each Proxy.
  var areas = new WeakMap();
  function areaOf(self) {
    var area = areas.get(self);
    if (!area) throw new TypeError("Illegal invocation");
    return area;
  }

  function Storage() { throw new TypeError("Illegal constructor"); }
  var proto = Storage.prototype;
  // WebIDL §3.7.6: an operation called with fewer than its required
  // arguments throws a TypeError.
  function needs(args, count, what) {
    if (args.length < count)
      throw new TypeError("Failed to execute '" + what + "' on 'Storage': " + count + " argument" +
                          (count > 1 ? "s" : "") + " required, but only " + args.length + " present.");
  }
  // Each method calls its area's native with the arguments as they are;
  // `arguments` is read only when a required one may be missing (a missing
  // argument is undefined, and only trailing ones can be missing).
  var methods = {
    key: function key(index) {
      var a = areaOf(this); if (index === undefined) needs(arguments, 1, "key"); return a.key(index);
    },
    getItem: function getItem(key) {
      var a = areaOf(this); if (key === undefined) needs(arguments, 1, "getItem"); return a.getItem(key);
    },
    setItem: function setItem(key, value) {
      var a = areaOf(this); if (value === undefined) needs(arguments, 2, "setItem"); return a.setItem(key, value);
    },
    removeItem: function removeItem(key) {
      var a = areaOf(this); if (key === undefined) needs(arguments, 1, "removeItem"); return a.removeItem(key);
    },
    clear: function clear() { return areaOf(this).clear(); }
  };
  for (var name in methods)
    Object.defineProperty(proto, name, {value: methods[name], writable: true, enumerable: true, configurable: true});
  var lengthGetter = function () { return areaOf(this).length; };
  Object.defineProperty(lengthGetter, "name", {value: "get length", configurable: true});
  Object.defineProperty(proto, "length", {get: lengthGetter, enumerable: true, configurable: true});
  if (typeof Symbol === "function" && Symbol.toStringTag)
    Object.defineProperty(proto, Symbol.toStringTag, {value: "Storage", configurable: true});
  Object.defineProperty(Storage, "prototype", {writable: false, enumerable: false, configurable: false});

  function wrap(area) {
    var target = Object.create(proto);
    function item(k) { return typeof k === "string" ? area.getItem(k) : null; }
    var proxy = new Proxy(target, {
      get: function (t, k) {
        // One read along the chain first: a name a prototype has (a method,
        // length, an Object.prototype member) reads the built-in; only a
        // string none has is read as an item.
        var v = Reflect.get(t, k, proxy);
        if (v !== undefined || typeof k !== "string" || k in t) return v;
        v = area.getItem(k);
        return v === null ? undefined : v;
      },
      set: function (t, k, v) {
        if (typeof k !== "string") return Reflect.set(t, k, v);
        area.setItem(k, v);
        return true;
      },
      has: function (t, k) { return item(k) !== null || k in t; },
      deleteProperty: function (t, k) {
        if (item(k) !== null) {
          area.removeItem(k);
          return true;
        }
        return Reflect.deleteProperty(t, k);
      },
      ownKeys: function () {
        var out = [];
        for (var i = 0, n = area.length; i < n; i++) out.push(area.key(i));
        return out;
      },
      getOwnPropertyDescriptor: function (t, k) {
        var v = item(k);
        if (v !== null) return {value: v, writable: true, enumerable: true, configurable: true};
        return undefined;
      },
      defineProperty: function (t, k, d) {
        if (typeof k !== "string") return Reflect.defineProperty(t, k, d);
        area.setItem(k, d.value);
        return true;
      }
    });
    areas.set(proxy, area);
    return proxy;
  }

  Object.defineProperty(proto, "constructor", {value: Storage, writable: true, configurable: true});
  // A global binding, as interface objects are: writable, not enumerable.
  new Function("made", "Storage = made;")(Storage);
  if (g.Storage !== Storage) g.Storage = Storage;
  localStorage = wrap(local);
  sessionStorage = wrap(session);
})();
