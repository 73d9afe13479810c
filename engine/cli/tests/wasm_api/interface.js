var bytes = new Uint8Array([0,97,115,109,1,0,0,0,5,3,1,0,1,7,10,1,6,109,101,109,111,114,121,2,0]); // interface.wat
// The shape of the WebAssembly namespace and its interfaces as Web IDL gives
// it: interfaces are non-enumerable members with a fixed prototype whose
// constructor link does not enumerate; operations are enumerable, named and
// of their declared length; memory.buffer, instance.exports and
// table.length are enumerable accessors.
function shape(d) {
  if (!d) return "absent";
  var s = (d.writable ? "w" : "-") + (d.enumerable ? "e" : "-") + (d.configurable ? "c" : "-");
  return d.get ? s + " getter " + d.get.name + "/" + d.get.length : s;
}
var names = ["Module", "Instance", "Memory", "Table", "Global", "CompileError", "LinkError", "RuntimeError"];
for (var i = 0; i < names.length; i++) {
  var ctor = WebAssembly[names[i]];
  console.log(names[i], shape(Object.getOwnPropertyDescriptor(WebAssembly, names[i])),
              "prototype", shape(Object.getOwnPropertyDescriptor(ctor, "prototype")),
              "constructor", shape(Object.getOwnPropertyDescriptor(ctor.prototype, "constructor")),
              ctor.prototype.constructor === ctor);
}
var ops = ["validate", "compile", "instantiate"];
for (var j = 0; j < ops.length; j++) {
  var f = WebAssembly[ops[j]];
  console.log(ops[j], shape(Object.getOwnPropertyDescriptor(WebAssembly, ops[j])), f.name, f.length);
}
var grow = WebAssembly.Memory.prototype.grow;
console.log("grow", shape(Object.getOwnPropertyDescriptor(WebAssembly.Memory.prototype, "grow")), grow.name, grow.length);
console.log("buffer", shape(Object.getOwnPropertyDescriptor(WebAssembly.Memory.prototype, "buffer")));
console.log("exports", shape(Object.getOwnPropertyDescriptor(WebAssembly.Instance.prototype, "exports")));
console.log("length", shape(Object.getOwnPropertyDescriptor(WebAssembly.Table.prototype, "length")));
var instance = new WebAssembly.Instance(new WebAssembly.Module(bytes));
var exports = instance.exports;
console.log("same exports", exports === instance.exports, Object.keys(instance).length);
console.log(exports.memory instanceof WebAssembly.Memory, exports.memory.buffer.byteLength);
// A prototype that cannot be replaced stays the one instances inherit.
WebAssembly.Memory.prototype = null;
console.log(Object.getPrototypeOf(new WebAssembly.Memory({ initial: 0 })) === WebAssembly.Memory.prototype);
// Memory descriptors: page counts as [EnforceRange] unsigned longs, each
// member read and converted once, in order, then bounded.
var order = [];
function counted(name, value) {
  return { valueOf: function () { order.push(name + " valueOf"); return value; } };
}
new WebAssembly.Memory({
  get initial() { order.push("initial"); return counted("initial", 1); },
  get maximum() { order.push("maximum"); return counted("maximum", 2); }
});
console.log(order.join(", "));
var descriptors = [
  ["no descriptor", undefined], ["null", null], ["a number", 1], ["no initial", {}],
  ["initial NaN", { initial: NaN }], ["initial Infinity", { initial: Infinity }], ["initial -1", { initial: -1 }],
  ["initial 2^32", { initial: 4294967296 }], ["maximum -Infinity", { initial: 0, maximum: -Infinity }],
  ["initial past the bound", { initial: 65537 }], ["maximum past the bound", { initial: 0, maximum: 65537 }],
  ["initial above maximum", { initial: 2, maximum: 1 }], ["initial 1.9", { initial: 1.9 }],
  ["initial as text", { initial: "1" }]
];
for (var k = 0; k < descriptors.length; k++) {
  var outcome;
  try {
    outcome = "pages " + new WebAssembly.Memory(descriptors[k][1]).buffer.byteLength / 65536;
  } catch (e) {
    outcome = e.constructor.name;
  }
  console.log(descriptors[k][0], outcome);
}
try {
  WebAssembly.Memory({ initial: 0 });
  console.log("called without new: no error");
} catch (e) {
  console.log("called without new:", e.constructor.name);
}
