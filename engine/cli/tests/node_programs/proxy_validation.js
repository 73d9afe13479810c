// Proxies for validation, defaults, logging and negative indices.
const log = [];
const validator = {
  set(target, key, value) {
    if (key === "age" && (!Number.isInteger(value) || value < 0)) throw new TypeError(`bad age ${value}`);
    log.push(`set ${String(key)}`);
    return Reflect.set(target, key, value);
  },
  get(target, key, receiver) {
    if (!(key in target) && typeof key === "string") return `<${key}?>`;
    return Reflect.get(target, key, receiver);
  },
  has(target, key) { return !key.startsWith("_") && key in target; },
  deleteProperty(target, key) { log.push(`delete ${key}`); return delete target[key]; },
  ownKeys(target) { return Reflect.ownKeys(target).filter((k) => !String(k).startsWith("_")); },
};
const person = new Proxy({ _secret: 1, name: "p" }, validator);
person.age = 30;
try { person.age = -1; } catch (e) { console.log(e.message); }
console.log(person.age, person.missing, "name" in person, "_secret" in person, Object.keys(person));
delete person.name;
console.log(log, JSON.stringify(person));
const negative = (arr) => new Proxy(arr, { get: (t, k, r) => (typeof k === "string" && /^-\d+$/.test(k) ? t[t.length + Number(k)] : Reflect.get(t, k, r)) });
const arr = negative([1, 2, 3, 4]);
console.log(arr[-1], arr[-4], arr[0], arr.length, Array.isArray(arr), arr.map((x) => x * 2), [...arr]);
arr.push(5);
console.log(arr[-1], arr.find((x) => x > 3), arr.includes(5), arr.slice(-2));
const revocable = Proxy.revocable({}, {});
revocable.revoke();
try { revocable.proxy.x; } catch (e) { console.log(e.constructor.name); }
const fnProxy = new Proxy(function (a, b) { return a + b; }, { apply: (t, self, args) => t(...args) * 10, construct: (t, args) => ({ made: args }) });
console.log(fnProxy(1, 2), new fnProxy(7), typeof fnProxy);
