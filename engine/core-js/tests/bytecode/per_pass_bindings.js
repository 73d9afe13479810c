for (let i = 0; i < 2; i++) f(i);
for (let j = 0; j < 2; j++) f(() => j);
