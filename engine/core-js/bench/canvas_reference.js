// The reference timing of compare_canvas.sh: each canvas kernel of
// bench/scripts run against a 512 x 512 @napi-rs/canvas canvas, timed in
// process; prints "KERNEL MILLISECONDS", the median of the runs after a
// warm-up.
//   node engine/core-js/bench/canvas_reference.js [RUNS]
const fs = require('fs');
const path = require('path');
const { createCanvas } = require('@napi-rs/canvas');

const runs = Number(process.argv[2] || 5);
for (const kernel of ['canvas_fill_rects', 'canvas_readbacks']) {
  const script = fs.readFileSync(path.join(__dirname, 'scripts', kernel + '.js'), 'utf8');
  const run = new Function('canvas', script);
  const times = [];
  for (let i = 0; i < runs + 1; i++) {
    const canvas = createCanvas(512, 512);
    const start = process.hrtime.bigint();
    run(canvas);
    const end = process.hrtime.bigint();
    if (i >= 1) times.push(Number(end - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  console.log(kernel + ' ' + times[Math.floor(times.length / 2)].toFixed(3));
}
