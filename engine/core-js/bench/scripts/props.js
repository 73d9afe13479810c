if (typeof console === "undefined") console = {log: print};
var o = {a: 1, b: 2, c: 3}, s = 0;
for (var i = 0; i < 3e6; i++) {
  s += o.a + o.b + o.c;
  o.a = o.b;
  o.b = o.c;
  o.c = i & 7;
}
console.log(s);
