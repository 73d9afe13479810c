// Property descriptors, freezing, sealing, accessors and enumeration order.
const o = {};
Object.defineProperty(o, "hidden", { value: 1, enumerable: false });
Object.defineProperty(o, "ro", { value: 2, writable: false, enumerable: true });
Object.defineProperty(o, "acc", { get() { return this.ro * 10; }, enumerable: true, configurable: true });
o.ro = 99;
console.log(o.ro, o.acc, Object.keys(o), JSON.stringify(o), o.propertyIsEnumerable("hidden"));
console.log(Object.getOwnPropertyDescriptor(o, "ro"), Object.getOwnPropertyDescriptor(o, "acc").set);
"use strict";
const frozen = Object.freeze({ a: 1, nested: { b: 2 } });
frozen.a = 2; frozen.nested.b = 3; delete frozen.a;
console.log(frozen, Object.isFrozen(frozen), Object.isFrozen(frozen.nested));
const sealed = Object.seal({ x: 1 });
sealed.x = 2; sealed.y = 3; delete sealed.x;
console.log(sealed, Object.isSealed(sealed), Object.isExtensible(sealed));
const order = { b: 1, 2: "two", a: 2, 1: "one", [Symbol("s")]: 3, "-1": "neg", "01": "lead" };
console.log(Object.keys(order), Reflect.ownKeys(order).length);
for (const k in order) process_key(k);
function process_key(k) { order.seen = (order.seen || "") + k + ","; }
console.log(order.seen);
class Temp { #c = 0; get f() { return this.#c * 9 / 5 + 32; } set f(v) { this.#c = (v - 32) * 5 / 9; } }
const t = new Temp(); t.f = 212;
console.log(t.f, Object.keys(t), Object.getOwnPropertyNames(Temp.prototype));
try { (function () { "use strict"; frozen.a = 5; })(); } catch (e) { console.log(e.constructor.name); }
try { (function () { "use strict"; Object.defineProperty({}, "x", { value: 1 }).x = 2; })(); } catch (e) { console.log(e.constructor.name); }
const inherited = Object.create({ fromProto: 1 }, { own: { value: 2, enumerable: true } });
const keys = []; for (const k in inherited) keys.push(k);
console.log(keys, Object.keys(inherited), "fromProto" in inherited, Object.hasOwn(inherited, "fromProto"));
