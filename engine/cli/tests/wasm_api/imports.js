var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,21,5,96,0,0,96,1,127,1,127,96,0,1,127,96,0,1,126,96,0,1,124,2,76,7,3,101,110,118,4,102,97,105,108,0,0,3,101,110,118,4,112,101,101,107,0,1,3,101,110,118,5,97,108,108,111,99,0,1,3,101,110,118,2,103,105,3,127,0,3,101,110,118,2,103,108,3,126,0,3,101,110,118,2,103,102,3,124,0,3,101,110,118,3,109,101,109,2,0,1,3,9,8,0,1,1,1,2,3,4,1,6,7,1,127,1,65,128,8,11,7,67,8,8,99,97,108,108,70,97,105,108,0,3,8,99,97,108,108,80,101,101,107,0,4,6,109,97,108,108,111,99,0,5,9,99,97,108,108,65,108,108,111,99,0,6,2,103,105,0,7,2,103,108,0,8,2,103,102,0,9,5,108,111,97,100,56,0,10,10,63,8,4,0,16,0,11,14,0,32,0,65,205,0,58,0,0,32,0,16,1,11,11,0,35,3,35,3,32,0,106,36,3,11,6,0,32,0,16,2,11,4,0,35,0,11,4,0,35,1,11,4,0,35,2,11,7,0,32,0,45,0,0,11]); // imports.wat
// Imports: a throw passes through unchanged, script inside an import
// reaches the instance (its memory and its exports), imported globals and
// an imported memory.
function show(label, f) {
  try {
    console.log(label, String(f()));
  } catch (e) {
    console.log(label, "threw", e === thrown ? "the thrown object" : e.name + " " + e.message);
  }
}
var thrown = { reason: "mine" };
var exports;
var memory = new WebAssembly.Memory({ initial: 1 });
new Uint8Array(memory.buffer)[5] = 55;
var imports = {
  env: {
    fail: function () { throw thrown; },
    peek: function (p) { return new Uint8Array(exports.memory ? exports.memory.buffer : memory.buffer)[p]; },
    alloc: function (n) { return exports.malloc(n) + exports.malloc(n); },
    gi: 2 ** 32 + 7,
    gl: 5n,
    gf: new WebAssembly.Global({ value: "f64", mutable: false }, 0.5),
    mem: memory
  }
};
exports = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports).exports;
show("fail", () => exports.callFail());
show("peek inside import", () => exports.callPeek(40));
show("reentrant", () => exports.callAlloc(8));
show("gi", () => exports.gi());
show("gl", () => exports.gl());
show("gf", () => exports.gf());
show("seeded", () => exports.load8(5));
show("memory bound", () => new Uint8Array(memory.buffer)[40]);
show("memory grow", () => memory.grow(1) + " " + memory.buffer.byteLength);
// What a link refuses: an import argument that is not an object, and a
// global or memory import given something that reading would not bind.
function refused(label, env) {
  try {
    new WebAssembly.Instance(new WebAssembly.Module(bytes), env);
    console.log(label, "linked");
  } catch (e) {
    console.log(label, "threw", e.name);
  }
}
function withEnv(change) {
  return { env: Object.assign({}, imports.env, change) };
}
refused("imports argument 1", 1);
refused("imports argument string", "env");
refused("symbol global", withEnv({ gi: Symbol() }));
refused("Global.prototype", withEnv({ gi: WebAssembly.Global.prototype }));
refused("Global look-alike", withEnv({ gi: Object.create(WebAssembly.Global.prototype) }));
refused("Memory.prototype", withEnv({ mem: WebAssembly.Memory.prototype }));
refused("Memory look-alike", withEnv({ mem: Object.create(WebAssembly.Memory.prototype) }));
refused("mutable Global for immutable", withEnv({ gf: new WebAssembly.Global({ value: "f64", mutable: true }) }));
