for (var i = 0; i < n; i++) f(i);
for (let j = 0; j < n; j++) { if (j) break; }
for (;;) break;
