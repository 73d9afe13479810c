// The page's Storage objects as the platform objects of HTML §12.2.1: the
// Storage interface with its methods and length on Storage.prototype, and
// each area behind a Proxy whose string-named properties are its items
// (the named getter, setter and deleter, "in", enumeration), a name that
// Storage.prototype or Object.prototype has reading the built-in. The
// methods, the length getter and each Proxy's traps are natives the engine
// hands this function; a method finds its area from the Proxy it is called
// on, so a method taken from one area and called on another object throws.
(function (natives) {
  var g = globalThis;
  if (typeof g.Storage === "function" || typeof Proxy !== "function") return;
  var local = g.localStorage, session = g.sessionStorage;
  if (!local || typeof local.getItem !== "function" || !session) return;

  function Storage() { throw new TypeError("Illegal constructor"); }
  var proto = Storage.prototype;
  var names = ["key", "getItem", "setItem", "removeItem", "clear"];
  for (var i = 0; i < names.length; i++)
    Object.defineProperty(proto, names[i], {value: natives[names[i]], writable: true, enumerable: true, configurable: true});
  Object.defineProperty(proto, "length", {get: natives.length, enumerable: true, configurable: true});
  if (typeof Symbol === "function" && Symbol.toStringTag)
    Object.defineProperty(proto, Symbol.toStringTag, {value: "Storage", configurable: true});
  Object.defineProperty(Storage, "prototype", {writable: false, enumerable: false, configurable: false});
  Object.defineProperty(proto, "constructor", {value: Storage, writable: true, configurable: true});
  // A global binding, as interface objects are: writable, not enumerable.
  new Function("made", "Storage = made;")(Storage);
  if (g.Storage !== Storage) g.Storage = Storage;
  localStorage = natives.wrap(Object.create(proto), true);
  sessionStorage = natives.wrap(Object.create(proto), false);
})
