// Array and String iterators (values, keys, entries) as node gives them: "next" lives on
// %ArrayIteratorPrototype% (none is the iterator's own), so a script that
// replaces it there is heard by for-of, spread and destructuring alike;
// js_array_iterators.sh runs this file through both. One line per case.
const cases = [
  "[][Symbol.iterator]().hasOwnProperty('next') + ',' + [][Symbol.iterator]().hasOwnProperty(Symbol.iterator)",
  "''[Symbol.iterator]().hasOwnProperty('next') + ',' + [].values().hasOwnProperty('next')",
  "Object.getPrototypeOf([][Symbol.iterator]()).hasOwnProperty('next')",
  "Object.getPrototypeOf([][Symbol.iterator]()) === Object.getPrototypeOf([1].values())",
  "(() => { const it = [1, 2][Symbol.iterator](); return it[Symbol.iterator]() === it; })()",
  "(() => { const it = [1, 2][Symbol.iterator](); return JSON.stringify([it.next(), it.next(), it.next()]); })()",
  "Object.prototype.toString.call([][Symbol.iterator]()) + ' ' + Object.prototype.toString.call(''[Symbol.iterator]())",
  "(() => { try { Object.getPrototypeOf([][Symbol.iterator]()).next.call({}); return 'ran'; } catch (e) { return e.name; } })()",
  "(() => { const proto = Object.getPrototypeOf([][Symbol.iterator]()); const orig = proto.next; let n = 0; proto.next = function () { n++; return orig.call(this); }; const out = []; for (const x of [1, 2]) out.push(x); proto.next = orig; return n + ':' + out.join(); })()",
  "(() => { const proto = Object.getPrototypeOf([][Symbol.iterator]()); const orig = proto.next; let n = 0; proto.next = function () { n++; return orig.call(this); }; const s = [...[1, 2, 3]]; const [a, b] = [4, 5, 6]; proto.next = orig; return n + ':' + s.join() + ':' + a + b; })()",
  "(() => { const proto = Object.getPrototypeOf([][Symbol.iterator]()); const orig = proto.next; proto.next = function () { return { done: true }; }; const out = []; for (const x of [1, 2]) out.push(x); proto.next = orig; for (const x of [3]) out.push(x); return out.join(); })()",
  "(() => { const it = [1, 2, 3][Symbol.iterator](); it.next = () => ({ done: true }); let n = 0; for (const x of it) n++; return n; })()",
  "(() => { const a = [1]; const out = []; for (const x of a) { out.push(x); if (a.length < 4) a.push(x + 1); } return out.join(); })()",
  "[[].keys(), [].entries(), [].values()].map(it => it.hasOwnProperty('next') || it.hasOwnProperty(Symbol.iterator)).join()",
  "[...[5, 6].keys()].join() + ' ' + JSON.stringify([...['a', 'b'].entries()])",
  "(() => { const it = [1].entries(); return JSON.stringify([it.next(), it.next(), it.next()]); })()",
  "(() => { const it = [1, 2].keys(); return it[Symbol.iterator]() === it && Object.getPrototypeOf(it) === Object.getPrototypeOf([].values()); })()",
  "(() => { const out = []; for (const [i, v] of ['x', 'y'].entries()) out.push(i + v); return out.join(); })()",
  "(() => { const a = [1]; const it = a.keys(); a.push(2); return [...it].join(); })()",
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
