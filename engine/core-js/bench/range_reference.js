// The reference timing of compare_ranges.sh: bench/scripts/range_text.js
// run against a fresh jsdom document (linkedom has no Range boundary
// setters), timed in process; prints "NAME MILLISECONDS", the median of the
// runs after a warm-up.
//   node engine/core-js/bench/range_reference.js [RUNS]
const fs = require('fs');
const path = require('path');

const runs = Number(process.argv[2] || 10);
const script = fs.readFileSync(path.join(__dirname, 'scripts', 'range_text.js'), 'utf8');
const page = '<!DOCTYPE html><html><head></head><body></body></html>';
const run = new Function('document', 'window', script);
const { JSDOM } = require('jsdom');

const times = [];
for (let i = 0; i < runs + 2; i++) {
  const window = new JSDOM(page).window;
  const start = process.hrtime.bigint();
  run(window.document, window);
  const end = process.hrtime.bigint();
  if (i >= 2) times.push(Number(end - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log('jsdom ' + times[Math.floor(times.length / 2)].toFixed(3));
