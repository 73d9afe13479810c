var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,51,10,96,4,127,126,125,124,0,96,1,127,1,127,96,0,1,126,96,2,127,127,1,127,96,2,126,126,1,126,96,1,125,1,125,96,0,2,127,127,96,0,0,96,0,1,127,96,2,127,127,0,2,42,4,3,101,110,118,3,108,111,103,0,0,3,101,110,118,5,116,119,105,99,101,0,1,3,101,110,118,3,98,105,103,0,2,3,101,110,118,1,103,3,127,0,3,14,13,3,4,5,6,7,1,2,8,7,3,1,9,1,5,4,1,1,1,3,6,6,1,127,1,65,7,11,7,121,15,3,109,101,109,2,0,7,99,111,117,110,116,101,114,3,1,3,97,100,100,0,3,5,97,100,100,54,52,0,4,5,102,51,50,105,100,0,5,3,116,119,111,0,6,7,99,97,108,108,76,111,103,0,7,9,99,97,108,108,84,119,105,99,101,0,8,7,99,97,108,108,66,105,103,0,9,4,103,101,116,71,0,10,4,116,114,97,112,0,11,3,100,105,118,0,12,5,108,111,97,100,56,0,13,6,115,116,111,114,101,56,0,14,4,103,114,111,119,0,15,10,106,13,7,0,32,0,32,1,106,11,7,0,32,0,32,1,124,11,4,0,32,0,11,6,0,65,1,65,2,11,22,0,65,127,66,127,67,0,0,192,63,68,0,0,0,0,0,0,248,127,16,0,11,6,0,32,0,16,1,11,4,0,16,2,11,4,0,35,0,11,3,0,0,11,7,0,32,0,32,1,109,11,7,0,32,0,45,0,0,11,9,0,32,0,32,1,58,0,0,11,6,0,32,0,64,0,11,11,8,1,0,65,16,11,2,104,105]); // calls.wat
// Values across calls: the conversions of parameters and results, imports
// called with WebAssembly values and answering them, traps.
function show(label, f) {
  try {
    console.log(label, String(f()));
  } catch (e) {
    console.log(label, "threw", e.name, e.message);
  }
}
var imports = {
  env: {
    log: function (a, b, c, d) { console.log("log", a, typeof b, String(b), c, d); },
    twice: function (x) { return x === 99 ? "12" : x === 98 ? undefined : x * 2; },
    big: function () { return 5; },
    g: 42
  }
};
var e = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports).exports;
var names = ["add", "add64", "f32id", "two", "callLog", "callTwice", "callBig", "getG", "trap", "div"];
console.log(names.map(function (n) { return typeof e[n]; }).join(","));
show("add", () => e.add(2, 3));
show("add 2^32-1", () => e.add(4294967295, 0));
show("add Infinity", () => e.add(Infinity, 0));
show("add -Infinity NaN", () => e.add(-Infinity, NaN));
show("add 2.9 -2.9", () => e.add(2.9, -2.9));
show("add string undefined", () => e.add("7", undefined));
show("add valueOf", () => e.add({ valueOf: function () { return 40; } }, 2));
show("add extra", () => e.add(1, 2, 3));
show("add64 BigInt", () => e.add64(5n, 2n ** 64n + 1n));
show("add64 Number", () => e.add64(5, 1n));
show("add64 none", () => e.add64());
show("add64 -1", () => e.add64(-1n, 0n));
show("f32id 0.1", () => e.f32id(0.1));
show("f32id NaN", () => e.f32id(NaN));
show("callLog", () => e.callLog());
show("callTwice 21", () => e.callTwice(21));
show("callTwice string", () => e.callTwice(99));
show("callTwice undefined", () => e.callTwice(98));
show("callBig", () => e.callBig());
show("getG", () => e.getG());
show("trap", () => e.trap());
show("div", () => e.div(1, 0));
show("div overflow", () => e.div(-2147483648, -1));
