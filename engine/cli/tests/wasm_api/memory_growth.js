var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,51,10,96,4,127,126,125,124,0,96,1,127,1,127,96,0,1,126,96,2,127,127,1,127,96,2,126,126,1,126,96,1,125,1,125,96,0,2,127,127,96,0,0,96,0,1,127,96,2,127,127,0,2,42,4,3,101,110,118,3,108,111,103,0,0,3,101,110,118,5,116,119,105,99,101,0,1,3,101,110,118,3,98,105,103,0,2,3,101,110,118,1,103,3,127,0,3,14,13,3,4,5,6,7,1,2,8,7,3,1,9,1,5,4,1,1,1,3,6,6,1,127,1,65,7,11,7,121,15,3,109,101,109,2,0,7,99,111,117,110,116,101,114,3,1,3,97,100,100,0,3,5,97,100,100,54,52,0,4,5,102,51,50,105,100,0,5,3,116,119,111,0,6,7,99,97,108,108,76,111,103,0,7,9,99,97,108,108,84,119,105,99,101,0,8,7,99,97,108,108,66,105,103,0,9,4,103,101,116,71,0,10,4,116,114,97,112,0,11,3,100,105,118,0,12,5,108,111,97,100,56,0,13,6,115,116,111,114,101,56,0,14,4,103,114,111,119,0,15,10,106,13,7,0,32,0,32,1,106,11,7,0,32,0,32,1,124,11,4,0,32,0,11,6,0,65,1,65,2,11,22,0,65,127,66,127,67,0,0,192,63,68,0,0,0,0,0,0,248,127,16,0,11,6,0,32,0,16,1,11,4,0,16,2,11,4,0,35,0,11,3,0,0,11,7,0,32,0,32,1,109,11,7,0,32,0,45,0,0,11,9,0,32,0,32,1,58,0,0,11,6,0,32,0,64,0,11,11,8,1,0,65,16,11,2,104,105]); // calls.wat
// A module's memory as script sees it: exported under its own name, one
// Memory object and one ArrayBuffer until it grows, the buffer taken before
// a growth detached, a growth past the maximum a RangeError, and a Memory
// script made shared by the instance that imports it.
function show(label, f) {
  try {
    console.log(label, String(f()));
  } catch (e) {
    console.log(label, "threw", e.name);
  }
}
var env = { log: function () {}, twice: function (x) { return 2 * x; }, big: function () { return 0n; }, g: 0 };
var e = new WebAssembly.Instance(new WebAssembly.Module(bytes), { env: env }).exports;
show("memory names", () => typeof e.mem + " " + typeof e.memory);
show("one object", () => e.mem === e.mem && e.mem.buffer === e.mem.buffer);
var before = e.mem.buffer;
show("grow to maximum", () => e.mem.grow(2));
show("past maximum", () => e.mem.grow(1));
show("old buffer", () => before.byteLength);
show("new buffer", () => e.mem.buffer.byteLength);
show("store after growth", () => (e.store8(65536 * 2 + 5, 77), new Uint8Array(e.mem.buffer)[65536 * 2 + 5]));
var own = new WebAssembly.Memory({ initial: 1, maximum: 2 });
var ownBefore = own.buffer;
show("own grow", () => own.grow(1) + " " + ownBefore.byteLength + " " + own.buffer.byteLength);
show("own past maximum", () => own.grow(1));
show("grow by zero detaches", () => { var b = own.buffer; own.grow(0); return b.byteLength + " " + (b !== own.buffer); });
