// URLSearchParams parse and toString of 1e5 pairs and 1e4 Headers appends,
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
