// Optional chains as node gives them, the delete of one above all: a nullish
// link ends the chain and the delete answers true, deleting nothing;
// js_optional_chains.sh runs this file through both. One line per case.
const cases = [
  "(() => { const o = {a: {b: 1}}; const r = delete o?.a?.b; return r + ',' + ('b' in o.a); })()",
  "(() => { const o = {a: {b: 1}}; const r = delete o?.a.b; return r + ',' + JSON.stringify(o); })()",
  "(() => { const o = {a: 1}; return [delete o?.a, 'a' in o].join(); })()",
  "[null, undefined].map(o => [delete o?.a, delete o?.a.b, delete o?.a?.b.c, delete o?.[0], delete o?.a[1]].join()).join(' ')",
  "(() => { const o = {a: null}; return [delete o.a?.b, delete o.a?.b.c, delete o?.a?.[2]].join(); })()",
  "(() => { const o = {a: [1, 2]}; const r = delete o?.a[0]; return r + ',' + (0 in o.a) + ',' + o.a.length; })()",
  "(() => { const o = {a: {k: 1}}; const r = delete o?.['a']?.['k']; return r + ',' + JSON.stringify(o); })()",
  "(() => { let n = 0; const o = null; delete o?.a[n++]; return n; })()",
  "(() => { let n = 0; const o = {a: {}}; delete o?.a[n++]; return n; })()",
  "(() => { 'use strict'; const o = Object.freeze({a: 1}); try { delete o?.a; return 'deleted'; } catch (e) { return e.name; } })()",
  "(() => { const o = Object.freeze({a: 1}); return delete o?.a; })()",
  "(() => { const o = {f() { return {x: 1}; }}; return delete o?.f().x; })()",
  "(() => { const o = null; return [o?.a.b.c, o?.[1].x, o?.f()].join('|'); })()",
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
