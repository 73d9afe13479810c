var s = 0, v = "3"; for (var i = 0; i < 40; i++) { s += -(i == 20 ? v : i); s += Math.floor(i / 2); }
function g(n) { for (var x = 0; x < n; x++) { if (x % 5 == 0) continue; s += x; } return s; } console.log(g(30), s);
try { var big = []; for (var e = 0; e < 3; e++) big[2 ** 27 + e] = 1; } catch (err) { console.log(err.name); }
