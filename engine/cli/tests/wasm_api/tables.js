var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,21,4,96,1,127,1,127,96,2,127,127,1,127,96,0,1,127,96,1,112,1,112,2,16,1,3,101,110,118,5,116,97,98,108,101,1,112,1,2,10,3,9,8,0,0,0,0,1,2,0,3,7,52,7,1,116,1,0,6,100,111,117,98,108,101,0,2,3,105,110,99,0,3,6,99,97,108,108,65,116,0,4,4,115,105,122,101,0,5,6,103,114,111,119,66,121,0,6,4,115,97,109,101,0,7,9,7,1,0,65,0,11,1,0,10,62,8,7,0,32,0,65,2,108,11,7,0,32,0,65,1,106,11,6,0,32,0,16,0,11,6,0,32,0,16,1,11,9,0,32,1,32,0,17,0,0,11,5,0,252,16,0,11,9,0,208,112,32,0,252,15,0,11,4,0,32,0,11]); // tables.wat
// Tables from script: made, read, written and grown; imported by two
// instances that share its slots (a call through it reaches the other
// instance's function), exported again as the same object; function
// references crossing as the exported functions; the link checks on a
// table import; and the three error classes.
function show(label, f) {
  try {
    console.log(label, String(f()));
  } catch (e) {
    console.log(label, "threw", e.name, e instanceof WebAssembly.LinkError, e instanceof WebAssembly.RuntimeError,
                e instanceof WebAssembly.CompileError, e instanceof RangeError, e instanceof TypeError);
  }
}
var t = new WebAssembly.Table({ element: "anyfunc", initial: 2, maximum: 10 });
var m = new WebAssembly.Module(bytes);
var a = new WebAssembly.Instance(m, { env: { table: t } });
show("after a", () => [t.length, t.get(0) === a.exports.double, t.get(1), a.exports.t === t]);
var b = new WebAssembly.Instance(m, { env: { table: t } });
show("after b", () => [t.get(0) === b.exports.double, t.get(0) === a.exports.double, b.exports.t === t]);
t.set(1, a.exports.inc);
show("b calls a's inc", () => b.exports.callAt(1, 5));
show("a calls b's double", () => a.exports.callAt(0, 5));
show("null slot", () => a.exports.callAt(2, 1));
show("grow", () => [t.grow(2), t.length, a.exports.size(), b.exports.growBy(1), t.length, t.get(4)]);
show("past the maximum", () => t.grow(6));
show("get past the end", () => t.get(5));
show("get -1", () => t.get(-1));
show("set a script function", () => t.set(0, function () {}));
show("set past the end", () => t.set(5, null));
t.set(0);
show("cleared", () => [t.get(0), t.get(1) === a.exports.inc]);
show("filled", () => {
  var f = new WebAssembly.Table({ element: "anyfunc", initial: 2 }, b.exports.inc);
  return [f.get(0) === b.exports.inc, f.get(1) === f.get(0), f.grow(1, a.exports.double), f.get(2) === a.exports.double];
});
show("reference round trip", () => [a.exports.same(b.exports.inc) === b.exports.inc, a.exports.same(null)]);
show("reference of a script function", () => a.exports.same(function () {}));
show("table too small", () => new WebAssembly.Instance(m, { env: { table: new WebAssembly.Table({ element: "anyfunc", initial: 1, maximum: 10 }) } }));
show("table without a maximum", () => new WebAssembly.Instance(m, { env: { table: new WebAssembly.Table({ element: "anyfunc", initial: 2 }) } }));
show("maximum too large", () => new WebAssembly.Instance(m, { env: { table: new WebAssembly.Table({ element: "anyfunc", initial: 2, maximum: 11 }) } }));
show("not a table", () => new WebAssembly.Instance(m, { env: { table: Object.create(WebAssembly.Table.prototype) } }));
show("descriptor", () => new WebAssembly.Table({ element: "anyfunc", initial: 3, maximum: 2 }));
show("element", () => new WebAssembly.Table({ element: "i32", initial: 1 }));
show("branding", () => WebAssembly.Table.prototype.grow.call({}, 1));
show("toString", () => [Object.prototype.toString.call(t), Object.prototype.toString.call(WebAssembly)]);
show("bad bytes", () => new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 2, 0, 0, 0])));
show("not bytes", () => new WebAssembly.Module(7));
show("error classes", () => {
  var c = WebAssembly.CompileError("x");
  var l = new WebAssembly.LinkError("y", { cause: 1 });
  var r = new WebAssembly.RuntimeError();
  return [c instanceof WebAssembly.CompileError, c instanceof Error, c.message, String(l), l.cause,
          r.hasOwnProperty("message"), String(r),
          WebAssembly.RuntimeError.length, WebAssembly.RuntimeError.name, Object.prototype.toString.call(r),
          Object.getPrototypeOf(WebAssembly.CompileError.prototype) === Error.prototype];
});
show("subclass", () => {
  class Mine extends WebAssembly.RuntimeError {}
  var e = new Mine("z");
  return [e instanceof Mine, e instanceof WebAssembly.RuntimeError, e.name];
});
WebAssembly.compile(new Uint8Array([1, 2, 3])).catch((e) => console.log("compile rejected", e instanceof WebAssembly.CompileError));
WebAssembly.instantiate(bytes, { env: { table: 1 } }).catch((e) => console.log("instantiate rejected", e instanceof WebAssembly.LinkError));
