// Destructuring, defaults, rest and spread in every place they go.
const { a, b: { c = 3, ...restB } = {}, ...rest } = { a: 1, b: { d: 4, e: 5 }, f: 6, g: 7 };
console.log(a, c, restB, rest);
const [x, , y = 10, ...zs] = [1, 2, undefined, 4, 5];
console.log(x, y, zs);
function f({ name = "anon", tags: [first = "none", ...others] = [] } = {}, ...extra) {
  return `${name}:${first}:${others.length}:${extra.length}`;
}
console.log(f(), f({ name: "n", tags: ["t1", "t2", "t3"] }, 1, 2), f(undefined, undefined));
let p = 1, q = 2;
[p, q] = [q, p];
console.log(p, q);
const swapObj = { m: 1, n: 2 };
({ m: swapObj.n, n: swapObj.m } = swapObj);
console.log(swapObj);
const merged = { ...{ a: 1, b: 2 }, ...null, ...undefined, ...{ b: 3 }, ..."hi", ...[9] };
console.log(merged);
const withGetter = { get computed() { return "got"; }, plain: 1 };
console.log({ ...withGetter }, Object.assign({}, withGetter));
for (const [k, v] of Object.entries({ one: 1, two: 2 })) console.log(k, v);
for (const { id, ...others } of [{ id: 1, v: "a" }, { id: 2, w: "b" }]) console.log(id, others);
const fnDefaults = (u, v = u * 2, w = u + v) => [u, v, w];
console.log(fnDefaults(1), fnDefaults(1, 1), fnDefaults(1, undefined, 0));
const { length, [length - 1]: last } = "hello";
console.log(length, last);
try { const { z } = null; } catch (e) { console.log(e.constructor.name); }
console.log(Math.max(...[1, 5, 3], ...new Set([7])), [..."héllo"], [...new Map([[1, 2]])]);
