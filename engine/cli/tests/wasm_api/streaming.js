var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,15,3,96,1,127,1,127,96,2,127,127,0,96,0,1,127,3,6,5,0,1,0,2,1,5,4,1,1,1,3,7,49,6,6,109,101,109,111,114,121,2,0,5,108,111,97,100,56,0,0,6,115,116,111,114,101,56,0,1,4,103,114,111,119,0,2,4,115,105,122,101,0,3,5,117,112,112,101,114,0,4,10,98,5,7,0,32,0,45,0,0,11,9,0,32,0,32,1,58,0,0,11,6,0,32,0,64,0,11,4,0,63,0,11,66,1,2,127,32,0,32,1,106,33,2,2,64,3,64,32,0,32,2,79,13,1,32,0,45,0,0,33,3,32,3,65,225,0,79,32,3,65,250,0,77,113,4,64,32,0,32,3,65,32,107,58,0,0,11,32,0,65,1,106,33,0,12,0,11,11,11,11,8,1,0,65,16,11,2,104,105]); // memory.wat
// compileStreaming and instantiateStreaming over a Response or a promise of
// one: its bytes compile once it settles, and what is not a Response of
// application/wasm with an ok status and an unread body is a TypeError.
function outcome(label, p) {
  return p.then(function (v) {
    console.log(label, "ok", v instanceof WebAssembly.Module ? "Module" : Object.keys(v).join());
  }, function (e) {
    console.log(label, "rejected", e.name);
  });
}
function wasm(body, type) {
  return new Response(body, { headers: { "Content-Type": type === undefined ? "application/wasm" : type } });
}
var read = wasm(bytes);
read.arrayBuffer();
var steps = [
  () => outcome("compile", WebAssembly.compileStreaming(wasm(bytes))),
  () => outcome("promise of one", WebAssembly.compileStreaming(Promise.resolve(wasm(bytes)))),
  () => outcome("instantiate", WebAssembly.instantiateStreaming(wasm(bytes))),
  () => outcome("other type", WebAssembly.compileStreaming(wasm(bytes, "application/octet-stream"))),
  () => outcome("not ok", WebAssembly.compileStreaming(new Response(bytes, { status: 404, headers: { "Content-Type": "application/wasm" } }))),
  () => outcome("body read", WebAssembly.compileStreaming(read)),
  () => outcome("not a response", WebAssembly.compileStreaming(bytes)),
  () => outcome("empty body", WebAssembly.compileStreaming(wasm(""))),
];
steps.reduce((p, step) => p.then(step), Promise.resolve());
