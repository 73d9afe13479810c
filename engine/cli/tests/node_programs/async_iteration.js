// Async iterators, for await, async generators and their return paths.
const sleep = (ms, v) => new Promise((r) => setTimeout(() => r(v), ms));
async function* ticker(n) {
  try { for (let i = 0; i < n; i++) { await sleep(1); yield i; } }
  finally { console.log("ticker cleaned up"); }
}
const source = {
  [Symbol.asyncIterator]() {
    let i = 0;
    return { next: () => Promise.resolve(i < 3 ? { value: i++ * 10, done: false } : { done: true }), return: () => { console.log("return called"); return Promise.resolve({ done: true }); } };
  },
};
(async () => {
  const got = [];
  for await (const v of ticker(5)) { got.push(v); if (v === 2) break; }
  console.log(got);
  for await (const v of source) console.log("source", v);
  for await (const v of [sleep(3, "a"), "b", Promise.resolve("c")]) console.log("array", v);
  const gen = ticker(2);
  console.log(await gen.next(), await gen.return("early"), await gen.next());
  async function* failing() { yield 1; throw new Error("gen failed"); }
  try { for await (const v of failing()) console.log("failing", v); } catch (e) { console.log("caught", e.message); }
  const results = await Promise.all([1, 2, 3].map(async (x) => { await sleep(4 - x); return x * x; }));
  console.log(results);
  const settled = await Promise.allSettled([sleep(1, "ok"), Promise.reject(new Error("no")), 5]);
  console.log(settled.map((s) => s.status + ":" + (s.value ?? s.reason.message)));
  console.log(await Promise.race([sleep(5, "slow"), sleep(1, "fast")]), await Promise.any([Promise.reject(1), sleep(2, "any")]));
  try { await Promise.any([Promise.reject(new Error("x")), Promise.reject(new Error("y"))]); } catch (e) { console.log(e.constructor.name, e.errors.map((x) => x.message)); }
})();
