if (typeof console === "undefined") console = {log: print};
// A Float64Array dot product of 10^6 elements, repeated 10 times.
var n = 1000000, a = new Float64Array(n), b = new Float64Array(n);
for (var i = 0; i < n; i++) { a[i] = i % 7; b[i] = i % 5; }
var d = 0;
for (var r = 0; r < 10; r++) for (var j = 0; j < n; j++) d += a[j] * b[j];
console.log(d);
