if (typeof console === "undefined") console = {log: print};
var s = 0;
for (var i = 0; i < 1e7; i++) s += i;
console.log(s);
