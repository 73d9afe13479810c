if (typeof console === "undefined") console = {log: print};
var o = {valueOf: function () { return 1; }};
var s = 0;
for (var i = 0; i < 1e6; i++) s += o;
console.log(s);
