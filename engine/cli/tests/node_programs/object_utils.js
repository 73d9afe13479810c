// Object utilities: entries transforms, deep merge, deep equal and picking.
const isObj = (x) => x && typeof x === "object" && !Array.isArray(x);
function deepMerge(a, b) { const out = { ...a }; for (const [k, v] of Object.entries(b)) out[k] = isObj(v) && isObj(a[k]) ? deepMerge(a[k], v) : v; return out; }
const defaults = { server: { port: 80, hosts: ["a"] }, debug: false, nested: { x: { y: 1 } } };
console.log(deepMerge(defaults, { server: { port: 8080 }, nested: { x: { z: 2 } }, extra: true }));
function deepEqual(a, b) { if (a === b) return true; if (typeof a !== "object" || typeof b !== "object" || !a || !b) return Number.isNaN(a) && Number.isNaN(b); const ka = Object.keys(a), kb = Object.keys(b); return ka.length === kb.length && ka.every((k) => deepEqual(a[k], b[k])); }
console.log(deepEqual({ a: [1, { b: NaN }] }, { a: [1, { b: NaN }] }), deepEqual({ a: 1 }, { a: 1, b: undefined }), deepEqual([], {}));
const pick = (o, ...keys) => Object.fromEntries(keys.filter((k) => k in o).map((k) => [k, o[k]]));
const omit = (o, ...keys) => Object.fromEntries(Object.entries(o).filter(([k]) => !keys.includes(k)));
const user = { id: 7, name: "ada", email: "a@x", pass: "secret" };
console.log(pick(user, "id", "name", "nope"), omit(user, "pass"), Object.fromEntries(new Map([["m", 1]])));
const invert = (o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [v, k]));
console.log(invert({ a: "x", b: "y" }), Object.entries({ b: 2, a: 1 }).sort(([x], [y]) => x.localeCompare(y)));
const mapValues = (o, f) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, f(v, k)]));
console.log(mapValues({ a: 1, b: 2 }, (v, k) => k + v * 10), Object.values("hi"), Object.entries([7, 8]));
const flatten = (o, prefix = "") => Object.entries(o).reduce((acc, [k, v]) => (isObj(v) ? Object.assign(acc, flatten(v, prefix + k + ".")) : (acc[prefix + k] = v), acc), {});
console.log(flatten({ a: { b: { c: 1 }, d: [1, 2] }, e: null }));
console.log(Object.is(NaN, NaN), Object.is(0, -0), Object.getPrototypeOf(Object.create(null)), typeof Object.create(null).toString, Object.entries(Object.create({ inh: 1 })));
const counts = Object.create(null); for (const c of "hello") counts[c] = (counts[c] ?? 0) + 1;
console.log(counts, JSON.stringify(counts), "toString" in counts);
