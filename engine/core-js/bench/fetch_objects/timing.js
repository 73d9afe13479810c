// URLSearchParams parse and toString of 1e5 pairs, 1e4 Headers appends and
// 1e5 Headers append/get pairs (a fresh Headers every 100 names),
// best of five runs, the same text under ombrix-cli js and node --jitless.
const now = typeof performance !== 'undefined' ? () => performance.now() : () => Date.now();
function best(label, run) {
  let best = Infinity;
  for (let i = 0; i < 5; i++) {
    const t0 = now();
    run();
    best = Math.min(best, now() - t0);
  }
  console.log(label + ': ' + best.toFixed(1) + ' ms');
}
const parts = [];
for (let i = 0; i < 1e5; i++) parts.push('k' + i + '=v%20' + i);
const query = parts.join('&');
let params;
best('URLSearchParams parse 1e5 pairs', () => { params = new URLSearchParams(query); });
best('URLSearchParams toString 1e5 pairs', () => { params.toString(); });
best('Headers append 1e4', () => {
  const h = new Headers();
  for (let i = 0; i < 1e4; i++) h.append('x-h' + i, 'value ' + i);
});
best('Headers append/get 1e5 pairs', () => {
  let h, n = 0;
  for (let i = 0; i < 1e5; i++) {
    if (i % 100 === 0) h = new Headers();
    h.append('x-h' + (i % 100), 'v' + i);
    n += h.get('x-h' + (i % 100)).length;
  }
  return n;
});
