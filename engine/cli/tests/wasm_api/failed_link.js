var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,5,1,96,0,1,127,2,20,2,1,109,3,116,97,98,1,112,0,10,1,109,3,109,101,109,2,0,1,3,2,1,0,6,6,1,127,1,65,41,11,9,7,1,0,65,7,11,1,0,10,13,1,11,0,35,0,65,1,106,36,0,35,0,11,11,17,2,0,65,0,11,2,111,107,0,65,255,255,3,11,2,97,98]); // failed_link.wat
// A failed instantiation keeps what its segments wrote before the failure:
// the table slot holds the failed instance's function, which still runs
// with its own global.
var tab = new WebAssembly.Table({element: "anyfunc", initial: 10});
var mem = new WebAssembly.Memory({initial: 1});
try {
  new WebAssembly.Instance(new WebAssembly.Module(bytes), {m: {tab: tab, mem: mem}});
  print("instantiated");
} catch (e) {
  print(e.constructor.name);
}
var f = tab.get(7);
print(typeof f, f(), f(), String(tab.get(6)));
