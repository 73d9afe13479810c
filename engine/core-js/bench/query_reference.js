// The reference timings of compare_queries.sh: bench/scripts/dom_queries.js
// and dom_tag_loop.js over the page of query_page_markup in
// query_collections_bench.cpp, in jsdom and linkedom (the npm dev
// dependencies), each run timed in process; prints "NAME KERNEL
// MILLISECONDS", the median of the runs after a warm-up. Run it under
// node --jitless, as compare_queries.sh does.
//   node --jitless engine/core-js/bench/query_reference.js [RUNS]
const fs = require('fs');
const path = require('path');

const runs = Number(process.argv[2] || 5);
let page = '<!DOCTYPE html><html><head></head><body>';
for (let i = 0; i < 5000; i++) page += `<div class="c${i % 10}"><span>t</span></div>`;
page += '</body></html>';

const kernels = ['dom_queries.js', 'dom_tag_loop.js'];
const makers = {
  jsdom: () => {
    const { JSDOM } = require('jsdom');
    return () => new JSDOM(page).window.document;
  },
  linkedom: () => {
    const { parseHTML } = require('linkedom');
    return () => parseHTML(page).document;
  },
};

for (const [name, load] of Object.entries(makers)) {
  let make;
  try {
    make = load();
  } catch (e) {
    for (const kernel of kernels) console.log(name + ' ' + kernel + ' -');
    continue;
  }
  const document = make();
  for (const kernel of kernels) {
    const run = new Function('document', fs.readFileSync(path.join(__dirname, 'scripts', kernel), 'utf8'));
    const times = [];
    for (let i = 0; i < runs + 1; i++) {
      const start = process.hrtime.bigint();
      run(document);
      const end = process.hrtime.bigint();
      if (i >= 1) times.push(Number(end - start) / 1e6);
    }
    times.sort((a, b) => a - b);
    console.log(name + ' ' + kernel + ' ' + times[Math.floor(times.length / 2)].toFixed(3));
  }
}
