var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,12,3,96,1,127,0,96,0,1,127,96,0,0,2,35,3,3,101,110,118,3,108,111,103,0,0,3,101,110,118,4,98,97,115,101,3,127,0,3,101,110,118,3,116,97,98,1,112,0,4,3,3,2,1,2,8,1,2,9,7,1,0,35,0,11,1,1,10,17,2,8,0,65,5,16,0,65,11,11,6,0,35,0,16,0,11]); // start_imports.wat
// Imports are bound before instantiation: the start function calls the
// script's function with the imported global's value, the element segment
// lands where that global says, a throw in the start function's import
// reaches the caller as it was thrown, and a trap there is a RuntimeError.
var module = new WebAssembly.Module(bytes);
var calls = [];
var tab = new WebAssembly.Table({ element: "anyfunc", initial: 4 });
new WebAssembly.Instance(module, { env: { log: function (x) { calls.push(x); }, base: 2, tab: tab } });
console.log("start saw", calls.join());
console.log("slots", String(tab.get(0)), typeof tab.get(2));
calls = [];
console.log("through the table", tab.get(2)(), calls.join());
var thrown = new Error("from start");
try {
  new WebAssembly.Instance(module, { env: { log: function () { throw thrown; }, base: 1, tab: tab } });
  console.log("no throw");
} catch (e) {
  console.log("start import threw", e === thrown, typeof tab.get(1));
}
try {
  new WebAssembly.Instance(module, { env: { log: function () {}, base: 4, tab: tab } });
} catch (e) {
  console.log("segment past the table", e.name);
}
