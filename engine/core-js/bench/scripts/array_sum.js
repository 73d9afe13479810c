if (typeof console === "undefined") console = {log: print};
var a = [];
for (var i = 0; i < 1e6; i++) a.push(i % 1000);
var s = 0;
for (var r = 0; r < 10; r++) for (var j = 0; j < a.length; j++) s += a[j];
console.log(s);
