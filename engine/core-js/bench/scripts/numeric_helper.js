if (typeof console === "undefined") console = {log: print};
function helper(x, y) { return (x * 3 + y) % 1000; }
var s = 0; for (var i = 0; i < 1000000; i++) s = s + helper(i, s);
console.log(s);
