var s = 0; for (var i = 0; i < 50; i++) { s += i * i % 7; } let t = 0, j = 10; while (j--) t ^= j << 2; console.log(s, t, i, j);
