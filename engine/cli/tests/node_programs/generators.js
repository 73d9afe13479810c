// Generators: delegation, two-way communication, return and throw.
function* inner() { const x = yield "inner-1"; console.log("inner got", x); return "inner-done"; }
function* outer() { const r = yield* inner(); console.log("delegate returned", r); yield* [1, 2]; return "outer-done"; }
const g = outer();
console.log(g.next(), g.next("sent"), g.next(), g.next(), g.next(), g.next());
function* withCleanup() { try { yield 1; yield 2; } finally { console.log("cleanup"); } }
const w = withCleanup();
console.log(w.next(), w.return(99), w.next());
function* catcher() { while (true) { try { yield; } catch (e) { console.log("caught inside", e); } } }
const c = catcher(); c.next(); c.throw("err1"); c.throw("err2");
function* fib() { let [a, b] = [0, 1]; for (;;) { yield a; [a, b] = [b, a + b]; } }
const firstTen = []; for (const v of fib()) { if (firstTen.length === 10) break; firstTen.push(v); }
console.log(firstTen);
const range = { from: 1, to: 5, *[Symbol.iterator]() { for (let i = this.from; i <= this.to; i++) yield i; } };
console.log([...range], Math.max(...range), Array.from(range, (x) => x * x));
function* tree(t) { if (!t) return; yield* tree(t.l); yield t.v; yield* tree(t.r); }
console.log([...tree({ v: 4, l: { v: 2, l: { v: 1 }, r: { v: 3 } }, r: { v: 6, l: { v: 5 } } })]);
const gen = (function* () { yield 1; })();
console.log(typeof gen.next, gen[Symbol.iterator]() === gen, Object.prototype.toString.call(gen), String(gen));
try { const thrower = (function* () { yield 1; })(); thrower.next(); thrower.throw(new Error("out")); } catch (e) { console.log("escaped", e.message); }
