// Tagged templates, raw strings and a small html escaper.
const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
function html(strings, ...values) { return strings.reduce((out, s, i) => out + s + (i < values.length ? esc(values[i]) : ""), ""); }
const user = { name: "<Bob & 'Co'>", n: 3 };
console.log(html`<p title="${user.name}">Hello ${user.name}, you have ${user.n} items</p>`);
function tag(strings, ...keys) { return { strings: [...strings], raw: strings.raw, keys, frozen: Object.isFrozen(strings) }; }
console.log(tag`a${1}b${2}c\n`);
console.log(String.raw`C:\new\table ${1 + 1}`, `line1
line2`.split("\n").length, `${"nested " + `${"deep"}`}`);
const cache = new Set();
const same = (s) => { cache.add(s); return cache.size; };
for (let i = 0; i < 3; i++) same`x`;
console.log(cache.size);
console.log(`${[1, 2, 3]}|${{}}|${null}|${undefined}|${() => 1}`);
const currency = (s, ...v) => s.raw.map((str, i) => str + (i < v.length ? `$${v[i].toFixed(2)}` : "")).join("");
console.log(currency`Total: ${12.5} + tax ${1.25}`);
