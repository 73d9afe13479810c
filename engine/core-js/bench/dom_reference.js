// The reference timings of compare_dom.sh: a kernel of bench/scripts
// (dom_list.js unless named) run against a fresh document of linkedom and of
// jsdom (the npm dev dependencies), each run timed in process; prints "NAME
// MILLISECONDS", the median of the runs after a warm-up.
//   node engine/core-js/bench/dom_reference.js [RUNS] [KERNEL]
const fs = require('fs');
const path = require('path');

const runs = Number(process.argv[2] || 20);
const kernel = process.argv[3] || 'dom_list.js';
const script = fs.readFileSync(path.join(__dirname, 'scripts', kernel), 'utf8');
const page = '<!DOCTYPE html><html><head></head><body></body></html>';
// The page's own Event constructor, as scripts in the page see it.
const run = new Function('document', 'window', 'Event', script);

const makers = {
  linkedom: () => {
    const { parseHTML } = require('linkedom');
    return () => parseHTML(page);
  },
  jsdom: () => {
    const { JSDOM } = require('jsdom');
    return () => new JSDOM(page).window;
  },
};

(async () => {
for (const [name, load] of Object.entries(makers)) {
  let make;
  try {
    make = load();
  } catch (e) {
    console.log(name + ' -');
    continue;
  }
  const times = [];
  try {
    for (let i = 0; i < runs + 3; i++) {
      const window = make();
      const start = process.hrtime.bigint();
      run(window.document, window, window.Event);
      // A kernel whose work ends in a microtask (observer delivery) leaves
      // a promise to wait for.
      if (window.__kernel_done) await window.__kernel_done;
      const end = process.hrtime.bigint();
      if (i >= 3) times.push(Number(end - start) / 1e6);
    }
  } catch (e) {
    // A library without the kernel's API (linkedom has no getComputedStyle).
    console.log(name + ' -');
    continue;
  }
  times.sort((a, b) => a - b);
  console.log(name + ' ' + times[Math.floor(times.length / 2)].toFixed(3));
}
})();
