// Records node's text of doubles in every Number form into
// number_forms_node.txt: `node number_forms_node.js > number_forms_node.txt`.
// Each line: the double's bits in hex, the form (s String, r toString(radix),
// f toFixed, p toPrecision, e toExponential), its argument ('-' for none),
// and node's text.
'use strict';
let seed = 0x2545f491;
function next32() {  // xorshift32: the same table on every run
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed;
}
const buf = new DataView(new ArrayBuffer(8));
function bitsOf(x) { buf.setFloat64(0, x); return buf.getBigUint64(0).toString(16).padStart(16, '0'); }
function fromBits(hi, lo) { buf.setUint32(0, hi); buf.setUint32(4, lo); return buf.getFloat64(0); }
const values = [];
const edge = [0, -0, 1, -1, 0.5, 1.5, 2.5, -2.5, 0.125, 1.005, 10.235, 1.45, 8.345, 0.000001, 1e-7, 1.5e-7, 1e21, 1e20,
  999999999999999900000, 123e-20, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 2 ** 53, 2 ** 53 + 2,
  2 ** 64, 2 ** 70, 2 ** 100, 1e100, 0.1, 0.2, 0.3, 1 / 3, 2 / 3, 123.456, -0.91195, 0.91195, 9.995, 99.95, 0.05,
  0.000001234, 25, 125, 1250, 4.35, 0.615, 1.0049999999999999, Math.PI, Math.E, 1e-6, 9.999999999999999e-7,
  9.999999999999999e20, 4294967295, 4294967296, -1e-7, 1e308, 255, 0.0001, 12345.6789];
for (const x of edge) values.push(x);
for (let i = 0; i < 1200; i++) {  // any bit pattern, NaN and the infinities included
  values.push(fromBits(next32(), next32()));
}
for (let i = 0; i < 1200; i++) {  // short decimals, half-way cases among them, at every scale
  const digits = next32() % 100000;
  const scale = (next32() % 40) - 25;
  const sign = next32() & 1 ? -1 : 1;
  values.push(sign * digits * 10 ** scale);
  values.push(sign * (digits * 10 + 5) / 10 ** (next32() % 8));
}
for (let i = 0; i < 300; i++) values.push((next32() - 2 ** 31) * 2 ** (next32() % 80));  // big integers
const radixes = [2, 3, 5, 7, 8, 16, 32, 36];
console.log('# bits form argument text: node ' + process.version);
for (const x of values) {
  const b = bitsOf(x);
  console.log(`${b} s - ${String(x)}`);
  const r = radixes[next32() % radixes.length];
  console.log(`${b} r ${r} ${x.toString(r)}`);
  const f = next32() % 21;
  console.log(`${b} f ${f} ${x.toFixed(f)}`);
  const p = 1 + next32() % 21;
  console.log(`${b} p ${p} ${x.toPrecision(p)}`);
  const e = next32() % 21;
  console.log(`${b} e ${e} ${x.toExponential(e)}`);
  console.log(`${b} e - ${x.toExponential()}`);
}
