// The realm's WebAssembly object, after the WebAssembly JavaScript Interface
// (validate, compile, instantiate, Module, Instance, Memory, Global), over
// the "__wasm_*" natives. A realm that has a WebAssembly object keeps it,
// and a realm without the natives gets none.
// The name is bound by assignment, so it is a global of page realms too
// (whose globalThis is the window).
if (typeof WebAssembly !== "object" && typeof __wasm_instantiate === "function") WebAssembly = (function () {
  var MAX_PAGES = 65536;
  var FUNCREF = 4;
  var EXTERNREF = 5;

  // CompileError, LinkError and RuntimeError are made like the language's
  // own NativeErrors (ECMA-262 §20.5.6): callable with or without new,
  // subclasses of Error whose prototypes carry the name and an empty
  // message. Errors the engine throws take the same prototypes.
  function errorClass(name) {
    var E = function (message) {
      var error = arguments.length > 1 ? new Error(message, arguments[1]) : new Error(message);
      delete error.name;
      if (message === undefined) delete error.message;
      Object.setPrototypeOf(error, new.target ? new.target.prototype : E.prototype);
      return error;
    };
    Object.defineProperty(E, "name", { value: name, configurable: true });
    Object.setPrototypeOf(E, Error);
    E.prototype = Object.create(Error.prototype, {
      name: { value: name, writable: true, configurable: true },
      message: { value: "", writable: true, configurable: true }
    });
    return E;
  }
  var CompileError = errorClass("CompileError");
  var LinkError = errorClass("LinkError");
  var RuntimeError = errorClass("RuntimeError");
  __wasm_error_prototypes(CompileError.prototype, LinkError.prototype, RuntimeError.prototype);

  function isObject(v) {
    return v !== null && (typeof v === "object" || typeof v === "function");
  }
  // A hidden member that marks an object as made by an interface here.
  function hide(object, key, value) {
    Object.defineProperty(object, key, { value: value, writable: true, enumerable: false, configurable: false });
  }
  function own(v, key) {
    return isObject(v) && Object.prototype.hasOwnProperty.call(v, key);
  }

  // The bytes a Module was made from, kept apart from the caller's buffer
  // so that every Instance of it instantiates the same module.
  function keepBytes(b) {
    if (b instanceof ArrayBuffer) return b.slice(0);
    if (ArrayBuffer.isView(b)) return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength);
    return b;
  }

  // An exported function: a built-in that names its instance and function.
  function exportFunction(id, name) {
    return __wasm_export_function(id, name);
  }

  // One object per table and per global cell, so one exported twice, or
  // imported and exported again, is the same object: `made` holds them by
  // id under the hidden member `key`.
  function sharedObject(made, ctor, key, id) {
    var object = made[id];
    if (!object) {
      object = Object.create(ctor.prototype);
      hide(object, key, id);
      made[id] = object;
    }
    return object;
  }
  var tables = {};
  function tableObject(tid) {
    return sharedObject(tables, Table, "__tid", tid);
  }
  var globals = {};
  function globalObject(gid) {
    return sharedObject(globals, Global, "__gid", gid);
  }
  var memories = {};
  function memoryObject(mid) {
    return sharedObject(memories, Memory, "__mid", mid);
  }

  function makeExports(id) {
    var exports = {};
    var names = __wasm_export_names(id);
    for (var i = 0; i < names.length; i++) exports[names[i]] = exportFunction(id, names[i]);
    var exportedMemory = __wasm_export_memory(id);
    if (exportedMemory.length) exports[exportedMemory[0]] = memoryObject(exportedMemory[1]);
    var exported = __wasm_export_tables(id);
    for (var t = 0; t < exported.length; t++) exports[exported[t][0]] = tableObject(exported[t][1]);
    var exportedGlobals = __wasm_export_globals(id);
    for (var g = 0; g < exportedGlobals.length; g++) {
      var row = exportedGlobals[g];
      exports[row[0]] = globalObject(row[1]);
    }
    return exports;
  }

  function importText(pair) {
    return "WebAssembly.Instance(): Import \"" + pair[0] + "\" \"" + pair[1] + "\": ";
  }

  // Reads the import object as the JavaScript Interface's "read the
  // imports" does, before anything is instantiated: each import's module
  // member must be an object (TypeError), and each value must be of the
  // import's kind (LinkError): a callable for a function, a Table, a Memory,
  // and for a global a Global object or, for an immutable global, a Number
  // (a BigInt for i64, any value for externref). Every member is read once,
  // in import order; the values come back by kind, each kind in its import
  // order (a global as its value, or as the id of the Global's cell).
  function readImports(m, imp) {
    var list = m.__imports;
    if (list.length && !isObject(imp)) throw new TypeError("WebAssembly.Instance(): Imports argument must be present and must be an object");
    var read = { functions: [], globals: [], globalCells: [], memory: undefined, tables: [] };
    var globalTypes = m.__globalImports;
    for (var i = 0, g = 0; i < list.length; i++) {
      var pair = [list[i][0], list[i][1]];
      var holder = imp[pair[0]];
      if (!isObject(holder)) throw new TypeError(importText(pair) + "module is not an object or function");
      var v = holder[pair[1]];
      var kind = list[i][2];
      if (kind === "function") {
        if (typeof v !== "function") throw new LinkError(importText(pair) + "function import requires a callable");
        read.functions.push(v);
      } else if (kind === "table") {
        if (!own(v, "__tid")) throw new LinkError(importText(pair) + "table import requires a WebAssembly.Table");
        read.tables.push(v.__tid);
      } else if (kind === "memory") {
        if (!own(v, "__mid")) throw new LinkError(importText(pair) + "memory import must be a WebAssembly.Memory object");
        read.memory = v.__mid;
      } else {
        var type = globalTypes[g++];
        if (own(v, "__gid")) {
          read.globals.push(undefined);
          read.globalCells.push(v.__gid);
          continue;
        }
        if (type[0] === EXTERNREF || (type[0] === FUNCREF && (v === null || typeof v === "function"))) {
          // a reference value
        } else if (type[1]) {
          throw new LinkError(importText(pair) + "imported mutable global must be a WebAssembly.Global object");
        } else if (type[0] === 1 ? typeof v !== "bigint" : typeof v !== "number") {
          throw new LinkError(importText(pair) + "global import must be a number, valid Wasm reference, or WebAssembly.Global object");
        }
        read.globals.push(v);
        read.globalCells.push(-1);
      }
    }
    return read;
  }

  // A count or index as Web IDL's [EnforceRange] unsigned long: a number
  // that is not finite or lies outside 0..2^32-1 is a TypeError.
  function enforcedCount(v, what, where) {
    var n = Number(v);
    if (n !== n || n === Infinity || n === -Infinity) throw new TypeError(where + ": " + what + " must be a finite number");
    n = n < 0 ? Math.ceil(n) : Math.floor(n);
    if (n < 0 || n > 4294967295) throw new TypeError(where + ": " + what + " is out of range");
    return n === 0 ? 0 : n;
  }
  function pageCount(v, what) {
    return enforcedCount(v, what, "WebAssembly.Memory()");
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
    var mid = __wasm_memory_new(initial, maximum);
    if (mid < 0) throw new RangeError("WebAssembly.Memory(): could not allocate memory");
    hide(this, "__mid", mid);
    memories[mid] = this;
  }
  function memoryId(memory, what) {
    if (!own(memory, "__mid")) throw new TypeError("WebAssembly.Memory.prototype." + what + ": Receiver is not a WebAssembly.Memory");
    return memory.__mid;
  }
  // Attributes are enumerable, configurable accessors (Web IDL §3.7.6)
  // whose getters are named "get " and the attribute's name.
  // A writable attribute's setter is named "set " and the name.
  function defineGetter(proto, name, get, set) {
    Object.defineProperty(get, "name", { value: "get " + name, writable: false, enumerable: false, configurable: true });
    if (set) Object.defineProperty(set, "name", { value: "set " + name, writable: false, enumerable: false, configurable: true });
    Object.defineProperty(proto, name, { get: get, set: set, enumerable: true, configurable: true });
  }
  defineGetter(Global.prototype, "value", function () {
    return __wasm_global_get(globalId(this, "value"));
  }, function (v) {
    var gid = globalId(this, "value");
    if (arguments.length < 1) throw new TypeError("WebAssembly.Global.prototype.value: Argument 0 is required");
    if (!__wasm_global_set(gid, v))
      throw new TypeError("WebAssembly.Global.prototype.value: Can't set the value of an immutable global");
  });
  Global.prototype.valueOf = function valueOf() {
    return __wasm_global_get(globalId(this, "valueOf"));
  };
  // One ArrayBuffer over the memory's bytes until it grows; a growth
  // detaches it and the next read gives a new one.
  defineGetter(Memory.prototype, "buffer", function () {
    return __wasm_memory_buffer(memoryId(this, "buffer"));
  });
  // The old size in pages; RangeError past the memory's maximum.
  Memory.prototype.grow = function grow(delta) {
    var mid = memoryId(this, "grow");
    delta = enforcedCount(delta, "delta", "WebAssembly.Memory.grow()");
    var old = __wasm_memory_grow(mid, delta);
    if (old < 0) throw new RangeError("WebAssembly.Memory.grow(): Maximum memory size exceeded");
    return old;
  };

  // The value types by their names in the JavaScript interface.
  var VALUE_TYPES = { i32: 0, i64: 1, f32: 2, f64: 3, anyfunc: FUNCREF, funcref: FUNCREF, externref: EXTERNREF };
  function valueType(v) {
    if (typeof v === "symbol") throw new TypeError("WebAssembly.Global(): Descriptor property 'value' must be a string");
    var text = String(v);
    if (!Object.prototype.hasOwnProperty.call(VALUE_TYPES, text))
      throw new TypeError("WebAssembly.Global(): Descriptor property 'value' must be a WebAssembly type");
    return VALUE_TYPES[text];
  }

  // The descriptor is a dictionary: its members are read once each in
  // their names' order, mutable and then value (Web IDL's dictionaries). Without
  // a value argument the global holds its type's default.
  function Global(desc) {
    if (!(this instanceof Global) || own(this, "__gid")) throw new TypeError("WebAssembly.Global must be called with new");
    if (desc !== undefined && desc !== null && !isObject(desc))
      throw new TypeError("WebAssembly.Global(): Argument 0 must be a global descriptor");
    var mutable = desc == null ? false : !!desc.mutable;
    var type = desc == null ? undefined : desc.value;
    if (type === undefined) throw new TypeError("WebAssembly.Global(): Descriptor property 'value' is required");
    type = valueType(type);
    var gid = __wasm_global_new(type, mutable, arguments[1] !== undefined, arguments[1]);
    hide(this, "__gid", gid);
    globals[gid] = this;
  }
  function globalId(global, what) {
    if (!own(global, "__gid"))
      throw new TypeError("WebAssembly.Global.prototype." + what + ": Receiver is not a WebAssembly.Global");
    return global.__gid;
  }

  // A table of function references (or of null external ones) shared by
  // every instance that imports or exports it.
  function elementType(v) {
    if (typeof v === "symbol") throw new TypeError("WebAssembly.Table(): element must be a string");
    var text = String(v);
    if (text === "anyfunc" || text === "funcref") return FUNCREF;
    if (text === "externref") return EXTERNREF;
    throw new TypeError("WebAssembly.Table(): Descriptor property 'element' must be a WebAssembly reference type");
  }

  // Each descriptor member is read once and converted before the next one
  // is read: element, initial, maximum.
  function Table(desc) {
    if (!(this instanceof Table) || own(this, "__tid")) throw new TypeError("WebAssembly.Table must be called with new");
    if (!isObject(desc)) throw new TypeError("WebAssembly.Table(): Argument 0 must be a table descriptor");
    var element = desc.element;
    if (element === undefined) throw new TypeError("WebAssembly.Table(): Descriptor property 'element' is required");
    element = elementType(element);
    var initial = desc.initial;
    if (initial === undefined) throw new TypeError("WebAssembly.Table(): Property 'initial' is required");
    initial = enforcedCount(initial, "initial", "WebAssembly.Table()");
    var maximum = desc.maximum;
    if (maximum !== undefined) maximum = enforcedCount(maximum, "maximum", "WebAssembly.Table()");
    if (maximum !== undefined && initial > maximum)
      throw new RangeError("WebAssembly.Table(): initial is above maximum");
    var tid = __wasm_table_new(element, initial, maximum, arguments.length > 1 ? refValue(arguments[1]) : null);
    if (tid === -1) throw new RangeError("WebAssembly.Table(): initial is above the table size bound");
    if (tid === -2) throw new TypeError("WebAssembly.Table(): Argument 1 must be null or a WebAssembly function");
    hide(this, "__tid", tid);
    tables[tid] = this;
  }
  // An absent entry value is the element type's default, null here.
  function refValue(v) {
    return v === undefined ? null : v;
  }
  function tableId(table, what) {
    if (!own(table, "__tid")) throw new TypeError("WebAssembly.Table.prototype." + what + ": Receiver is not a WebAssembly.Table");
    return table.__tid;
  }
  defineGetter(Table.prototype, "length", function () {
    return __wasm_table_length(tableId(this, "length"));
  });
  Table.prototype.get = function get(index) {
    var tid = tableId(this, "get");
    index = enforcedCount(index, "index", "WebAssembly.Table.get()");
    var v = __wasm_table_get(tid, index);
    if (v === undefined) throw new RangeError("WebAssembly.Table.get(): invalid address " + index);
    return v;
  };
  Table.prototype.set = function set(index) {
    var tid = tableId(this, "set");
    index = enforcedCount(index, "index", "WebAssembly.Table.set()");
    var r = __wasm_table_set(tid, index, arguments.length > 1 ? refValue(arguments[1]) : null);
    if (r === 1) throw new RangeError("WebAssembly.Table.set(): invalid address " + index);
    if (r === 2) throw new TypeError("WebAssembly.Table.set(): Argument 1 must be null or a WebAssembly function");
  };
  // The old length; RangeError past the table's maximum.
  Table.prototype.grow = function grow(delta) {
    var tid = tableId(this, "grow");
    delta = enforcedCount(delta, "delta", "WebAssembly.Table.grow()");
    var r = __wasm_table_grow(tid, delta, arguments.length > 1 ? refValue(arguments[1]) : null);
    if (r === -2) throw new TypeError("WebAssembly.Table.grow(): Argument 1 must be null or a WebAssembly function");
    if (r === -1) throw new RangeError("WebAssembly.Table.grow(): failed to grow table by " + delta);
    return r;
  };

  // Compiling checks the bytes (CompileError); each Instance instantiates
  // them afresh with the imports it was given.
  function Module(b) {
    if (!(this instanceof Module)) throw new TypeError("WebAssembly.Module must be called with new");
    if (!(b instanceof ArrayBuffer) && !ArrayBuffer.isView(b))
      throw new TypeError("WebAssembly.Module(): Argument 0 must be a buffer source");
    if (!__wasm_validate(b)) throw new CompileError("WebAssembly.Module(): invalid module");
    this.__bytes = keepBytes(b);
    this.__tableImports = __wasm_table_imports(this.__bytes);
    this.__imports = __wasm_module_imports(this.__bytes);
    this.__globalImports = __wasm_module_global_imports(this.__bytes);
  }

  // The statics describe what a Module's bytes declare, each call a new
  // array of new descriptors.
  function moduleBytes(m, what) {
    if (!(m instanceof Module) || !own(m, "__bytes"))
      throw new TypeError("WebAssembly.Module." + what + "(): Argument 0 must be a WebAssembly.Module");
    return m.__bytes;
  }
  Module.exports = function exports(m) {
    return __wasm_module_exports(moduleBytes(m, "exports")).map(function (e) {
      return { name: e[0], kind: e[1] };
    });
  };
  Module.imports = function imports(m) {
    return __wasm_module_imports(moduleBytes(m, "imports")).map(function (e) {
      return { module: e[0], name: e[1], kind: e[2] };
    });
  };
  Module.customSections = function customSections(m, name) {
    var bytes = moduleBytes(m, "customSections");
    if (arguments.length < 2) throw new TypeError("WebAssembly.Module.customSections(): Argument 1 is required");
    if (typeof name === "symbol") throw new TypeError("WebAssembly.Module.customSections(): Argument 1 must be a string");
    return __wasm_custom_sections(bytes, String(name));
  };

  // Every import is bound before the segments apply and the start function
  // runs; a trap there is a RuntimeError, a throw of an import passes through.
  function instanceOf(m, read) {
    var id = __wasm_link(m.__bytes, read.tables, read.memory, read.functions, read.globals, read.globalCells);
    if (id === -1) throw new CompileError("WebAssembly.Instance(): invalid module");
    if (id === -2) throw new LinkError("WebAssembly.Instance(): an import does not match the module's type for it");
    if (id < 0) throw new RuntimeError("WebAssembly.Instance(): instantiation failed");
    __wasm_start(id);
    return id;
  }

  function Instance(m, imp) {
    if (!(this instanceof Instance)) throw new TypeError("WebAssembly.Instance must be called with new");
    if (!(m instanceof Module)) throw new TypeError("WebAssembly.Instance(): Argument 0 must be a WebAssembly.Module");
    // The import object is an optional object argument (Web IDL): any
    // other value is a TypeError; what it holds is bound as it is.
    if (imp !== undefined && !isObject(imp)) throw new TypeError("WebAssembly.Instance(): Argument 1 must be an object");
    var read = readImports(m, imp);
    var id = instanceOf(m, read);
    hide(this, "__exports", makeExports(id));
  }
  // The exports object made at instantiation, the same at every read.
  defineGetter(Instance.prototype, "exports", function () {
    if (!own(this, "__exports")) throw new TypeError("WebAssembly.Instance.exports: Receiver is not a WebAssembly.Instance");
    return this.__exports;
  });

  // An interface object's prototype is fixed and its constructor link is
  // not enumerable (Web IDL §3.7.3); the namespace holds the interfaces as
  // non-enumerable members and the operations as enumerable ones.
  function fixInterface(ctor) {
    Object.defineProperty(ctor.prototype, "constructor", {
      value: ctor, writable: true, enumerable: false, configurable: true
    });
    Object.defineProperty(ctor, "prototype", { writable: false, enumerable: false, configurable: false });
  }
  // The WebAssembly Web API's "compile a potential WebAssembly response":
  // once the source settles it must be a Response (TypeError) of the
  // application/wasm type whose status is ok and whose body was not read
  // yet; its bytes then compile as a Module would (CompileError).
  function streamedModule(source, method) {
    return Promise.resolve(source).then(function (response) {
      var where = "WebAssembly." + method + "(): ";
      if (typeof Response !== "function" || !(response instanceof Response) || response === Response.prototype)
        throw new TypeError(where + "Argument 0 must be a Response or a promise resolving to one");
      var type = response.headers.get("Content-Type");
      var essence = type === null ? "" : String(type).split(";")[0].trim().toLowerCase();
      if (essence !== "application/wasm")
        throw new TypeError(where + "Incorrect response MIME type. Expected 'application/wasm'.");
      if (response.type === "opaque" || response.type === "opaqueredirect")
        throw new TypeError(where + "Response is not CORS-same-origin");
      if (!response.ok) throw new TypeError(where + "HTTP status code is not ok");
      if (response.bodyUsed) throw new TypeError(where + "Response body has already been used");
      return response.arrayBuffer();
    }).then(function (buffer) {
      return new Module(buffer);
    });
  }
  var ns = {
    compileStreaming: function compileStreaming(source) {
      return streamedModule(source, "compileStreaming");
    },
    // The import object is the optional second argument: length 1.
    instantiateStreaming: function instantiateStreaming(source) {
      var imp = arguments[1];
      return streamedModule(source, "instantiateStreaming").then(function (m) {
        return { module: m, instance: new Instance(m, imp) };
      });
    },
    // The argument is a BufferSource (Web IDL): anything else is a TypeError.
    validate: function validate(b) {
      if (!(b instanceof ArrayBuffer) && !ArrayBuffer.isView(b))
        throw new TypeError("WebAssembly.validate(): Argument 0 must be a buffer source");
      return __wasm_validate(b);
    },
    compile: function compile(b) {
      return new Promise(function (resolve, reject) {
        var m;
        try {
          m = new Module(b);
        } catch (e) {
          reject(e);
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
          reject(e);
          return;
        }
        resolve({ module: m, instance: new Instance(m, imp) });
      });
    }
  };
  var interfaces = {
    Module: Module, Instance: Instance, Memory: Memory, Table: Table, Global: Global,
    CompileError: CompileError, LinkError: LinkError, RuntimeError: RuntimeError
  };
  for (var key in interfaces) {
    fixInterface(interfaces[key]);
    // Object.prototype.toString names an interface's objects (Web IDL §3.7.3);
    // the error classes' objects are Errors.
    if (key.indexOf("Error") < 0)
      Object.defineProperty(interfaces[key].prototype, Symbol.toStringTag, { value: "WebAssembly." + key, configurable: true });
    Object.defineProperty(ns, key, { value: interfaces[key], writable: true, enumerable: false, configurable: true });
  }
  Object.defineProperty(ns, Symbol.toStringTag, { value: "WebAssembly", configurable: true });
  return ns;
})();
