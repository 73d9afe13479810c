var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,15,3,96,1,127,1,127,96,2,127,127,0,96,0,1,127,2,11,1,1,109,3,109,101,109,2,1,1,4,3,5,4,0,1,0,2,7,38,5,3,109,101,109,2,0,5,108,111,97,100,56,0,0,6,115,116,111,114,101,56,0,1,4,103,114,111,119,0,2,4,115,105,122,101,0,3,10,31,4,7,0,32,0,45,0,0,11,9,0,32,0,32,1,58,0,0,11,6,0,32,0,64,0,11,4,0,63,0,11,11,7,1,0,65,8,11,1,42]); // shared_memory.wat
// One Memory imported by two instances: a store through one is read by the
// other and by script, the data segment lands in the script's memory, the
// re-exported memory is the imported object, a growth by either is seen by
// all, and a memory too small or with too large a maximum does not link.
var memory = new WebAssembly.Memory({ initial: 1, maximum: 4 });
var module = new WebAssembly.Module(bytes);
var a = new WebAssembly.Instance(module, { m: { mem: memory } }).exports;
var b = new WebAssembly.Instance(module, { m: { mem: memory } }).exports;
console.log("segment", new Uint8Array(memory.buffer)[8], b.load8(8));
a.store8(100, 7);
console.log("shared", b.load8(100), new Uint8Array(memory.buffer)[100]);
new Uint8Array(memory.buffer)[200] = 9;
console.log("script writes", a.load8(200), b.load8(200));
console.log("same object", a.mem === memory, b.mem === memory);
var before = memory.buffer;
console.log("grow", b.grow(1), a.size(), memory.buffer.byteLength, before.byteLength);
console.log("grow from script", memory.grow(1), a.size(), b.size());
function link(mem) {
  try {
    new WebAssembly.Instance(module, { m: { mem: mem } });
    return "linked";
  } catch (e) {
    return e.name;
  }
}
console.log("unbounded", link(new WebAssembly.Memory({ initial: 1 })));
console.log("too large a maximum", link(new WebAssembly.Memory({ initial: 1, maximum: 5 })));
console.log("smaller maximum", link(new WebAssembly.Memory({ initial: 2, maximum: 3 })));
