// Map set/get over 100,000 number keys and a Set membership loop over string
// keys. Shells without Map and Set (duk, mujs: ES5) run the same loops over
// a small object-backed stand-in, the form such code takes there.
if (typeof console === "undefined") console = {log: print};
if (typeof Map === "undefined") {
  Map = function () { this.d = {}; this.size = 0; };
  Map.prototype.set = function (k, v) {
    var key = typeof k + ":" + k;
    if (!(key in this.d)) this.size++;
    this.d[key] = v;
    return this;
  };
  Map.prototype.get = function (k) { return this.d[typeof k + ":" + k]; };
  Set = function () { this.d = {}; this.size = 0; };
  Set.prototype.add = function (k) {
    var key = typeof k + ":" + k;
    if (!(key in this.d)) { this.size++; this.d[key] = true; }
    return this;
  };
  Set.prototype.has = function (k) { return (typeof k + ":" + k) in this.d; };
}
var m = new Map(), i, sum = 0, hits = 0;
for (i = 0; i < 100000; i++) m.set(i, i * 2);
for (i = 0; i < 100000; i++) sum += m.get(i);
var s = new Set();
for (i = 0; i < 100000; i++) s.add("k" + i);
for (i = 0; i < 200000; i++) if (s.has("k" + i)) hits++;
console.log(sum + " " + hits + " " + m.size + " " + s.size);
