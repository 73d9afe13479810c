// Arrays turned to text as node gives them: String(array), array + "",
// templates and join convert each element as script does (its own toString
// or valueOf run, a Symbol refused), an array inside itself joins as "", and
// what a script put on the array or Array.prototype runs, and an array used
// as a property key names the property of its text; js_array_text.sh
// runs this file through both. One line per case.
const cases = [
  "String([{toString() { return 'x' }}])",
  "[{valueOf() { return 1 }, toString() { return 'y' }}] + ''",
  "[{toString() { return 'a' }}, 2, null, undefined, [3, {toString() { return 'b' }}]].join()",
  "`${[{toString() { return 't' }}, 1]}`",
  "[{valueOf() { return 2 }}] * 3",
  "+[{toString() { return '7' }}]",
  "[1, 2] + [3]",
  "String([[1, [2, [3]]], []])",
  "(() => { const a = [1]; a.push(a, 2); return String(a) + '|' + a.join('-'); })()",
  "(() => { const a = [1, 2]; a.toString = () => 'own'; return a + ''; })()",
  "(() => { const a = [1, 2]; a.valueOf = () => 5; return a + 1; })()",
  "(() => { const a = [1, 2]; a.join = () => 'joined'; return String(a); })()",
  "(() => { const t = Array.prototype.toString; Array.prototype.toString = function () { return 'P' + this.length }; const r = String([1, 2, 3]) + [4]; Array.prototype.toString = t; return r; })()",
  "(() => { try { return String([Object.create(null)]); } catch (e) { return e.name; } })()",
  "(() => { try { return String([{toString() { throw new RangeError('x') }}]); } catch (e) { return e.name; } })()",
  "[Symbol.iterator].length + typeof String([1n, 2n])",
  "(() => { try { return String([Symbol('s')]); } catch (e) { return e.name; } })()",
  "[new Date(0).getTime(), [1.5, -0, NaN]].toString()",
  "[{toString() { return 'k' }}] == 'k'",
  "(() => { let deep = []; for (let i = 0; i < 5000; i++) deep = [deep]; try { return String(deep).length; } catch (e) { return e.name; } })()",
  "(() => { const k = ['a', {toString() { return 'b' }}]; const o = {[k]: 1}; const p = {}; p[k] = 2; return [Object.keys(o), Object.keys(p), k in p, p[[['a'], 'b']]].join(' '); })()",
  "(() => { const k = [{toString() { return 'x' }}]; const p = {x: 1, y: 2}; const r = delete p[k]; return r + ' ' + Object.keys(p) + ' ' + ({toString() { return 'y' }} in p); })()",
  "(() => { const arr = [10, 20]; arr[[1]] = 21; return [[0]] in arr && arr[[1]] + ',' + arr.length; })()",
  "(() => { let n = 0; const k = [{toString() { n++; return 'c' }}]; const o = {[k]: 1}; o[k]; k in o; delete o[k]; return n + ' ' + JSON.stringify(o); })()",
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
