// An event emitter on Map and Set, with once, off and error events.
class Emitter {
  #handlers = new Map();
  on(type, fn) {
    if (!this.#handlers.has(type)) this.#handlers.set(type, new Set());
    this.#handlers.get(type).add(fn);
    return () => this.off(type, fn);
  }
  once(type, fn) {
    const wrapper = (...args) => { this.off(type, wrapper); fn.apply(this, args); };
    return this.on(type, wrapper);
  }
  off(type, fn) { this.#handlers.get(type)?.delete(fn); }
  emit(type, ...args) {
    const set = this.#handlers.get(type);
    if (!set || set.size === 0) { if (type === "error") throw args[0]; return false; }
    for (const fn of [...set]) fn.apply(this, args);
    return true;
  }
  listenerCount(type) { return this.#handlers.get(type)?.size ?? 0; }
}
const e = new Emitter();
const log = [];
const stop = e.on("data", (x) => log.push(`a${x}`));
e.on("data", function (x) { log.push(`b${x}:${this instanceof Emitter}`); });
e.once("data", (x) => log.push(`once${x}`));
e.emit("data", 1);
e.emit("data", 2);
stop();
e.emit("data", 3);
console.log(log.join(" "), e.listenerCount("data"), e.emit("nothing"));
try { e.emit("error", new Error("unhandled")); } catch (err) { console.log("caught", err.message); }
const counts = new Map();
for (const w of "the quick brown fox jumps over the lazy dog the end".split(" ")) counts.set(w, (counts.get(w) || 0) + 1);
console.log([...counts].filter(([, n]) => n > 1), counts.size, [...counts.keys()].slice(0, 3));
const s1 = new Set([1, 2, 3, 4]), s2 = new Set([3, 4, 5]);
console.log([...s1].filter((x) => s2.has(x)), [...new Set([...s1, ...s2])], [...s1].filter((x) => !s2.has(x)));
