// Closures: counters, memoization, currying, once and loop captures.
function counter(start = 0) { let n = start; return { inc: () => ++n, dec: () => --n, get value() { return n; } }; }
const c1 = counter(), c2 = counter(10);
c1.inc(); c1.inc(); c2.dec();
console.log(c1.value, c2.value);
function memoize(fn) {
  const cache = new Map();
  let calls = 0;
  const m = (n) => { if (!cache.has(n)) { calls++; cache.set(n, fn(n)); } return cache.get(n); };
  m.calls = () => calls;
  return m;
}
const fib = memoize((n) => (n < 2 ? n : fib(n - 1) + fib(n - 2)));
console.log(fib(80), fib.calls());
const curry = (fn) => function curried(...args) { return args.length >= fn.length ? fn.apply(this, args) : (...more) => curried.apply(this, args.concat(more)); };
const add3 = curry((a, b, c) => a + b + c);
console.log(add3(1)(2)(3), add3(1, 2)(3), add3(1)(2, 3), add3.length);
const once = (fn) => { let done = false, r; return (...a) => (done ? r : ((done = true), (r = fn(...a)))); };
const init = once(() => Math.random() >= 0 ? "initialised" : "");
console.log(init(), init());
const fns = [];
for (var i = 0; i < 3; i++) fns.push(() => i);
const lets = [];
for (let j = 0; j < 3; j++) lets.push(() => j);
console.log(fns.map((f) => f()), lets.map((f) => f()));
const compose = (...fs) => (x) => fs.reduceRight((v, f) => f(v), x);
console.log(compose((x) => x + 1, (x) => x * 2)(5));
function makeAdders() { const list = []; for (let k = 1; k <= 3; k++) list.push(function (x) { return x + k; }); return list; }
console.log(makeAdders().map((f) => f(10)));
const debounceLike = (() => { let last; return (v) => { const prev = last; last = v; return prev; }; })();
console.log(debounceLike(1), debounceLike(2), debounceLike(3));
