// The realm's WebAssembly object, after the WebAssembly JavaScript Interface
// (validate, compile, instantiate, Module, Instance, Memory, Global), over
// the "__wasm_*" natives. A realm that has a WebAssembly object keeps it,
// and a realm without the natives gets none.
// The name is bound by assignment, so it is a global of page realms too
// (whose globalThis is the window).
if (typeof WebAssembly !== "object" && typeof __wasm_instantiate === "function") WebAssembly = (function () {
  var PAGE = 65536;
  var MAX_PAGES = 65536;

  // The bytes a Module was made from, kept apart from the caller's buffer
  // so that every Instance of it instantiates the same module.
  function keepBytes(b) {
    if (b instanceof ArrayBuffer) return b.slice(0);
    if (ArrayBuffer.isView(b)) return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
    if (Array.isArray(b)) return b.slice();
    return b;
  }

  // An exported function: a built-in that names its instance and function.
  function exportFunction(id, name) {
    return __wasm_export_function(id, name);
  }

  // An instance's memory: its buffer is an ArrayBuffer over the instance's
  // bytes, a new one after each growth.
  function instanceMemory(id) {
    var memory = Object.create(Memory.prototype);
    memory.__wid = id;
    return memory;
  }

  function makeExports(id) {
    var exports = {};
    var names = __wasm_export_names(id);
    for (var i = 0; i < names.length; i++) exports[names[i]] = exportFunction(id, names[i]);
    if (__wasm_has_memory(id)) exports.memory = instanceMemory(id);
    return exports;
  }

  function importObject(imp, m) {
    return imp && imp[m];
  }

  function bindImports(id, imp) {
    var pairs = __wasm_import_names(id);
    if (pairs.length) {
      var fns = [];
      for (var i = 0; i < pairs.length; i++) {
        var from = importObject(imp, pairs[i][0]);
        fns.push(from ? from[pairs[i][1]] : undefined);
      }
      __wasm_bind_imports(id, fns);
    }
    pairs = __wasm_global_imports(id);
    if (pairs.length) {
      var values = [];
      for (var j = 0; j < pairs.length; j++) {
        var holder = importObject(imp, pairs[j][0]);
        var v = holder ? holder[pairs[j][1]] : 0;
        values.push(v && typeof v === "object" ? Number(v.value) : Number(v));
      }
      __wasm_set_import_globals(id, values);
    }
    var mi = __wasm_memory_import(id);
    if (mi.length === 2) {
      var memHolder = importObject(imp, mi[0]);
      var mem = memHolder ? memHolder[mi[1]] : undefined;
      if (mem && mem.buffer) {
        __wasm_seed_memory(id, mem.buffer);
        mem.__wid = id;
      }
    }
  }

  // A descriptor's page count as Web IDL's [EnforceRange] unsigned long:
  // a number that is not finite or lies outside 0..2^32-1 is a TypeError.
  function pageCount(v, what) {
    var n = Number(v);
    if (n !== n || n === Infinity || n === -Infinity) throw new TypeError("WebAssembly.Memory(): " + what + " must be a finite number");
    n = n < 0 ? Math.ceil(n) : Math.floor(n);
    if (n < 0 || n > 4294967295) throw new TypeError("WebAssembly.Memory(): " + what + " is out of range");
    return n;
  }

  // Each descriptor member is read once and converted before the next one
  // is read, in the members' order; the page counts are then checked
  // against the 65,536-page bound and each other (RangeError).
  function Memory(desc) {
    if (!(this instanceof Memory)) throw new TypeError("WebAssembly.Memory must be called with new");
    if (desc === null || (typeof desc !== "object" && typeof desc !== "function"))
      throw new TypeError("WebAssembly.Memory(): Argument 0 must be a memory descriptor");
    var initial = desc.initial;
    if (initial === undefined) throw new TypeError("WebAssembly.Memory(): Property 'initial' is required");
    initial = pageCount(initial, "initial");
    var maximum = desc.maximum;
    if (maximum !== undefined) maximum = pageCount(maximum, "maximum");
    if (initial > MAX_PAGES) throw new RangeError("WebAssembly.Memory(): initial is above the 65536-page bound");
    if (maximum !== undefined && maximum > MAX_PAGES)
      throw new RangeError("WebAssembly.Memory(): maximum is above the 65536-page bound");
    if (maximum !== undefined && initial > maximum)
      throw new RangeError("WebAssembly.Memory(): initial is above maximum");
    this.__max = maximum === undefined ? MAX_PAGES : maximum;
    this.__buf = new ArrayBuffer(initial * PAGE);
    this.__wid = undefined;
  }
  // Attributes are enumerable, configurable accessors (Web IDL §3.7.6).
  Object.defineProperty(Memory.prototype, "buffer", {
    get: function () {
      return this.__wid === undefined ? this.__buf : __wasm_memory(this.__wid);
    },
    enumerable: true,
    configurable: true
  });
  Object.defineProperty(Object.getOwnPropertyDescriptor(Memory.prototype, "buffer").get, "name", {
    value: "get buffer"
  });
  // The old size in pages, or -1 when the memory cannot grow that far.
  Memory.prototype.grow = function grow(delta) {
    delta = delta >>> 0;
    if (this.__wid !== undefined) return __wasm_grow(this.__wid, delta);
    var oldPages = (this.__buf.byteLength / PAGE) | 0;
    if (oldPages + delta > this.__max) return -1;
    var grown = new ArrayBuffer((oldPages + delta) * PAGE);
    new Uint8Array(grown).set(new Uint8Array(this.__buf));
    this.__buf = grown;
    return oldPages;
  };

  function Global(desc, v) {
    this.value = v === undefined ? 0 : v;
  }

  // Compiling checks the bytes by instantiating them once; the first
  // Instance takes that instance, every later one instantiates afresh.
  function Module(b) {
    var id = __wasm_instantiate(b);
    if (id < 0) throw new Error("WebAssembly.Module(): invalid module");
    this.__wid = id;
    this.__fresh = true;
    this.__bytes = keepBytes(b);
  }

  function instanceOf(m) {
    if (!(m instanceof Module)) throw new TypeError("WebAssembly.Instance(): Argument 0 must be a WebAssembly.Module");
    if (m.__fresh) {
      m.__fresh = false;
      return m.__wid;
    }
    var id = __wasm_instantiate(m.__bytes);
    if (id < 0) throw new Error("WebAssembly.Instance(): invalid module");
    return id;
  }

  function Instance(m, imp) {
    var id = instanceOf(m);
    bindImports(id, imp);
    this.exports = makeExports(id);
  }

  // An interface object's prototype is fixed and its constructor link is
  // not enumerable (Web IDL §3.7.3); the namespace holds the interfaces as
  // non-enumerable members and the operations as enumerable ones.
  function fixInterface(ctor) {
    Object.defineProperty(ctor.prototype, "constructor", {
      value: ctor, writable: true, enumerable: false, configurable: true
    });
    Object.defineProperty(ctor, "prototype", { writable: false, enumerable: false, configurable: false });
  }
  var ns = {
    validate: function validate(b) {
      return __wasm_validate(b);
    },
    compile: function compile(b) {
      return new Promise(function (resolve, reject) {
        var m;
        try {
          m = new Module(b);
        } catch (e) {
          reject(new Error("invalid module"));
          return;
        }
        resolve(m);
      });
    },
    // The import object is the optional second argument: length 1.
    instantiate: function instantiate(b) {
      var imp = arguments[1];
      return new Promise(function (resolve, reject) {
        if (b instanceof Module) {
          resolve(new Instance(b, imp));
          return;
        }
        var m;
        try {
          m = new Module(b);
        } catch (e) {
          reject(new Error("invalid module"));
          return;
        }
        resolve({ module: m, instance: new Instance(m, imp) });
      });
    }
  };
  var interfaces = { Module: Module, Instance: Instance, Memory: Memory, Global: Global };
  for (var key in interfaces) {
    fixInterface(interfaces[key]);
    Object.defineProperty(ns, key, { value: interfaces[key], writable: true, enumerable: false, configurable: true });
  }
  return ns;
})();
