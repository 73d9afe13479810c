// WeakMap-private data, WeakSet branding and WeakRef/FinalizationRegistry shapes.
const priv = new WeakMap();
class Counter { constructor() { priv.set(this, { count: 0 }); } inc() { priv.get(this).count++; return this; } get count() { return priv.get(this).count; } }
const c = new Counter().inc().inc();
console.log(c.count, priv.has(c), priv.has({}), Object.keys(c), JSON.stringify(c));
const branded = new WeakSet();
class Token { constructor() { branded.add(this); } static isToken(x) { return branded.has(x); } }
console.log(Token.isToken(new Token()), Token.isToken({}));
try { new WeakMap().set(1, 1); } catch (e) { console.log(e.constructor.name); }
try { new WeakSet().add("s"); } catch (e) { console.log(e.constructor.name); }
const target = { big: new Array(10).fill(1) };
const ref = new WeakRef(target);
console.log(ref.deref() === target, typeof ref.deref, Object.prototype.toString.call(ref));
const reg = new FinalizationRegistry(() => {});
const token = {};
reg.register({}, "held", token);
console.log(reg.unregister(token), reg.unregister(token), Object.prototype.toString.call(reg));
const wm = new WeakMap([[c, 1]]);
console.log(wm.get(c), wm.delete(c), wm.has(c), new WeakMap() instanceof WeakMap);
const sym = Symbol("key");
try { const w = new WeakMap(); w.set(sym, 1); console.log("symbol key", w.get(sym)); } catch (e) { console.log(e.constructor.name); }
