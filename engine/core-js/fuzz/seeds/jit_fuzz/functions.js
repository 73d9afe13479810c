function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function down(n) { return n ? down(n - 1) + 1 : 0; }
var k = 3;
function mix(a, b) { var t = a * k - b; if (t > 10) { return t % 7; } return -t; }
function f(f, n) { return n ? f(f, n - 1) : 0; }
var o = {w: 2, m(x) { return this.w * x + Math.sqrt(x); }};
var s = 0;
for (var i = 0; i < 60; i++) s += mix(i, s % 5) + o.m(i) + Math.max(i, 3);
var saved = fib; fib = function (n) { return 1; }; var r = saved(8); fib = saved;
console.log(fib(15), down(250), s, r, f(f, 4), mix(1, 2), mix("x", 1), down(), fib(3, 4));
