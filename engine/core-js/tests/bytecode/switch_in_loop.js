while (go) { switch (k) { case 1: break; case 2: continue; default: f(); } }
a: while (x) { switch (y) { case 0: break a; } }
switch (z) { default: d(); case 1: one(); }
