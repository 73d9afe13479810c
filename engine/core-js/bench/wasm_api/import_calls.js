// The module calls its imported tick(i32) -> i32 10^6 times.
var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,12,2,96,1,127,1,127,96,2,127,127,1,127,2,12,1,3,101,110,118,4,116,105,99,107,0,0,3,3,2,1,0,7,13,2,3,97,100,100,0,1,3,114,117,110,0,2,10,42,2,7,0,32,0,32,1,106,11,32,1,1,127,2,64,3,64,32,0,69,13,1,32,1,16,0,33,1,32,0,65,1,107,33,0,12,0,11,11,32,1,11]); // crossing.wat
var e = new WebAssembly.Instance(new WebAssembly.Module(bytes), { env: { tick: function (x) { return x + 1; } } }).exports;
var s = e.run(1000000);
if (s !== 1000000) throw new Error("sum " + s);
