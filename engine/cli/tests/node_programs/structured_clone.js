// structuredClone of nested data, cycles, dates, maps and the errors it raises.
const original = { n: 1, s: "str", d: new Date(Date.UTC(2020, 5, 1)), re: /x+/gi, m: new Map([["k", { v: 1 }]]), set: new Set([1, 2]), arr: [1, [2, 3]], u8: new Uint8Array([1, 2, 3]), nested: { deep: { deeper: true } } };
original.self = original;
const copy = structuredClone(original);
console.log(copy !== original, copy.self === copy, copy.d instanceof Date, copy.d.toISOString(), copy.re.source, copy.re.flags, copy.m.get("k"), copy.m.get("k") !== original.m.get("k"));
console.log([...copy.set], copy.arr, copy.u8, copy.nested.deep.deeper, Object.keys(copy));
for (const bad of [() => {}, Symbol("s"), { f() {} }]) {
  try { structuredClone(bad); console.log("cloned"); } catch (e) { console.log(e.name); }
}
class Point { constructor() { this.x = 1; } get y() { return 2; } }
const p = structuredClone(new Point());
console.log(p, p instanceof Point, p.y, Object.getPrototypeOf(p) === Object.prototype);
const err = structuredClone(new RangeError("cloned error"));
console.log(err instanceof RangeError, err.message, err.name);
const withUndefined = structuredClone({ a: undefined, b: null, c: NaN, d: -0, e: [, 1] });
console.log(withUndefined, Object.is(withUndefined.d, -0), 0 in withUndefined.e);
