if (typeof console === "undefined") console = {log: print};
// A nested 3000 x 3000 loop.
var s = 0;
for (var i = 0; i < 3000; i++) for (var j = 0; j < 3000; j++) s += i * j % 7;
console.log(s);
