// The work of intl_bench.cpp and BM_SearchParamsSort100k inside node (best
// of five, milliseconds): 10^6 toLocaleString calls over the same spread of
// numbers, Intl.ListFormat over 10^6 items, and sort() of 10^5 pairs.
//   node --jitless engine/core-js/bench/intl_reference.js
function best(name, run, setup) {
  let b = Infinity;
  for (let k = 0; k < 5; k++) {
    const input = setup ? setup() : undefined;
    const t = process.hrtime.bigint();
    run(input);
    b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log("node " + name + " " + b.toFixed(1) + " ms");
}
const numbers = [];
for (let i = 0; i < 1024; i++) numbers.push((Math.random() - 0.5) * [1, 1000, 1e6, 1e-3][i % 4]);
best("toLocaleString 10^6", () => {
  let bytes = 0;
  for (let i = 0; i < 1000000; i++) bytes += numbers[i & 1023].toLocaleString().length;
  return bytes;
});
const items = [];
for (let i = 0; i < 1000000; i++) items.push("item" + i);
const list = new Intl.ListFormat("en-US");
best("Intl.ListFormat 10^6 items", () => list.format(items));
let text = "";
for (let i = 0; i < 100000; i++) text += "k" + Math.floor(Math.random() * 50000) + "=" + i + "&";
best("URLSearchParams.sort 10^5 pairs", (params) => params.sort(), () => new URLSearchParams(text));
