if (typeof console === "undefined") console = {log: print};
function F() { this.a = 1; }
F.prototype.m = 2;
var o = new F(), n = 0;
for (var i = 0; i < 1e6; i++) { if (o instanceof F) n++; if ("a" in o) n++; if ("m" in o) n++; }
console.log(n);
