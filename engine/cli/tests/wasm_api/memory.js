var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,15,3,96,1,127,1,127,96,2,127,127,0,96,0,1,127,3,6,5,0,1,0,2,1,5,4,1,1,1,3,7,49,6,6,109,101,109,111,114,121,2,0,5,108,111,97,100,56,0,0,6,115,116,111,114,101,56,0,1,4,103,114,111,119,0,2,4,115,105,122,101,0,3,5,117,112,112,101,114,0,4,10,98,5,7,0,32,0,45,0,0,11,9,0,32,0,32,1,58,0,0,11,6,0,32,0,64,0,11,4,0,63,0,11,66,1,2,127,32,0,32,1,106,33,2,2,64,3,64,32,0,32,2,79,13,1,32,0,45,0,0,33,3,32,3,65,225,0,79,32,3,65,250,0,77,113,4,64,32,0,32,3,65,32,107,58,0,0,11,32,0,65,1,106,33,0,12,0,11,11,11,11,8,1,0,65,16,11,2,104,105]); // memory.wat
// Linear memory through exports.memory.buffer: one ArrayBuffer over the
// instance's bytes, replaced after each growth, written by script and read
// by the module; each Instance of a Module has its own memory.
function upperVia(exports, text) {
  var view = new Uint8Array(exports.memory.buffer);
  for (var i = 0; i < text.length; i++) view[256 + i] = text.charCodeAt(i);
  exports.upper(256, text.length);
  var letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  var out = "";
  for (var j = 0; j < text.length; j++) {
    var c = view[256 + j];
    out += c >= 65 && c <= 90 ? letters.charAt(c - 65) : "?";
  }
  return out;
}
var module = new WebAssembly.Module(bytes);
var a = new WebAssembly.Instance(module, {}).exports;
var b = new WebAssembly.Instance(module, {}).exports;
var mem = a.memory;
console.log("data", new Uint8Array(mem.buffer)[16], new Uint8Array(mem.buffer)[17]);
console.log("same buffer", mem.buffer === mem.buffer, mem.buffer.byteLength);
console.log("string", upperVia(a, "hello"));
a.store8(300, 65);
console.log("script sees store", new Uint8Array(mem.buffer)[300]);
console.log("b apart", new Uint8Array(b.memory.buffer)[300], b.load8(256), b.load8(16));
var before = mem.buffer;
console.log("grow", a.grow(1), a.size(), mem.buffer.byteLength, mem.buffer === before);
console.log("memory.grow", mem.grow(1), mem.buffer.byteLength, a.size());
console.log("past maximum", a.grow(1), a.size());
console.log("b unchanged", b.memory.buffer.byteLength, b.size());
