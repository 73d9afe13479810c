var bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,8,2,96,1,127,0,96,0,0,2,47,5,3,101,110,118,1,102,0,0,3,101,110,118,1,103,3,127,0,2,106,115,3,109,101,109,2,0,1,2,106,115,3,116,98,108,1,112,0,1,3,101,110,118,1,104,0,1,3,2,1,1,6,6,1,127,1,65,0,11,7,24,4,3,114,117,110,0,2,2,103,50,3,1,3,109,101,109,2,0,3,116,98,108,1,0,10,6,1,4,0,16,1,11]); // described.wat
// WebAssembly.Module's statics: the imports and exports in their order with
// their kinds, and the custom sections of a name (two sections are appended
// to the bytes), each call making new arrays.
function show(label, f) {
  try {
    console.log(label, JSON.stringify(f()));
  } catch (e) {
    console.log(label, "threw", e.name);
  }
}
// A custom section: id 0, its size, then the name and the content.
function custom(name, content) {
  var body = [name.length].concat(Array.from(name, (c) => c.charCodeAt(0)), content);
  return [0, body.length].concat(body);
}
var withSections = new Uint8Array(Array.from(bytes).concat(custom("meta", [1, 2, 3]), custom("other", [9]), custom("meta", [])));
var m = new WebAssembly.Module(withSections);
show("imports", () => WebAssembly.Module.imports(m));
show("exports", () => WebAssembly.Module.exports(m));
show("meta", () => WebAssembly.Module.customSections(m, "meta").map((b) => Array.from(new Uint8Array(b))));
show("none", () => WebAssembly.Module.customSections(m, "absent"));
show("fresh arrays", () => [WebAssembly.Module.imports(m) !== WebAssembly.Module.imports(m),
                            WebAssembly.Module.customSections(m, "other")[0] !== WebAssembly.Module.customSections(m, "other")[0]]);
show("descriptor", () => Object.getOwnPropertyDescriptor(WebAssembly.Module.exports(m)[0], "kind"));
show("statics", () => ["exports", "imports", "customSections"].map((n) => [WebAssembly.Module[n].name, WebAssembly.Module[n].length,
                                                                          Object.keys(WebAssembly.Module).indexOf(n) >= 0]));
show("not a module", () => WebAssembly.Module.exports({}));
show("made like one", () => WebAssembly.Module.imports(Object.create(WebAssembly.Module.prototype)));
show("no name", () => WebAssembly.Module.customSections(m));
