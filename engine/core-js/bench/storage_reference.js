// The loop of BM_LocalStorageSetItem10k on happy-dom's localStorage: 10,000
// setItem calls of distinct keys, milliseconds of the best of five runs.
const path = require('path');
const { Window } = require(path.join(__dirname, '../../../shell/ui/node_modules/happy-dom'));
let best = Infinity;
for (let run = 0; run < 5; run++) {
  const window = new Window({ url: 'https://bench.example/' });
  const storage = window.localStorage;
  const start = process.hrtime.bigint();
  for (let i = 0; i < 10000; i++) storage.setItem('key' + i, 'value ' + i);
  best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
  window.close();
}
console.log(`happy-dom localStorage 10k setItem: ${best.toFixed(2)} ms`);
