// Error objects as node gives them: Error.prototype.toString, the cause
// option, Error.captureStackTrace's header line, the first line of a thrown
// error's stack, and JSON.stringify refusing BigInts; js_error_objects.sh runs
// this file through both. One line per case.
const cases = [
  "Error.prototype.toString.call({name: 'N', message: 'M'})",
  "Error.prototype.toString.call({message: 'M'})",
  "Error.prototype.toString.call({name: 'N'})",
  "Error.prototype.toString.call({name: '', message: 'M'})",
  "Error.prototype.toString.call({name: {toString() { return 'T'; }}, message: 5})",
  "Error.prototype.toString.call(1)",
  "Error.prototype.toString.call(null)",
  "Object.keys(Error.prototype).length",
  "TypeError.prototype.toString === Error.prototype.toString",
  "Object.prototype.hasOwnProperty.call(TypeError.prototype, 'toString')",
  "String(new TypeError('x')) + '|' + new RangeError().toString()",
  "(() => { class Boom extends Error { constructor(m) { super(m); this.name = 'Boom'; } } return String(new Boom('b')); })()",
  "Error.prototype.toString.call({message: Symbol('s')})",
  "new Error({toString() { return 'from toString'; }}).message",
  "new Error({toString() { throw new RangeError('no'); }})",
  "new TypeError(Symbol('s'))",
  "new AggregateError([], {toString() { return 'agg'; }}).message",
  "new Error('m', {cause: 0}).cause",
  "'cause' in new Error('m')",
  "'cause' in new Error('m', {})",
  "new AggregateError([1], 'm', {cause: 2}).cause",
  "new Error('m', {get cause() { return 'got'; }}).cause",
  "new Error('m', Object.create({cause: 'inherited'})).cause",
  "'cause' in new Error('m', {cause: undefined})",
  "new Error('m', new Proxy({}, {has(t, k) { throw new RangeError('has ' + String(k)); }}))",
  "(() => { const log = []; new Error({toString() { log.push('toString'); return 'x'; }}, new Proxy({cause: 1}, {" +
      "has(t, k) { log.push('has ' + String(k)); return k in t; }, get(t, k) { log.push('get ' + String(k)); return t[k]; }}));" +
      " return log.join(); })()",
  "new AggregateError([], 'm', {get cause() { return 'agg'; }}).cause",
  "typeof Error.captureStackTrace + Error.captureStackTrace.length",
  "(() => { const o = {name: 'X', message: 'hi'}; Error.captureStackTrace(o); return o.stack.split('\\n')[0]; })()",
  "(() => { const o = {}; Error.captureStackTrace(o); return o.stack.split('\\n')[0]; })()",
  "Error.captureStackTrace(1)",
  "(() => { try { null.x; } catch (e) { return e.stack.split('\\n')[0]; } })()",
  "(() => { try { throw new RangeError('far'); } catch (e) { return e.stack.split('\\n')[0]; } })()",
  "JSON.stringify(1n)",
  "JSON.stringify({a: [2n]})",
  "JSON.stringify(Object(3n))",
  "(() => { BigInt.prototype.toJSON = function () { return this.toString() + 'n'; }; try { return JSON.stringify([5n, {a: -2n}]); } finally { delete BigInt.prototype.toJSON; } })()",
  "JSON.stringify({k: 1n}, (key, v) => typeof v === 'bigint' ? String(v) : v)",
];
for (const c of cases) {
  let out;
  try {
    out = String(eval(c));
  } catch (e) {
    out = 'threw ' + e.name + (e instanceof TypeError && /BigInt/.test(e.message) ? ' (BigInt)' : '');
  }
  console.log(c + ' => ' + out);
}
