var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,16,4,96,0,0,96,0,1,127,96,0,1,126,96,0,1,124,2,15,2,1,109,1,103,3,127,1,1,109,1,104,3,126,0,3,5,4,0,1,2,3,6,18,2,124,1,68,0,0,0,0,0,0,248,63,11,127,0,65,9,11,7,49,8,1,103,3,0,2,103,50,3,0,3,111,119,110,3,2,1,107,3,3,3,105,110,99,0,0,4,103,101,116,103,0,1,4,103,101,116,104,0,2,6,103,101,116,111,119,110,0,3,10,26,4,9,0,35,0,65,1,106,36,0,11,4,0,35,0,11,4,0,35,1,11,4,0,35,2,11]); // globals.wat
// Globals from script: the descriptor read in its members' order, the
// value attribute and valueOf with their checks, i64 as BigInt, f32
// rounding, the default value; a Global imported by two instances shares
// one cell with them and is exported again as the same object; a global of
// the module's own is one object however often exported; and the link
// checks on a Global import.
function show(label, f) {
  try {
    console.log(label, String(f()));
  } catch (e) {
    console.log(label, "threw", e.name, e instanceof WebAssembly.LinkError, e instanceof TypeError);
  }
}
var log = [];
var d = { get mutable() { log.push("mutable"); return true; }, get value() { log.push("value"); return "i32"; } };
var made = new WebAssembly.Global(d, 42);
show("read order", () => log);
show("made", () => [made.value, made.valueOf(), Object.prototype.toString.call(made)]);
show("set", () => { made.value = 7.9; return made.value; });
show("i64", () => { var c = new WebAssembly.Global({ value: "i64" }, 5n); return [typeof c.value, c.value]; });
show("i64 number", () => new WebAssembly.Global({ value: "i64" }, 5));
show("immutable set", () => { new WebAssembly.Global({ value: "i32" }).value = 1; });
show("set without value", () => Object.getOwnPropertyDescriptor(WebAssembly.Global.prototype, "value").set.call(made));
show("bad type", () => new WebAssembly.Global({ value: "x" }));
show("no type", () => new WebAssembly.Global({}));
show("no new", () => WebAssembly.Global({ value: "i32" }));
show("defaults", () => [new WebAssembly.Global({ value: "f32" }, 0.1).value, new WebAssembly.Global({ value: "f64" }).value,
                        new WebAssembly.Global({ value: "f64" }, undefined).value, new WebAssembly.Global({ value: "anyfunc" }).value]);
var attr = Object.getOwnPropertyDescriptor(WebAssembly.Global.prototype, "value");
show("attribute", () => [attr.get.name, attr.set.name, attr.enumerable, attr.configurable, WebAssembly.Global.length,
                         WebAssembly.Global.prototype.valueOf.length]);
show("brand", () => WebAssembly.Global.prototype.valueOf.call({}));
show("brand value", () => attr.get.call(WebAssembly.Global.prototype));

var m = new WebAssembly.Module(bytes);
var g = new WebAssembly.Global({ value: "i32", mutable: true }, 40);
var a = new WebAssembly.Instance(m, { m: { g: g, h: 7n } }).exports;
var b = new WebAssembly.Instance(m, { m: { g: g, h: new WebAssembly.Global({ value: "i64" }, -3n) } }).exports;
a.inc();
b.inc();
show("shared", () => [g.value, a.getg(), b.getg(), a.g === g, b.g === g, a.g2 === a.g]);
show("i64 import", () => [typeof a.geth(), a.geth(), b.geth()]);
show("written by script", () => { g.value = 100; return [a.getg(), b.getg()]; });
show("own global", () => [a.own.value, a.own === b.own, Object.getPrototypeOf(a.own) === WebAssembly.Global.prototype]);
show("own written", () => { a.own.value = 2.25; return [a.getown(), b.getown()]; });
show("immutable export", () => [a.k.value, Object.isFrozen(a.k)]);
show("immutable export set", () => { a.k.value = 1; });
function link(imports) { return () => { new WebAssembly.Instance(m, imports); return "linked"; }; }
show("immutable for mutable", link({ m: { g: new WebAssembly.Global({ value: "i32" }, 1), h: 0n } }));
show("other type", link({ m: { g: new WebAssembly.Global({ value: "f32", mutable: true }), h: 0n } }));
show("other type immutable", link({ m: { g: g, h: new WebAssembly.Global({ value: "i32" }) } }));
show("look-alike", link({ m: { g: g, h: Object.create(WebAssembly.Global.prototype) } }));
