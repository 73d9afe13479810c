if (typeof console === "undefined") console = {log: print};
// Objects given read-only, hidden and accessor properties by
// Object.defineProperty, then read: the marked data properties in a loop.
var s = 0;
for (var i = 0; i < 100000; i++) {
  var o = {};
  Object.defineProperty(o, "a", {value: i & 15, writable: false, enumerable: true});
  Object.defineProperty(o, "b", {value: 3, writable: true, enumerable: false, configurable: true});
  Object.defineProperty(o, "c", {value: 1});
  for (var j = 0; j < 10; j++) s += o.a + o.b + o.c;
  var g = {};
  Object.defineProperty(g, "v", {get: function () { return 2; }, enumerable: true});
  s += g.v;
}
console.log(s);
