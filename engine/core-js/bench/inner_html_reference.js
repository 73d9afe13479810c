// The reference timings of compare_inner_html.sh: the innerHTML round trip
// (assign about 1 MB of markup to a body's innerHTML, read it back) in
// linkedom and jsdom (the npm dev dependencies), timed in process; prints
// "NAME MILLISECONDS", the median of the runs after a warm-up. The markup
// follows the rule of article_markup in inner_html_bench.cpp.
//   node engine/core-js/bench/inner_html_reference.js [RUNS]
const runs = Number(process.argv[2] || 10);

function articleMarkup(bytes) {
  let out = '';
  // Sizes are counted in UTF-8 bytes, as the C++ side counts them.
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const part = `<section class="s"><h2 id="h${i}">Title ${i}</h2><p>Text &amp; more <a href="/x?${i}&amp;y">link</a>` +
      ` <b>bold</b> <i>it</i>\u00a0end</p><ul><li>one</li><li>two</li></ul>` +
      `<table><tbody><tr><td>${i}</td><td>x</td></tr></tbody></table><!-- c${i} --></section>`;
    out += part;
    size += Buffer.byteLength(part, 'utf8');
  }
  return out;
}

const markup = articleMarkup(1 << 20);
const page = '<!DOCTYPE html><html><head></head><body></body></html>';
const makers = {
  linkedom: () => {
    const { parseHTML } = require('linkedom');
    return () => parseHTML(page).document;
  },
  jsdom: () => {
    const { JSDOM } = require('jsdom');
    return () => new JSDOM(page).window.document;
  },
};

for (const [name, load] of Object.entries(makers)) {
  let make;
  try {
    make = load();
  } catch (e) {
    console.log(name + ' -');
    continue;
  }
  const times = [];
  for (let i = 0; i < runs + 2; i++) {
    const document = make();
    const start = process.hrtime.bigint();
    document.body.innerHTML = markup;
    const back = document.body.innerHTML;
    const end = process.hrtime.bigint();
    if (back.length < markup.length / 2) throw new Error(name + ': the markup did not come back');
    if (i >= 2) times.push(Number(end - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  console.log(name + ' ' + times[Math.floor(times.length / 2)].toFixed(3));
}
