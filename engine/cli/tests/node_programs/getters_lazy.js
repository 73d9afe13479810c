// Lazy getters that replace themselves, caching and Object.defineProperty on classes.
const calls = [];
const config = {
  get expensive() { calls.push("compute"); const v = [1, 2, 3].map((x) => x * 100); Object.defineProperty(this, "expensive", { value: v, writable: false }); return v; },
};
console.log(config.expensive, config.expensive, calls, Object.getOwnPropertyDescriptor(config, "expensive").writable);
class Lazy {
  static #made = 0;
  get data() { const v = { made: ++Lazy.#made }; Object.defineProperty(this, "data", { value: v }); return v; }
}
const l1 = new Lazy(), l2 = new Lazy();
console.log(l1.data, l1.data, l2.data, Object.keys(l1), Object.getOwnPropertyNames(l1));
const temps = { _c: 25, get f() { return this._c * 1.8 + 32; }, set f(v) { this._c = (v - 32) / 1.8; } };
temps.f = 212;
console.log(temps._c, temps.f, Object.entries(temps));
const observed = [];
const target = {};
for (const key of ["a", "b"]) {
  let inner = 0;
  Object.defineProperty(target, key, { get() { observed.push(`get ${key}`); return inner; }, set(v) { observed.push(`set ${key}=${v}`); inner = v; }, enumerable: true });
}
target.a = 1; target.b = target.a + 1;
console.log(observed, { ...target }, JSON.stringify(target));
const proto = { get kind() { return "proto:" + this.name; } };
const child = Object.create(proto, { name: { value: "child", enumerable: true } });
console.log(child.kind, Object.keys(child), "kind" in child);
