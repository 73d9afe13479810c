// IndexedDB's object model (IndexedDB 3): IDBFactory, connections
// (IDBDatabase), transactions with their lifetime (active while their
// creating task and their request events run, committed once no request is
// left, rolled back on abort), object stores and indexes over sorted record
// lists, key ranges, requests and their events with the request ->
// transaction -> database propagation path. Records live in this realm;
// every committed change hands the whole database map, as its saved JSON
// text, to the native side, which checks it and keeps it through the
// storage host. Tasks go through the native IndexedDB queue of the event
// loop, first queued first run.
(function () {
  var g = globalThis;
  // A worker's self holds its own members, not the realm's bindings: the
  // natives and the platform's interfaces are read as bindings there.
  var native = g.indexedDB || (typeof indexedDB === "object" ? indexedDB : undefined);
  if (!native || typeof native.load !== "function" || typeof g.IDBFactory === "function") return;
  var queueTask = native.queue, queueFirst = native.queueFirst, loadText = native.load, saveText = native.save;
  // What runs once the current task and its jobs are done, first added first.
  var atTaskEnd = [];
  function afterJobs(fn) {
    atTaskEnd.push(fn);
    if (atTaskEnd.length > 1) return;
    queueFirst(function () {
      var due = atTaskEnd;
      atTaskEnd = [];
      due.forEach(function (f) { f(); });
    });
  }
  var slots = new WeakMap();
  function slot(self) {
    var s = slots.get(self);
    if (!s) throw new TypeError("Illegal invocation");
    return s;
  }
  function error(name, message) { return new DOMException(message || name, name); }
  function method(proto, name, fn) {
    Object.defineProperty(proto, name, {value: fn, writable: true, enumerable: true, configurable: true});
  }
  function getter(proto, name, get, set) {
    Object.defineProperty(proto, name, {get: get, set: set, enumerable: true, configurable: true});
  }
  function illegal() { throw new TypeError("Illegal constructor"); }
  // The interface names made, in order.
  var exposed = [];
  function iface(name, ctor, parent) {
    ctor = ctor || function () { illegal(); };
    if (parent) ctor.prototype = Object.create(parent.prototype);
    Object.defineProperty(ctor.prototype, "constructor", {value: ctor, writable: true, configurable: true});
    Object.defineProperty(ctor.prototype, Symbol.toStringTag, {value: name, configurable: true});
    g[name] = ctor;
    exposed.push(name);
    return ctor;
  }
  function make(ctor, state) {
    var o = Object.create(ctor.prototype);
    slots.set(o, state);
    state.object = o;
    return o;
  }

  // ---- keys (IndexedDB §2.6 and §7.1) ----
  function DateKey(ms) { this.ms = ms; }
  function BinKey(bytes) { this.bytes = bytes; }
  var INVALID = {};
  function rank(k) {
    if (typeof k === "number") return 1;
    if (k instanceof DateKey) return 2;
    if (typeof k === "string") return 3;
    if (k instanceof BinKey) return 4;
    return 5;
  }
  function cmp(a, b) {
    var ra = rank(a), rb = rank(b);
    if (ra !== rb) return ra < rb ? -1 : 1;
    switch (ra) {
      case 1: return a === b ? 0 : a < b ? -1 : 1;
      case 2: return a.ms === b.ms ? 0 : a.ms < b.ms ? -1 : 1;
      case 3: return a === b ? 0 : a < b ? -1 : 1;
      case 4: return cmpLists(a.bytes, b.bytes, function (x, y) { return x === y ? 0 : x < y ? -1 : 1; });
      default: return cmpLists(a, b, cmp);
    }
  }
  function cmpLists(a, b, each) {
    var n = Math.min(a.length, b.length);
    for (var i = 0; i < n; i++) {
      var c = each(a[i], b[i]);
      if (c) return c;
    }
    return a.length === b.length ? 0 : a.length < b.length ? -1 : 1;
  }
  function isDate(v) { return Object.prototype.toString.call(v) === "[object Date]"; }
  function isBinary(v) { return v instanceof ArrayBuffer || ArrayBuffer.isView(v); }
  // Convert a value to a key (§7.1); INVALID when it is none.
  function toKey(v, seen) {
    if (typeof v === "number") return v !== v ? INVALID : v === 0 ? 0 : v;
    if (typeof v === "string") return v;
    if (v === null || typeof v !== "object") return INVALID;
    if (isDate(v)) {
      var ms = v.getTime();
      return ms !== ms ? INVALID : new DateKey(ms);
    }
    if (isBinary(v)) {
      var view = v instanceof ArrayBuffer ? new Uint8Array(v) : new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
      return new BinKey(Array.prototype.slice.call(view));
    }
    if (!Array.isArray(v)) return INVALID;
    seen = seen || [];
    if (seen.indexOf(v) >= 0) return INVALID;
    seen.push(v);
    var out = [];
    for (var i = 0, n = v.length; i < n; i++) {
      if (!Object.prototype.hasOwnProperty.call(v, i)) return INVALID;
      var k = toKey(v[i], seen);
      if (k === INVALID) return INVALID;
      out.push(k);
    }
    seen.pop();
    return out;
  }
  function keyValue(k) {
    switch (rank(k)) {
      case 2: return new Date(k.ms);
      case 4: return new Uint8Array(k.bytes).buffer;
      case 5: return k.map(keyValue);
      default: return k;
    }
  }
  function keyOrThrow(v) {
    var k = toKey(v);
    if (k === INVALID) throw error("DataError", "The parameter is not a valid key.");
    return k;
  }
  // The saved form of a key: strings and finite numbers as themselves.
  function keyJson(k) {
    switch (rank(k)) {
      case 1: return isFinite(k) ? k : {inf: k > 0 ? 1 : -1};
      case 2: return {date: k.ms};
      case 4: return {binary: k.bytes};
      case 5: return k.map(keyJson);
      default: return k;
    }
  }
  function keyFromJson(j) {
    if (typeof j === "number" || typeof j === "string") return j;
    if (Array.isArray(j)) return j.map(keyFromJson);
    if ("inf" in j) return j.inf > 0 ? Infinity : -Infinity;
    if ("date" in j) return new DateKey(j.date);
    return new BinKey(j.binary);
  }

  // ---- key paths (§2.5, §7.2-7.4) ----
  var identifier = /^[A-Za-z_$\u00aa-\uffff][A-Za-z0-9_$\u00aa-\uffff]*$/;
  function validPath(p) {
    if (Array.isArray(p)) return p.length > 0 && p.every(function (s) { return validPath(s); });
    return p === "" || p.split(".").every(function (s) { return identifier.test(s); });
  }
  function pathOption(p) {
    if (p === undefined || p === null) return null;
    return Array.isArray(p) ? p.map(String) : String(p);
  }
  function copyPath(p) { return Array.isArray(p) ? p.slice() : p; }
  // Evaluate a key path on a value: the value found, or INVALID.
  function evaluate(value, path) {
    if (Array.isArray(path)) {
      var out = [];
      for (var i = 0; i < path.length; i++) {
        var v = evaluate(value, path[i]);
        if (v === INVALID) return INVALID;
        out.push(v);
      }
      return out;
    }
    if (path === "") return value;
    var ids = path.split(".");
    for (var j = 0; j < ids.length; j++) {
      var id = ids[j];
      if ((typeof value === "string" || Array.isArray(value)) && id === "length") value = value.length;
      else if (value === null || (typeof value !== "object" && typeof value !== "function")) return INVALID;
      else if (!Object.prototype.hasOwnProperty.call(value, id)) return INVALID;
      else value = value[id];
    }
    return value;
  }
  function canInject(value, path) {
    var ids = path.split(".");
    for (var i = 0; i < ids.length - 1; i++) {
      if (value === null || typeof value !== "object") return false;
      if (!Object.prototype.hasOwnProperty.call(value, ids[i])) return true;
      value = value[ids[i]];
    }
    return value !== null && typeof value === "object";
  }
  function inject(value, path, key) {
    var ids = path.split(".");
    for (var i = 0; i < ids.length - 1; i++) {
      if (!Object.prototype.hasOwnProperty.call(value, ids[i])) value[ids[i]] = {};
      value = value[ids[i]];
    }
    value[ids[ids.length - 1]] = keyValue(key);
  }

  // ---- key ranges (§2.9) ----
  function Range(lower, upper, lowerOpen, upperOpen) {
    this.lower = lower; this.upper = upper; this.lowerOpen = lowerOpen; this.upperOpen = upperOpen;
  }
  Range.prototype.has = function (k) {
    if (this.lower !== undefined) {
      var c = cmp(this.lower, k);
      if (c > 0 || (c === 0 && this.lowerOpen)) return false;
    }
    if (this.upper !== undefined) {
      var d = cmp(this.upper, k);
      if (d < 0 || (d === 0 && this.upperOpen)) return false;
    }
    return true;
  };
  var IDBKeyRange = iface("IDBKeyRange");
  function rangeObject(r) { return make(IDBKeyRange, {range: r}); }
  getter(IDBKeyRange.prototype, "lower", function () { var r = slot(this).range; return r.lower === undefined ? undefined : keyValue(r.lower); });
  getter(IDBKeyRange.prototype, "upper", function () { var r = slot(this).range; return r.upper === undefined ? undefined : keyValue(r.upper); });
  getter(IDBKeyRange.prototype, "lowerOpen", function () { return slot(this).range.lowerOpen; });
  getter(IDBKeyRange.prototype, "upperOpen", function () { return slot(this).range.upperOpen; });
  method(IDBKeyRange.prototype, "includes", function includes(key) { return slot(this).range.has(keyOrThrow(key)); });
  IDBKeyRange.only = function only(v) { var k = keyOrThrow(v); return rangeObject(new Range(k, k, false, false)); };
  IDBKeyRange.lowerBound = function lowerBound(v, open) { return rangeObject(new Range(keyOrThrow(v), undefined, !!open, true)); };
  IDBKeyRange.upperBound = function upperBound(v, open) { return rangeObject(new Range(undefined, keyOrThrow(v), true, !!open)); };
  IDBKeyRange.bound = function bound(lower, upper, lowerOpen, upperOpen) {
    var l = keyOrThrow(lower), u = keyOrThrow(upper);
    var c = cmp(l, u);
    if (c > 0 || (c === 0 && (lowerOpen || upperOpen))) throw error("DataError", "The lower key is greater than the upper key.");
    return rangeObject(new Range(l, u, !!lowerOpen, !!upperOpen));
  };
  // Convert a value to a key range (§7.5).
  function toRange(v, nullDisallowed) {
    if (v !== null && typeof v === "object" && slots.has(v) && slots.get(v).range) return slots.get(v).range;
    if (v === undefined || v === null) {
      if (nullDisallowed) throw error("DataError", "No key or key range specified.");
      return new Range(undefined, undefined, true, true);
    }
    var k = keyOrThrow(v);
    return new Range(k, k, false, false);
  }

  // ---- the database map ----
  // A sorted list of {key, value} (a store) or {key, primaryKey} (an index).
  function lowerBoundAt(list, key, primary) {
    var lo = 0, hi = list.length;
    while (lo < hi) {
      var mid = (lo + hi) >> 1, c = cmp(list[mid].key, key);
      if (c === 0 && primary !== undefined) c = cmp(list[mid].primaryKey, primary);
      if (c < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  function findAt(list, key) {
    var i = lowerBoundAt(list, key);
    return i < list.length && cmp(list[i].key, key) === 0 ? i : -1;
  }
  function inRange(list, range) {
    var out = [];
    var i = range.lower === undefined ? 0 : lowerBoundAt(list, range.lower);
    for (; i < list.length; i++) {
      if (range.has(list[i].key)) out.push(list[i]);
      else if (range.upper !== undefined && cmp(list[i].key, range.upper) >= 0) break;
    }
    return out;
  }
  function StoreData(name, keyPath, autoIncrement) {
    this.name = name; this.keyPath = keyPath; this.autoIncrement = autoIncrement;
    this.current = 1; this.records = []; this.indexes = new Map(); this.deleted = false;
  }
  function IndexData(name, keyPath, unique, multiEntry) {
    this.name = name; this.keyPath = keyPath; this.unique = unique; this.multiEntry = multiEntry;
    this.records = []; this.deleted = false;
  }
  // The index keys a value gives (§2.7: multiEntry arrays give each
  // distinct valid member).
  function indexKeys(index, value) {
    var v = evaluate(value, index.keyPath);
    if (v === INVALID) return [];
    if (index.multiEntry && Array.isArray(v)) {
      var keys = [];
      for (var i = 0; i < v.length; i++) {
        var k = toKey(v[i]);
        if (k !== INVALID && !keys.some(function (x) { return cmp(x, k) === 0; })) keys.push(k);
      }
      return keys;
    }
    var key = toKey(v);
    return key === INVALID ? [] : [key];
  }
  function indexAdd(index, keys, primaryKey) {
    keys.forEach(function (k) {
      index.records.splice(lowerBoundAt(index.records, k, primaryKey), 0, {key: k, primaryKey: primaryKey});
    });
  }
  function indexRemove(index, primaryKey) {
    index.records = index.records.filter(function (r) { return cmp(r.primaryKey, primaryKey) !== 0; });
  }
  var databases = new Map();

  function load() {
    var saved;
    try { saved = JSON.parse(loadText()); } catch (e) { saved = {}; }
    Object.keys(saved).forEach(function (name) {
      var d = saved[name];
      var db = newDatabase(name, d.version);
      var schema = d.schema || {};
      Object.keys(d.stores).forEach(function (storeName) {
        var s = schema[storeName] || {};
        var store = new StoreData(storeName, s.keyPath === undefined ? null : s.keyPath, !!s.autoIncrement);
        if (typeof s.next === "number") store.current = s.next;
        d.stores[storeName].forEach(function (pair) {
          var key = keyFromJson(pair[0]), value;
          try { value = JSON.parse(pair[1]); } catch (e) { return; }
          var at = lowerBoundAt(store.records, key);
          if (at < store.records.length && cmp(store.records[at].key, key) === 0) store.records[at].value = value;
          else store.records.splice(at, 0, {key: key, value: value});
        });
        if (store.autoIncrement) advanceGenerator(store, largestNumberKey(store.records));
        var indexes = s.indexes || {};
        Object.keys(indexes).forEach(function (indexName) {
          var i = indexes[indexName];
          var index = new IndexData(indexName, i.keyPath, !!i.unique, !!i.multiEntry);
          store.records.forEach(function (r) { indexAdd(index, indexKeys(index, r.value), r.key); });
          store.indexes.set(indexName, index);
        });
        db.stores.set(storeName, store);
      });
      databases.set(name, db);
    });
  }
  // Numbers sort before every other key: the largest is the last record
  // before the first date key, or undefined when the store holds none.
  function largestNumberKey(records) {
    var end = lowerBoundAt(records, new DateKey(-Infinity));
    return end > 0 ? records[end - 1].key : undefined;
  }
  function newDatabase(name, version) {
    return {name: name, version: version, stores: new Map(), connections: [], transactions: [], queue: []};
  }
  function savedText() {
    var out = {};
    databases.forEach(function (db, name) {
      var stores = {}, schema = {};
      db.stores.forEach(function (store, storeName) {
        stores[storeName] = store.records.map(function (r) {
          var json;
          try { json = JSON.stringify(r.value); } catch (e) { json = undefined; }
          return json === undefined ? null : [keyJson(r.key), json];
        }).filter(function (p) { return p !== null; });
        var indexes = {};
        store.indexes.forEach(function (index, indexName) {
          indexes[indexName] = {keyPath: index.keyPath, unique: index.unique, multiEntry: index.multiEntry};
        });
        schema[storeName] = {keyPath: store.keyPath, autoIncrement: store.autoIncrement, next: store.current, indexes: indexes};
      });
      out[name] = {version: db.version, stores: stores, schema: schema};
    });
    return JSON.stringify(out);
  }
  function persist() { saveText(savedText()); }

  // ---- events (DOM §2.9 over the path request -> transaction -> database) ----
  var EventTargetBase = g.EventTarget || (typeof EventTarget === "function" ? EventTarget : undefined);
  function listenersOf(target) {
    var s = slot(target);
    if (!s.listeners) s.listeners = [];
    return s.listeners;
  }
  function addListener(type, callback, options) {
    if (callback === null || callback === undefined) return;
    var capture = typeof options === "boolean" ? options : !!(options && options.capture);
    var once = !!(options && typeof options === "object" && options.once);
    var list = listenersOf(this);
    for (var i = 0; i < list.length; i++)
      if (list[i].type === String(type) && list[i].callback === callback && list[i].capture === capture) return;
    list.push({type: String(type), callback: callback, capture: capture, once: once, removed: false});
  }
  function removeListener(type, callback, options) {
    var capture = typeof options === "boolean" ? options : !!(options && options.capture);
    var list = listenersOf(this);
    for (var i = 0; i < list.length; i++)
      if (list[i].type === String(type) && list[i].callback === callback && list[i].capture === capture) {
        list[i].removed = true;
        list.splice(i, 1);
        return;
      }
  }
  function parentOf(target) {
    var s = slot(target);
    return s.parent ? s.parent() : null;
  }
  var reportError = function (e) {
    if (typeof g.reportError === "function") g.reportError(e);
    else if (g.console) console.error(e);
  };
  // Runs the listeners of one target in one phase; answers whether one threw.
  function invoke(target, event, phase, state) {
    var list = listenersOf(target).slice();
    var handler = "on" + event.type;
    var threw = false;
    event.currentTarget = target;
    for (var i = 0; i < list.length && !state.immediate; i++) {
      var l = list[i];
      if (l.removed || l.type !== event.type) continue;
      if (phase === 1 && !l.capture) continue;
      if (phase === 3 && l.capture) continue;
      if (l.once) removeListener.call(target, l.type, l.callback, l.capture);
      try {
        if (typeof l.callback === "function") l.callback.call(target, event);
        else if (l.callback && typeof l.callback.handleEvent === "function") l.callback.handleEvent(event);
      } catch (e) {
        threw = true;
        reportError(e);
      }
    }
    return threw;
  }
  function dispatch(target, event) {
    var path = [target];
    for (var p = parentOf(target); p && path.length < 8; p = parentOf(p)) path.push(p);
    var state = {immediate: false};
    var stopImmediate = event.stopImmediatePropagation;
    event.stopImmediatePropagation = function () { state.immediate = true; stopImmediate.call(event); };
    event.target = target;
    event.srcElement = target;
    var threw = false;
    for (var i = path.length - 1; i > 0 && !event.cancelBubble; i--) {
      event.eventPhase = 1;
      threw = invoke(path[i], event, 1, state) || threw;
    }
    if (!event.cancelBubble) {
      event.eventPhase = 2;
      threw = invoke(target, event, 2, state) || threw;
    }
    if (event.bubbles)
      for (var j = 1; j < path.length && !event.cancelBubble; j++) {
        event.eventPhase = 3;
        threw = invoke(path[j], event, 3, state) || threw;
      }
    event.eventPhase = 0;
    event.currentTarget = null;
    return threw;
  }
  // An event handler attribute: a listener of its own that calls the
  // handler set last (HTML §8.1.8.1).
  function handlerProperty(proto, type) {
    var key = "on" + type;
    getter(proto, key, function () { return slot(this)[key] || null; }, function (fn) {
      var s = slot(this);
      if (!s[key + " listener"]) {
        var self = this;
        s[key + " listener"] = function (e) { return typeof s[key] === "function" ? s[key].call(self, e) : undefined; };
        addListener.call(this, type, s[key + " listener"]);
      }
      s[key] = typeof fn === "function" ? fn : null;
    });
  }
  function targetInterface(name, types) {
    var ctor = iface(name, undefined, typeof EventTargetBase === "function" ? EventTargetBase : undefined);
    method(ctor.prototype, "addEventListener", function addEventListener(type, cb, options) { addListener.call(this, type, cb, options); });
    method(ctor.prototype, "removeEventListener", function removeEventListener(type, cb, options) { removeListener.call(this, type, cb, options); });
    method(ctor.prototype, "dispatchEvent", function dispatchEvent(event) {
      dispatch(this, event);
      return !event.defaultPrevented;
    });
    types.forEach(function (t) { handlerProperty(ctor.prototype, t); });
    return ctor;
  }
  function newEvent(type, bubbles, cancelable) { return new Event(type, {bubbles: bubbles, cancelable: cancelable}); }
  var IDBVersionChangeEvent = iface("IDBVersionChangeEvent", function IDBVersionChangeEvent(type, init) {
    var e = new Event(type, init);
    Object.setPrototypeOf(e, IDBVersionChangeEvent.prototype);
    e.oldVersion = init && init.oldVersion !== undefined ? init.oldVersion : 0;
    e.newVersion = init && init.newVersion !== undefined ? init.newVersion : null;
    return e;
  }, typeof Event === "function" ? Event : undefined);
  function versionEvent(type, oldVersion, newVersion) {
    return new IDBVersionChangeEvent(type, {oldVersion: oldVersion, newVersion: newVersion});
  }

  // ---- DOMStringList ----
  // Name lists are Arrays with DOMStringList's contains and item.
  function stringList(names) {
    var list = names.slice();
    Object.defineProperty(list, "contains", {value: function contains(s) { return names.indexOf(String(s)) >= 0; }});
    Object.defineProperty(list, "item", {value: function item(i) { return i >= 0 && i < names.length ? names[i] : null; }});
    return list;
  }
  function sortedNames(map) {
    var names = [];
    map.forEach(function (v, k) { names.push(k); });
    return names.sort();
  }

  // ---- requests ----
  var IDBRequest = targetInterface("IDBRequest", ["success", "error"]);
  var IDBOpenDBRequest = targetInterface("IDBOpenDBRequest", ["success", "error", "blocked", "upgradeneeded"]);
  Object.setPrototypeOf(IDBOpenDBRequest.prototype, IDBRequest.prototype);
  getter(IDBRequest.prototype, "result", function () {
    var s = slot(this);
    if (s.readyState !== "done") throw error("InvalidStateError", "The request has not finished.");
    return s.result;
  });
  getter(IDBRequest.prototype, "error", function () {
    var s = slot(this);
    if (s.readyState !== "done") throw error("InvalidStateError", "The request has not finished.");
    return s.error;
  });
  getter(IDBRequest.prototype, "source", function () { return slot(this).source; });
  getter(IDBRequest.prototype, "transaction", function () { var t = slot(this).tx; return t ? t.object : null; });
  getter(IDBRequest.prototype, "readyState", function () { return slot(this).readyState; });
  function newRequest(ctor, source, tx) {
    var state = {readyState: "pending", result: undefined, error: null, source: source, tx: tx};
    state.parent = function () { return state.tx ? state.tx.object : null; };
    return make(ctor, state);
  }

  // ---- transactions (§2.7, §5.x) ----
  var IDBTransaction = targetInterface("IDBTransaction", ["complete", "error", "abort"]);
  var nextSerial = 1;
  function newTransaction(conn, scope, mode) {
    var tx = {conn: conn, db: conn.db, scope: scope, mode: mode, state: "active", requests: [], head: 0, started: false,
              error: null, saved: new Map(), handles: new Map(), serial: nextSerial++, scheduled: false};
    tx.parent = function () { return conn.object; };
    make(IDBTransaction, tx);
    conn.db.transactions.push(tx);
    conn.transactions.push(tx);
    // The creating task and its jobs end: the transaction stops taking
    // requests and runs.
    afterJobs(function () {
      if (tx.state === "active") tx.state = "inactive";
      step(tx);
    });
    return tx;
  }
  function overlaps(a, b) { return a.scope.some(function (n) { return b.scope.indexOf(n) >= 0; }); }
  function canStart(tx) {
    var live = tx.db.transactions;
    for (var i = 0; i < live.length && live[i] !== tx; i++) {
      var other = live[i];
      if (other.mode === "versionchange" || tx.mode === "versionchange") return false;
      if ((other.mode === "readwrite" || tx.mode === "readwrite") && overlaps(other, tx)) return false;
    }
    return true;
  }
  function schedule(tx) {
    if (tx.scheduled || tx.state === "finished") return;
    tx.scheduled = true;
    queueTask(function () {
      tx.scheduled = false;
      step(tx);
    });
  }
  function step(tx) {
    if (tx.state === "finished" || tx.state === "committing") return;
    if (!tx.started) {
      if (!canStart(tx)) return;
      tx.started = true;
    }
    if (tx.paused) return;
    if (tx.head < tx.requests.length) {
      // The queue is read from a moving head and compacted now and then,
      // so a long run of requests costs no shifting.
      var r = tx.requests[tx.head++];
      if (tx.head > 1024 && tx.head * 2 > tx.requests.length) {
        tx.requests = tx.requests.slice(tx.head);
        tx.head = 0;
      }
      runRequest(tx, r);
      if (!r.request) schedule(tx);
      return;
    }
    if (tx.state === "inactive") commit(tx);
  }
  function remember(tx, store) {
    if (tx.mode === "readonly" || tx.saved.has(store)) return;
    var indexes = new Map();
    store.indexes.forEach(function (index) { indexes.set(index, index.records); });
    tx.saved.set(store, {records: store.records, current: store.current, indexes: indexes});
    store.records = store.records.slice();
    store.indexes.forEach(function (index) { index.records = index.records.slice(); });
  }
  function rollback(tx) {
    tx.saved.forEach(function (saved, store) {
      store.records = saved.records;
      store.current = saved.current;
      saved.indexes.forEach(function (records, index) { index.records = records; });
    });
    if (tx.schema) {
      var schema = tx.schema;
      // What the upgrade made is marked deleted; what it deleted or
      // renamed comes back (IndexedDB §5.x "abort an upgrade transaction").
      tx.db.stores.forEach(function (store) {
        if (!schema.indexes.has(store)) {
          store.deleted = true;
          store.indexes.forEach(function (index) { index.deleted = true; });
        }
      });
      schema.indexes.forEach(function (indexes, store) {
        store.indexes.forEach(function (index) {
          var kept = false;
          indexes.forEach(function (i) { kept = kept || i === index; });
          if (!kept) index.deleted = true;
        });
      });
      schema.stores.forEach(function (store, name) { store.name = name; });
      tx.handles.forEach(function (h, store) { slot(h).name = store.name; });
      schema.indexes.forEach(function (indexes) { indexes.forEach(function (index, name) { index.name = name; }); });
      tx.db.version = schema.version;
      tx.db.stores = schema.stores;
      schema.indexes.forEach(function (indexes, store) {
        store.indexes = indexes;
        store.deleted = false;
        indexes.forEach(function (index) { index.deleted = false; });
      });
      tx.scope = sortedNames(tx.db.stores);
    }
  }
  function finish(tx) {
    tx.state = "finished";
    tx.db.transactions = tx.db.transactions.filter(function (t) { return t !== tx; });
    tx.conn.transactions = tx.conn.transactions.filter(function (t) { return t !== tx; });
    tx.db.transactions.forEach(function (t) { if (!t.started) schedule(t); });
    if (tx.done) tx.done(tx.aborted);
    connectionMaybeClosed(tx.conn);
  }
  function commit(tx) {
    tx.state = "committing";
    if (tx.mode !== "readonly") persist();
    tx.state = "finished";
    dispatch(tx.object, newEvent("complete", false, false));
    finish(tx);
  }
  function abort(tx, err) {
    rollback(tx);
    tx.state = "finished";
    tx.aborted = true;
    tx.error = err;
    var pending = tx.requests.slice(tx.head);
    tx.requests = [];
    tx.head = 0;
    queueTask(function () {
      pending.forEach(function (r) {
        if (!r.request) return;
        var s = slot(r.request);
        s.readyState = "done";
        s.result = undefined;
        s.error = error("AbortError", "The transaction was aborted.");
        dispatch(r.request, newEvent("error", true, true));
      });
      dispatch(tx.object, newEvent("abort", true, false));
      finish(tx);
    });
  }
  function active(tx) {
    if (tx.state !== "active") throw error("TransactionInactiveError", "The transaction is not active.");
  }
  // Queues a request whose operation runs when the transaction reaches it.
  function queueRequest(tx, source, op) {
    var request = newRequest(IDBRequest, source, tx);
    tx.requests.push({request: request, op: op});
    if (tx.started) schedule(tx);
    return request;
  }
  // An operation of the transaction's own, in request order, without a request.
  function queueOperation(tx, op) {
    tx.requests.push({request: null, op: op});
    if (tx.started) schedule(tx);
  }
  function runRequest(tx, r) {
    if (!r.request) {
      try { r.op(); } catch (e) { abort(tx, e); }
      return;
    }
    var s = slot(r.request);
    var result, failure = null;
    try { result = r.op(); } catch (e) { failure = e; }
    s.readyState = "done";
    s.result = failure ? undefined : result;
    s.error = failure;
    tx.state = "active";
    var event = failure ? newEvent("error", true, true) : newEvent("success", false, false);
    var threw = dispatch(r.request, event);
    // The transaction stays active through the jobs its listeners queued.
    tx.paused = true;
    afterJobs(function () {
      tx.paused = false;
      if (tx.state === "active") tx.state = "inactive";
      if (tx.state === "finished") return;
      if (threw) abort(tx, error("AbortError", "A request's " + event.type + " handler threw."));
      else if (failure && !event.defaultPrevented) abort(tx, failure);
      else schedule(tx);
    });
  }
  getter(IDBTransaction.prototype, "objectStoreNames", function () {
    var tx = slot(this);
    return stringList(tx.scope.slice());
  });
  getter(IDBTransaction.prototype, "mode", function () { return slot(this).mode; });
  getter(IDBTransaction.prototype, "durability", function () { return "default"; });
  getter(IDBTransaction.prototype, "db", function () { return slot(this).conn.object; });
  getter(IDBTransaction.prototype, "error", function () { return slot(this).error; });
  method(IDBTransaction.prototype, "objectStore", function objectStore(name) {
    var tx = slot(this);
    if (tx.state === "finished") throw error("InvalidStateError", "The transaction has finished.");
    name = String(name);
    var store = tx.db.stores.get(name);
    if (!store || tx.scope.indexOf(name) < 0) throw error("NotFoundError", "No object store named " + name + ".");
    return storeHandle(tx, store);
  });
  method(IDBTransaction.prototype, "abort", function () {
    var tx = slot(this);
    if (tx.state === "finished" || tx.state === "committing") throw error("InvalidStateError", "The transaction has finished.");
    abort(tx, null);
  });
  method(IDBTransaction.prototype, "commit", function commit_() {
    var tx = slot(this);
    if (tx.state !== "active") throw error("InvalidStateError", "The transaction is not active.");
    tx.state = "inactive";
    schedule(tx);
  });

  // ---- object stores ----
  var IDBObjectStore = iface("IDBObjectStore");
  function storeHandle(tx, store) {
    var h = tx.handles.get(store);
    if (!h) {
      h = make(IDBObjectStore, {tx: tx, store: store, name: store.name, indexHandles: new Map()});
      tx.handles.set(store, h);
    }
    return h;
  }
  function usable(self) {
    var s = slot(self);
    if (s.store.deleted) throw error("InvalidStateError", "The object store has been deleted.");
    return s;
  }
  function writable(s) {
    active(s.tx);
    if (s.tx.mode === "readonly") throw error("ReadOnlyError", "The transaction is read-only.");
  }
  // A handle keeps the name it was made with: a later transaction's
  // rename is not seen through it.
  getter(IDBObjectStore.prototype, "name", function () { return slot(this).name; }, function (name) {
    var s = usable(this);
    if (s.tx.mode !== "versionchange") throw error("InvalidStateError", "Not in a version change transaction.");
    active(s.tx);
    name = String(name);
    if (name === s.store.name) return;
    if (s.tx.db.stores.has(name)) throw error("ConstraintError", "An object store named " + name + " exists.");
    s.tx.db.stores.delete(s.store.name);
    s.store.name = s.name = name;
    s.tx.db.stores.set(name, s.store);
    s.tx.scope = sortedNames(s.tx.db.stores);
  });
  getter(IDBObjectStore.prototype, "keyPath", function () { return copyPath(slot(this).store.keyPath); });
  getter(IDBObjectStore.prototype, "autoIncrement", function () { return slot(this).store.autoIncrement; });
  getter(IDBObjectStore.prototype, "transaction", function () { return slot(this).tx.object; });
  getter(IDBObjectStore.prototype, "indexNames", function () {
    var store = slot(this).store;
    return stringList(store.deleted ? [] : sortedNames(store.indexes));
  });

  // An explicit number key at or past the generator moves it past that key
  // (§2.11). Past 2^53 the generator is used up; the largest double stands
  // for that state (2^53 + 1 is no double, and it is saved too).
  function advanceGenerator(store, key) {
    if (typeof key === "number" && key >= store.current)
      store.current = key >= 9007199254740992 ? Number.MAX_VALUE : Math.floor(key) + 1;
  }
  // Store a record into an object store (§5.x): the key it was stored under.
  function storeRecord(store, value, key, noOverwrite) {
    if (store.autoIncrement) {
      if (key === undefined) {
        if (store.current > 9007199254740992) throw error("ConstraintError", "The key generator is exhausted.");
        key = store.current++;
        if (store.keyPath !== null) inject(value, store.keyPath, key);
      } else {
        advanceGenerator(store, key);
      }
    }
    var at = findAt(store.records, key);
    if (at >= 0 && noOverwrite) throw error("ConstraintError", "A record with that key exists.");
    var keysOf = [];
    store.indexes.forEach(function (index) {
      var keys = indexKeys(index, value);
      if (index.unique)
        keys.forEach(function (k) {
          for (var i = lowerBoundAt(index.records, k); i < index.records.length && cmp(index.records[i].key, k) === 0; i++)
            if (cmp(index.records[i].primaryKey, key) !== 0)
              throw error("ConstraintError", "The index " + index.name + " holds that key.");
        });
      keysOf.push([index, keys]);
    });
    if (at >= 0) {
      store.records.splice(at, 1);
      store.indexes.forEach(function (index) { indexRemove(index, key); });
    }
    store.records.splice(lowerBoundAt(store.records, key), 0, {key: key, value: value});
    keysOf.forEach(function (pair) { indexAdd(pair[0], pair[1], key); });
    return keyValue(key);
  }
  function putOrAdd(self, value, key, noOverwrite, argc) {
    var s = usable(self);
    writable(s);
    var store = s.store;
    if (store.keyPath !== null && argc > 1 && key !== undefined)
      throw error("DataError", "The object store uses in-line keys and the key parameter was provided.");
    if (store.keyPath === null && !store.autoIncrement && (argc < 2 || key === undefined))
      throw error("DataError", "The object store uses out-of-line keys and has no key generator and the key parameter was not provided.");
    var k;
    if (argc > 1 && key !== undefined) k = keyOrThrow(key);
    s.tx.state = "inactive";
    var clone;
    try { clone = structuredClone(value); } finally { s.tx.state = "active"; }
    if (store.keyPath !== null) {
      var found = evaluate(clone, store.keyPath);
      if (found === INVALID) {
        if (!store.autoIncrement || !canInject(clone, store.keyPath))
          throw error("DataError", "Evaluating the object store's key path did not yield a value.");
      } else {
        k = toKey(found);
        if (k === INVALID) throw error("DataError", "Evaluating the object store's key path yielded an invalid key.");
      }
    }
    var tx = s.tx;
    return queueRequest(tx, self, function () {
      remember(tx, store);
      return storeRecord(store, clone, k, noOverwrite);
    });
  }
  function deleteRange(store, range) {
    inRange(store.records, range).forEach(function (r) {
      store.records.splice(findAt(store.records, r.key), 1);
      store.indexes.forEach(function (index) { indexRemove(index, r.key); });
    });
  }
  method(IDBObjectStore.prototype, "put", function put(value, key) { return putOrAdd(this, value, key, false, arguments.length); });
  method(IDBObjectStore.prototype, "add", function add(value, key) { return putOrAdd(this, value, key, true, arguments.length); });
  method(IDBObjectStore.prototype, "delete", function delete_(query) {
    required(arguments.length, "delete");
    var s = usable(this);
    writable(s);
    var range = toRange(query, true), store = s.store, tx = s.tx;
    return queueRequest(tx, this, function () {
      remember(tx, store);
      deleteRange(store, range);
    });
  });
  method(IDBObjectStore.prototype, "clear", function clear() {
    var s = usable(this);
    writable(s);
    var store = s.store, tx = s.tx;
    return queueRequest(tx, this, function () {
      remember(tx, store);
      store.records = [];
      store.indexes.forEach(function (index) { index.records = []; });
      return undefined;
    });
  });
  // The read operations, over a store's records or an index's.
  function readRequest(self, s, records, query, nullDisallowed, pick) {
    active(s.tx);
    var range = toRange(query, nullDisallowed);
    return queueRequest(s.tx, self, function () { return pick(inRange(records(), range)); });
  }
  function countOf(count) {
    if (count === undefined) return Infinity;
    var n = Number(count);
    if (n !== n || n < 0 || n > 4294967295 || n === Infinity) throw new TypeError("The count is out of range.");
    n = Math.floor(n);
    return n === 0 ? Infinity : n;
  }
  function value(r) { return structuredClone(r.value); }
  var readers = {
    get: [true, function (list) { return list.length ? value(list[0]) : undefined; }],
    getKey: [true, function (list) { return list.length ? keyValue(list[0].key) : undefined; }],
    count: [false, function (list) { return list.length; }]
  };
  function required(argc, name) {
    if (argc < 1) throw new TypeError("Failed to execute '" + name + "': 1 argument required, but only 0 present.");
  }
  Object.keys(readers).forEach(function (name) {
    method(IDBObjectStore.prototype, name, function (query) {
      if (name !== "count") required(arguments.length, name);
      var s = usable(this);
      return readRequest(this, s, function () { return s.store.records; }, query, readers[name][0], readers[name][1]);
    });
  });
  method(IDBObjectStore.prototype, "getAll", function getAll(query, count) {
    var s = usable(this), n = countOf(count);
    return readRequest(this, s, function () { return s.store.records; }, query, false,
                       function (list) { return list.slice(0, n).map(value); });
  });
  method(IDBObjectStore.prototype, "getAllKeys", function getAllKeys(query, count) {
    var s = usable(this), n = countOf(count);
    return readRequest(this, s, function () { return s.store.records; }, query, false,
                       function (list) { return list.slice(0, n).map(function (r) { return keyValue(r.key); }); });
  });
  method(IDBObjectStore.prototype, "openCursor", function openCursor_(query, direction) {
    var s = usable(this);
    return openCursor(this, s, null, query, direction, true);
  });
  method(IDBObjectStore.prototype, "openKeyCursor", function openKeyCursor(query, direction) {
    var s = usable(this);
    return openCursor(this, s, null, query, direction, false);
  });
  method(IDBObjectStore.prototype, "index", function index(name) {
    var s = usable(this);
    if (s.tx.state === "finished") throw error("InvalidStateError", "The transaction has finished.");
    var data = s.store.indexes.get(String(name));
    if (!data) throw error("NotFoundError", "No index named " + name + ".");
    return indexHandle(this, s, data);
  });
  method(IDBObjectStore.prototype, "createIndex", function createIndex(name, keyPath, options) {
    var s = usable(this);
    if (s.tx.mode !== "versionchange") throw error("InvalidStateError", "Not in a version change transaction.");
    active(s.tx);
    name = String(name);
    if (s.store.indexes.has(name)) throw error("ConstraintError", "An index named " + name + " exists.");
    keyPath = pathOption(keyPath);
    if (keyPath === null || !validPath(keyPath)) throw error("SyntaxError", "The key path is not valid.");
    var unique = !!(options && options.unique), multiEntry = !!(options && options.multiEntry);
    if (Array.isArray(keyPath) && multiEntry) throw error("InvalidAccessError", "A multiEntry index cannot have an array key path.");
    var index = new IndexData(name, keyPath, unique, multiEntry);
    var store = s.store, tx = s.tx;
    store.indexes.set(name, index);
    // Filling the index is the transaction's next operation: a unique
    // clash aborts the upgrade with a ConstraintError.
    queueOperation(tx, function () {
      if (index.deleted) return;
      store.records.forEach(function (r) {
        var keys = indexKeys(index, r.value);
        if (unique && keys.some(function (k) { return findAt(index.records, k) >= 0; }))
          throw error("ConstraintError", "The index " + name + " holds a key twice.");
        indexAdd(index, keys, r.key);
      });
    });
    return indexHandle(this, s, index);
  });
  method(IDBObjectStore.prototype, "deleteIndex", function deleteIndex(name) {
    var s = usable(this);
    if (s.tx.mode !== "versionchange") throw error("InvalidStateError", "Not in a version change transaction.");
    active(s.tx);
    name = String(name);
    var index = s.store.indexes.get(name);
    if (!index) throw error("NotFoundError", "No index named " + name + ".");
    index.deleted = true;
    s.store.indexes.delete(name);
  });

  // ---- indexes ----
  var IDBIndex = iface("IDBIndex");
  function indexHandle(storeObject, s, data) {
    var h = s.indexHandles.get(data);
    if (!h) {
      h = make(IDBIndex, {storeObject: storeObject, store: s, index: data});
      s.indexHandles.set(data, h);
    }
    return h;
  }
  function usableIndex(self) {
    var i = slot(self);
    if (i.index.deleted || i.store.store.deleted) throw error("InvalidStateError", "The index has been deleted.");
    return i;
  }
  getter(IDBIndex.prototype, "name", function () { return slot(this).index.name; }, function (name) {
    var i = usableIndex(this), tx = i.store.tx, indexes = i.store.store.indexes;
    if (tx.mode !== "versionchange") throw error("InvalidStateError", "Not in a version change transaction.");
    active(tx);
    name = String(name);
    if (name === i.index.name) return;
    if (indexes.has(name)) throw error("ConstraintError", "An index named " + name + " exists.");
    indexes.delete(i.index.name);
    i.index.name = name;
    indexes.set(name, i.index);
  });
  getter(IDBIndex.prototype, "objectStore", function () { return slot(this).storeObject; });
  getter(IDBIndex.prototype, "keyPath", function () { return copyPath(slot(this).index.keyPath); });
  getter(IDBIndex.prototype, "unique", function () { return slot(this).index.unique; });
  getter(IDBIndex.prototype, "multiEntry", function () { return slot(this).index.multiEntry; });
  function recordOf(store, primaryKey) { return store.records[findAt(store.records, primaryKey)]; }
  var indexReaders = {
    get: [true, function (list, store) { return list.length ? value(recordOf(store, list[0].primaryKey)) : undefined; }],
    getKey: [true, function (list) { return list.length ? keyValue(list[0].primaryKey) : undefined; }],
    count: [false, function (list) { return list.length; }]
  };
  Object.keys(indexReaders).forEach(function (name) {
    method(IDBIndex.prototype, name, function (query) {
      if (name !== "count") required(arguments.length, name);
      var i = usableIndex(this), store = i.store.store;
      return readRequest(this, i.store, function () { return i.index.records; }, query, indexReaders[name][0],
                         function (list) { return indexReaders[name][1](list, store); });
    });
  });
  method(IDBIndex.prototype, "openCursor", function openCursor_(query, direction) {
    var i = usableIndex(this);
    return openCursor(this, i.store, i.index, query, direction, true);
  });
  method(IDBIndex.prototype, "openKeyCursor", function openKeyCursor(query, direction) {
    var i = usableIndex(this);
    return openCursor(this, i.store, i.index, query, direction, false);
  });
  method(IDBIndex.prototype, "getAll", function getAll(query, count) {
    var i = usableIndex(this), n = countOf(count), store = i.store.store;
    return readRequest(this, i.store, function () { return i.index.records; }, query, false, function (list) {
      return list.slice(0, n).map(function (r) { return value(recordOf(store, r.primaryKey)); });
    });
  });
  method(IDBIndex.prototype, "getAllKeys", function getAllKeys(query, count) {
    var i = usableIndex(this), n = countOf(count);
    return readRequest(this, i.store, function () { return i.index.records; }, query, false, function (list) {
      return list.slice(0, n).map(function (r) { return keyValue(r.primaryKey); });
    });
  });

  // ---- cursors (§2.10, §4.8) ----
  var IDBCursor = iface("IDBCursor");
  var IDBCursorWithValue = iface("IDBCursorWithValue", undefined, IDBCursor);
  var directions = ["next", "nextunique", "prev", "prevunique"];
  // Opens a cursor over a store (`index` null) or an index; its request
  // answers the cursor at each step, or null past the last record.
  function openCursor(self, s, index, query, direction, withValue) {
    active(s.tx);
    direction = direction === undefined ? "next" : String(direction);
    if (directions.indexOf(direction) < 0) throw new TypeError("The direction is not valid: " + direction);
    var range = toRange(query, false);
    var c = {tx: s.tx, source: self, store: s.store, index: index, range: range, direction: direction,
             withValue: withValue, gotValue: false, position: undefined, osPosition: undefined,
             key: undefined, primaryKey: undefined, value: undefined};
    make(withValue ? IDBCursorWithValue : IDBCursor, c);
    c.request = queueRequest(s.tx, self, function () { return iterate(c, undefined, undefined, 1); });
    return c.request;
  }
  function primaryOf(c, r) { return c.index ? r.primaryKey : r.key; }
  // Whether record r lies past the cursor's position (and past `key` and
  // `primaryKey` when given) in the cursor's direction.
  function beyond(c, r, key, primaryKey, forward) {
    var sign = forward ? 1 : -1, k = r.key, pk = primaryOf(c, r);
    if (!c.range.has(k)) return false;
    if (key !== undefined) {
      var e = cmp(k, key) * sign;
      if (e < 0) return false;
      if (e === 0 && primaryKey !== undefined && cmp(pk, primaryKey) * sign < 0) return false;
    }
    if (c.position !== undefined) {
      var d = cmp(k, c.position) * sign;
      if (d < 0) return false;
      if (d === 0 && (c.direction.indexOf("unique") > 0 || !c.index || cmp(pk, c.osPosition) * sign <= 0)) return false;
    }
    return true;
  }
  function iterate(c, key, primaryKey, count) {
    var list = c.index ? c.index.records : c.store.records;
    var forward = c.direction === "next" || c.direction === "nextunique";
    var found = null;
    for (; count > 0; count--) {
      found = null;
      if (forward) {
        for (var i = 0; i < list.length && !found; i++) if (beyond(c, list[i], key, primaryKey, true)) found = list[i];
      } else {
        for (var j = list.length - 1; j >= 0 && !found; j--) {
          if (!beyond(c, list[j], key, primaryKey, false)) continue;
          // prevunique lands on the first record of its key.
          if (c.direction === "prevunique")
            while (j > 0 && cmp(list[j - 1].key, list[j].key) === 0 && c.range.has(list[j - 1].key)) j--;
          found = list[j];
        }
      }
      if (!found) break;
      c.position = found.key;
      c.osPosition = primaryOf(c, found);
      key = primaryKey = undefined;
    }
    if (!found) {
      c.key = c.primaryKey = c.value = undefined;
      return null;
    }
    c.key = found.key;
    c.primaryKey = primaryOf(c, found);
    c.value = c.withValue ? (c.index ? value(recordOf(c.store, found.primaryKey)) : value(found)) : undefined;
    c.gotValue = true;
    return c.object;
  }
  // The cursor methods' first checks, in the standard's order: the
  // transaction active (and writable), then the source not deleted.
  function activeCursor(self, write) {
    var c = slot(self);
    active(c.tx);
    if (write && c.tx.mode === "readonly") throw error("ReadOnlyError", "The transaction is read-only.");
    if (c.store.deleted || (c.index && c.index.deleted)) throw error("InvalidStateError", "The cursor's source has been deleted.");
    return c;
  }
  function writableCursor(self) { return activeCursor(self, true); }
  function requeue(c, op) {
    c.gotValue = false;
    var r = slot(c.request);
    r.readyState = "pending";
    r.result = undefined;
    c.tx.requests.push({request: c.request, op: op});
    if (c.tx.started) schedule(c.tx);
  }
  getter(IDBCursor.prototype, "source", function () { return slot(this).source; });
  getter(IDBCursor.prototype, "direction", function () { return slot(this).direction; });
  // The same key object until the cursor moves.
  function cachedKey(c, field) {
    if (c[field] === undefined) return undefined;
    if (!c.shown || c.shown.key !== c.key || c.shown.primaryKey !== c.primaryKey)
      c.shown = {key: c.key, primaryKey: c.primaryKey, values: {}};
    if (!(field in c.shown.values)) c.shown.values[field] = keyValue(c[field]);
    return c.shown.values[field];
  }
  getter(IDBCursor.prototype, "key", function () { return cachedKey(slot(this), "key"); });
  getter(IDBCursor.prototype, "primaryKey", function () { return cachedKey(slot(this), "primaryKey"); });
  getter(IDBCursor.prototype, "request", function () { return slot(this).request; });
  getter(IDBCursorWithValue.prototype, "value", function () { return slot(this).value; });
  method(IDBCursor.prototype, "advance", function advance(count) {
    var n = Number(count);
    if (n !== n || n === Infinity) throw new TypeError("The count is not valid.");
    n = Math.floor(n);
    if (n < 1 || n > 4294967295) throw new TypeError("The count must be at least 1.");
    var c = activeCursor(this);
    if (!c.gotValue) throw error("InvalidStateError", "The cursor is being iterated or has finished.");
    requeue(c, function () { return iterate(c, undefined, undefined, n); });
  });
  method(IDBCursor.prototype, "continue", function continue_(key) {
    var c = activeCursor(this);
    if (!c.gotValue) throw error("InvalidStateError", "The cursor is being iterated or has finished.");
    var k;
    if (key !== undefined) {
      k = keyOrThrow(key);
      var d = cmp(k, c.position);
      if ((c.direction.indexOf("next") === 0 && d <= 0) || (c.direction.indexOf("prev") === 0 && d >= 0))
        throw error("DataError", "The key is not past the cursor's position.");
    }
    requeue(c, function () { return iterate(c, k, undefined, 1); });
  });
  method(IDBCursor.prototype, "continuePrimaryKey", function continuePrimaryKey(key, primaryKey) {
    var c = activeCursor(this);
    if (!c.index) throw error("InvalidAccessError", "The cursor's source is not an index.");
    if (c.direction.indexOf("unique") > 0) throw error("InvalidAccessError", "The cursor's direction is unique.");
    if (!c.gotValue) throw error("InvalidStateError", "The cursor is being iterated or has finished.");
    var k = keyOrThrow(key), pk = keyOrThrow(primaryKey);
    var sign = c.direction === "next" ? 1 : -1, d = cmp(k, c.position) * sign;
    if (d < 0 || (d === 0 && cmp(pk, c.osPosition) * sign <= 0))
      throw error("DataError", "The key is not past the cursor's position.");
    requeue(c, function () { return iterate(c, k, pk, 1); });
  });
  method(IDBCursor.prototype, "update", function update(v) {
    required(arguments.length, "update");
    var c = writableCursor(this);
    if (!c.gotValue || !c.withValue) throw error("InvalidStateError", "The cursor holds no value.");
    var clone = structuredClone(v), store = c.store, tx = c.tx, pk = c.primaryKey;
    if (store.keyPath !== null) {
      var k = toKey(evaluate(clone, store.keyPath));
      if (k === INVALID || cmp(k, pk) !== 0) throw error("DataError", "The value's key is not the cursor's key.");
    }
    return queueRequest(tx, this, function () {
      remember(tx, store);
      return storeRecord(store, clone, pk, false);
    });
  });
  method(IDBCursor.prototype, "delete", function delete_() {
    var c = writableCursor(this);
    if (!c.gotValue || !c.withValue) throw error("InvalidStateError", "The cursor holds no value.");
    var store = c.store, tx = c.tx, pk = c.primaryKey;
    return queueRequest(tx, this, function () {
      remember(tx, store);
      deleteRange(store, new Range(pk, pk, false, false));
    });
  });

  // ---- connections ----
  var IDBDatabase = targetInterface("IDBDatabase", ["abort", "close", "error", "versionchange"]);
  getter(IDBDatabase.prototype, "name", function () { return slot(this).db.name; });
  getter(IDBDatabase.prototype, "version", function () { return slot(this).version; });
  getter(IDBDatabase.prototype, "objectStoreNames", function () {
    var c = slot(this);
    return stringList(c.closed && c.names ? c.names : sortedNames(c.db.stores));
  });
  function upgradeOf(conn) {
    var tx = conn.upgrade;
    if (!tx || tx.state === "finished") throw error("InvalidStateError", "Not in a version change transaction.");
    return tx;
  }
  method(IDBDatabase.prototype, "createObjectStore", function createObjectStore(name, options) {
    var conn = slot(this), tx = upgradeOf(conn);
    active(tx);
    name = String(name);
    var keyPath = pathOption(options ? options.keyPath : undefined);
    var autoIncrement = !!(options && options.autoIncrement);
    if (keyPath !== null && !validPath(keyPath)) throw error("SyntaxError", "The key path is not valid.");
    if (conn.db.stores.has(name)) throw error("ConstraintError", "An object store named " + name + " exists.");
    if (autoIncrement && (keyPath === "" || Array.isArray(keyPath)))
      throw error("InvalidAccessError", "A key generator needs a non-empty, single key path.");
    var store = new StoreData(name, keyPath, autoIncrement);
    conn.db.stores.set(name, store);
    tx.scope = sortedNames(conn.db.stores);
    return storeHandle(tx, store);
  });
  method(IDBDatabase.prototype, "deleteObjectStore", function deleteObjectStore(name) {
    var conn = slot(this), tx = upgradeOf(conn);
    active(tx);
    name = String(name);
    var store = conn.db.stores.get(name);
    if (!store) throw error("NotFoundError", "No object store named " + name + ".");
    store.deleted = true;
    store.indexes.forEach(function (index) { index.deleted = true; });
    conn.db.stores.delete(name);
    tx.scope = sortedNames(conn.db.stores);
  });
  method(IDBDatabase.prototype, "transaction", function transaction(names, mode, options) {
    var conn = slot(this);
    if (conn.closePending) throw error("InvalidStateError", "The connection is closing.");
    if (conn.upgrade && conn.upgrade.state !== "finished") throw error("InvalidStateError", "A version change transaction is running.");
    var list = typeof names === "string" || names === null || names === undefined || typeof names[Symbol.iterator] !== "function"
      ? [String(names)] : Array.from(names, String);
    var scope = [];
    list.forEach(function (n) {
      if (scope.indexOf(n) < 0) scope.push(n);
    });
    scope.sort();
    scope.forEach(function (n) {
      if (!conn.db.stores.has(n)) throw error("NotFoundError", "No object store named " + n + ".");
    });
    if (!scope.length) throw error("InvalidAccessError", "The scope is empty.");
    mode = mode === undefined ? "readonly" : String(mode);
    if (mode !== "readonly" && mode !== "readwrite") throw new TypeError("The mode is not valid: " + mode);
    return newTransaction(conn, scope, mode).object;
  });
  method(IDBDatabase.prototype, "close", function close() {
    var conn = slot(this);
    if (conn.closePending) return;
    conn.closePending = true;
    conn.names = sortedNames(conn.db.stores);
    connectionMaybeClosed(conn);
  });
  function connectionMaybeClosed(conn) {
    if (!conn.closePending || conn.closed || conn.transactions.length) return;
    conn.closed = true;
    conn.db.connections = conn.db.connections.filter(function (c) { return c !== conn; });
    if (conn.db.waiting) {
      var resume = conn.db.waiting;
      conn.db.waiting = null;
      queueTask(resume);
    }
  }

  // ---- the factory ----
  var IDBFactory = iface("IDBFactory");
  function enforceVersion(v) {
    var n = Number(v);
    if (n !== n || n === Infinity || n === -Infinity) throw new TypeError("The version is not a number.");
    n = n < 0 ? Math.ceil(n) : Math.floor(n);
    if (n < 1 || n > 9007199254740991) throw new TypeError("The version must be at least 1.");
    return n;
  }
  // Requests of one database name run one after another.
  function enqueue(name, run) {
    var q = queueOf(name);
    q.push(run);
    if (q.length === 1) queueTask(run);
  }
  var queues = new Map();
  function queueOf(name) {
    if (!queues.has(name)) queues.set(name, []);
    return queues.get(name);
  }
  function dequeue(name) {
    var q = queueOf(name);
    q.shift();
    if (q.length) queueTask(q[0]);
  }
  function settle(request, result, err, event) {
    var s = slot(request);
    s.readyState = "done";
    s.result = result;
    s.error = err;
    dispatch(request, event || newEvent(err ? "error" : "success", !!err, !!err));
  }
  // Fires versionchange at the other connections; runs `then` once every
  // one of them has closed ("blocked" at the request while some stay open).
  function whenOthersClosed(db, conn, request, newVersion, then) {
    var others = db.connections.filter(function (c) { return c !== conn && !c.closePending; });
    others.forEach(function (c) { dispatch(c.object, versionEvent("versionchange", db.version, newVersion)); });
    function ready() { return db.connections.every(function (c) { return c === conn || c.closed; }); }
    if (ready()) return then();
    // Waiting starts before "blocked", whose listeners may close the rest.
    db.waiting = function check() {
      if (ready()) then();
      else db.waiting = check;
    };
    if (db.connections.some(function (c) { return c !== conn && !c.closePending; }))
      dispatch(request, versionEvent("blocked", db.version, newVersion));
  }
  function runOpen(name, version, request) {
    var db = databases.get(name);
    if (version === undefined) version = db ? db.version : 1;
    if (db && db.version > version) {
      settle(request, undefined, error("VersionError", "The requested version is less than the existing version."));
      return dequeue(name);
    }
    var created = !db;
    if (!db) {
      db = newDatabase(name, 0);
      databases.set(name, db);
    }
    var conn = {db: db, version: db.version, transactions: [], closePending: false, closed: false};
    conn.parent = function () { return null; };
    make(IDBDatabase, conn);
    db.connections.push(conn);
    if (db.version === version) {
      settle(request, conn.object, null);
      return dequeue(name);
    }
    whenOthersClosed(db, conn, request, version, function () {
      var oldVersion = db.version;
      var tx = newTransaction(conn, sortedNames(db.stores), "versionchange");
      tx.schema = {version: oldVersion, stores: new Map(db.stores), indexes: new Map()};
      db.stores.forEach(function (store) {
        tx.schema.indexes.set(store, new Map(store.indexes));
        remember(tx, store);
      });
      tx.created = created;
      conn.upgrade = tx;
      db.version = version;
      conn.version = version;
      var s = slot(request);
      s.tx = tx;
      tx.done = function (aborted) {
        s.tx = null;
        conn.upgrade = null;
        if (aborted) {
          conn.version = oldVersion;
          if (created) databases.delete(name);
          conn.closePending = true;
          connectionMaybeClosed(conn);
          settle(request, undefined, error("AbortError", "The version change transaction was aborted."));
        } else if (conn.closePending) {
          settle(request, undefined, error("AbortError", "The connection was closed during the upgrade."));
        } else {
          settle(request, conn.object, null);
        }
        dequeue(name);
      };
      s.readyState = "done";
      s.result = conn.object;
      tx.started = true;
      var threw = dispatch(request, versionEvent("upgradeneeded", oldVersion, version));
      afterJobs(function () {
        if (tx.state === "active") tx.state = "inactive";
        if (threw && tx.state !== "finished") abort(tx, error("AbortError", "The upgradeneeded handler threw."));
        else schedule(tx);
      });
    });
  }
  method(IDBFactory.prototype, "open", function open(name, version) {
    if (arguments.length < 1) throw new TypeError("Failed to execute 'open' on 'IDBFactory': 1 argument required.");
    name = String(name);
    if (version !== undefined) version = enforceVersion(version);
    var request = newRequest(IDBOpenDBRequest, null, null);
    enqueue(name, function () { runOpen(name, version, request); });
    return request;
  });
  method(IDBFactory.prototype, "deleteDatabase", function deleteDatabase(name) {
    if (arguments.length < 1) throw new TypeError("Failed to execute 'deleteDatabase' on 'IDBFactory': 1 argument required.");
    name = String(name);
    var request = newRequest(IDBOpenDBRequest, null, null);
    enqueue(name, function () {
      var db = databases.get(name);
      if (!db) {
        settle(request, undefined, null, versionEvent("success", 0, null));
        return dequeue(name);
      }
      whenOthersClosed(db, null, request, null, function () {
        var oldVersion = db.version;
        databases.delete(name);
        persist();
        settle(request, undefined, null, versionEvent("success", oldVersion, null));
        dequeue(name);
      });
    });
    return request;
  });
  method(IDBFactory.prototype, "cmp", function cmp_(a, b) { return cmp(keyOrThrow(a), keyOrThrow(b)); });
  method(IDBFactory.prototype, "databases", function databases_() {
    var out = [];
    databases.forEach(function (db, name) { out.push({name: name, version: db.version}); });
    return Promise.resolve(out);
  });

  load();
  indexedDB = Object.create(IDBFactory.prototype);
  // Where the global object is not where bindings live (a worker's self),
  // the interfaces become bindings too and self gets the factory.
  if (g.indexedDB !== indexedDB) {
    g.indexedDB = indexedDB;
    new Function("made", exposed.map(function (n) {
      return "if (typeof " + n + " === 'undefined') " + n + " = made." + n + ";";
    }).join("\n"))(g);
  }
})();
