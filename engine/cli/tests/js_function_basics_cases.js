// What every function has as node gives it: its "length" (the parameters
// before the first default or rest), Function.prototype itself, and the
// "this" a sloppy or strict body sees; js_function_basics.sh runs this file
// through both. One line per case.
const cases = [
  "[function (a, b = 1, c) {}, (a, b = 2) => 0, function (a, ...r) {}, function ({a} = 1, b) {}].map(f => f.length).join()",
  "[function ({a}, [b], c = 1) {}, function (a, b, c) {}, (...r) => 0, a => 0].map(f => f.length).join()",
  "[async function (a, b = 1) {}, function* (a, b, c = 1) {}, async function* (a = 1) {}, async (a, b = 1) => 0].map(f => f.length).join()",
  "[({m(a, b = 1) {}}).m, ({*g(a, b = 1) {}}).g, ({async m(a, b, c = 1) {}}).m].map(f => f.length).join()",
  "[class { constructor(a, b = 1, c) {} }, class { static s(a, b, c = 1) {} }.s, class { m(a = 1) {} }.prototype.m].map(f => f.length).join()",
  "[class extends Object { constructor(a, b = 1) { super(); } }, class {}, class extends Array {}].map(f => f.length).join()",
  "Object.getOwnPropertyDescriptor({ set x(v = 1) {} }, 'x').set.length",
  "[new Function('a', 'b = 2', ''), Function('a, b', 'c = 1', ''), new Function('a', '...b', '')].map(f => f.length).join()",
  "function (a, b = 1) {}.bind(null, 1).length",
  "JSON.stringify(Object.getOwnPropertyDescriptor(function (a = 1) {}, 'length'))",
  "typeof Function.prototype + ' ' + Function.prototype() + ' ' + Function.prototype(1, 2, 3)",
  "Function.prototype.length + '/' + JSON.stringify(Function.prototype.name) + '/' + Function.prototype.call()",
  "Object.prototype.toString.call(Function.prototype) + ' ' + Function.prototype.toString().includes('native code')",
  "(() => { try { new Function.prototype(); return 'made'; } catch (e) { return e.name; } })()",
  "[Object.getPrototypeOf(Function.prototype) === Object.prototype, Function.prototype instanceof Object, Function.prototype instanceof Function].join()",
  "[typeof Object.create(Function.prototype), Function.prototype.hasOwnProperty('prototype')].join()",
  "[1, 2].map(Function.prototype).join() + '|' + [3].filter(Function.prototype).length",
  "(function () { return typeof this; }).call(1)",
  "(function () { 'use strict'; return typeof this; }).call(1)",
  "[null, undefined].map(v => (function () { return this === globalThis; }).call(v)).join()",
  "[null, undefined].map(v => (function () { 'use strict'; return this; }).call(v)).join()",
  "[5, 'ab', true, 1n, Symbol.iterator].map(v => (function () { return Object.prototype.toString.call(this) + typeof this; }).call(v)).join()",
  "(function () { return this instanceof Number && this.valueOf() === 5 && this + 1; }).call(5)",
  "(function () { return this.length + this[0]; }).apply('xyz')",
  "(() => { Number.prototype.double = function () { return this * 2 }; return (4).double(); })()",
  "(() => { String.prototype.shout = function () { return this.toUpperCase() + '!' + typeof this }; return 'hi'.shout(); })()",
  "(() => { Boolean.prototype.neg = function () { return !this.valueOf() }; return true.neg(); })()",
  "(() => { BigInt.prototype.twice = function () { return this * 2n }; return String((3n).twice()); })()",
  "(() => { Symbol.prototype.d = function () { return this.description + typeof this }; return Symbol('q').d(); })()",
  "(() => { Number.prototype.s = function () { 'use strict'; return typeof this }; return (1).s(); })()",
  "(() => { const o = { f() { return this === o; } }; return o.f(); })()",
  "(function () { return typeof this; }).bind('s')()",
  "Reflect.apply(function () { return typeof this; }, 2, [])",
  "[1].map(function () { return typeof this; }, 7).join()",
];
for (const c of cases) {
  let out;
  try {
    out = String(eval('(' + c + ')'));
  } catch (e) {
    out = 'threw ' + e.name;
  }
  console.log(c + ' => ' + out);
}
