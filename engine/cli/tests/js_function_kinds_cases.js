// The constructors of async, generator and async generator functions, their
// prototypes and the source text of functions, as node gives them;
// js_function_kinds.sh runs this file through both. One line per case.
const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
const GeneratorFunction = Object.getPrototypeOf(function* () {}).constructor;
const AsyncGeneratorFunction = Object.getPrototypeOf(async function* () {}).constructor;
const cases = [
  "[AsyncFunction, GeneratorFunction, AsyncGeneratorFunction].map(f => f === Function).join()",
  "[AsyncFunction, GeneratorFunction, AsyncGeneratorFunction].map(f => f.name + '/' + f.length).join()",
  "[AsyncFunction, GeneratorFunction, AsyncGeneratorFunction].map(f => Object.getPrototypeOf(f) === Function).join()",
  "[AsyncFunction, GeneratorFunction, AsyncGeneratorFunction].map(f => Object.getPrototypeOf(f.prototype) === Function.prototype).join()",
  "[AsyncFunction, GeneratorFunction, AsyncGeneratorFunction].map(f => f.prototype[Symbol.toStringTag]).join()",
  "[AsyncFunction, GeneratorFunction, AsyncGeneratorFunction].map(f => f.prototype.constructor === f).join()",
  "[async () => 1, async function () {}, ({async m() {}}).m].map(f => Object.getPrototypeOf(f) === AsyncFunction.prototype).join()",
  "[function* () {}, ({*m() {}}).m].map(f => Object.getPrototypeOf(f) === GeneratorFunction.prototype).join()",
  "Object.getPrototypeOf(function () {}) === Function.prototype",
  "[() => 1, async function () {}, async () => 1, ({async m() {}}).m, ({m() {}}).m].map(f => String(f.prototype) + ('prototype' in f)).join()",
  "[function* () {}, async function* () {}, function () {}].map(f => typeof f.prototype).join()",
  "[async function* () {} instanceof AsyncGeneratorFunction, AsyncGeneratorFunction() instanceof AsyncGeneratorFunction," +
      " (async () => 1) instanceof AsyncFunction, (function* () {}) instanceof Function, (function () {}) instanceof GeneratorFunction].join()",
  "(async () => 1).constructor === AsyncFunction",
  "(function* () {}).constructor === GeneratorFunction",
  "(async function* () {}).constructor === AsyncGeneratorFunction",
  "Object.prototype.toString.call(async function () {}) + Object.prototype.toString.call(function* () {})",
  "Object.getOwnPropertyNames(AsyncFunction.prototype).sort().join()",
  "JSON.stringify(Object.getOwnPropertyDescriptor(AsyncFunction, 'prototype'))",
  "new AsyncFunction('a', 'b', 'return await a + b')(1, 2) instanceof Promise",
  "AsyncFunction('return 1')() instanceof Promise",
  "[...new GeneratorFunction('a', 'yield a; yield a * 2')(3)].join()",
  "typeof AsyncGeneratorFunction('yield 1')()[Symbol.asyncIterator]",
  "new AsyncFunction('a', 'return a').toString()",
  "GeneratorFunction('a, b', 'yield a').toString()",
  "AsyncGeneratorFunction('yield 1').toString()",
  "new Function('a', 'b', 'return a + b').toString()",
  "(function  named ( x ) { return x /* kept */ }).toString()",
  "(async (a) => a).toString()",
  "(class A { m() {} }).toString()",
  "({ get x() { return 1 } }).__lookupGetter__('x').toString()",
  "[Math.max, parseInt, function () {}.bind()].map(f => f.toString()).join(' | ')",
];
for (const c of cases) {
  let out;
  try {
    out = String(eval(c));
  } catch (e) {
    out = 'threw ' + e.name;
  }
  console.log(c + ' => ' + out);
}
new AsyncFunction('a', 'return await a * 2')(21).then(v => console.log('AsyncFunction result => ' + v));
(async () => {
  const out = [];
  for await (const v of AsyncGeneratorFunction('a', 'yield a; yield await a + 1')(5)) out.push(v);
  console.log('AsyncGeneratorFunction values => ' + out.join());
})();
