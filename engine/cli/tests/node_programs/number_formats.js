// Numbers to text: fixed, precision, exponent, radix, locale and Intl.
const values = [0, -0, 1, -1.5, 0.1 + 0.2, 123.456, 1e21, 1e-7, 123456789.123, 2 ** 53, -(2 ** 31), 5e-324, 1.7976931348623157e308, NaN, Infinity];
for (const v of values) {
  console.log(String(v), v.toFixed(2), v.toPrecision(4), v.toExponential(3));
}
console.log((255).toString(16), (255).toString(2), (-255).toString(36), (0.5).toString(2), (3.75).toString(8));
console.log(parseInt("0x1f"), parseInt("08"), parseInt("  42px"), parseFloat("3.14abc"), Number(""), Number(" 12 "), Number("1e3"), +"0b101", +"0o17");
console.log(Number.isInteger(5.0), Number.isSafeInteger(2 ** 53), Number.EPSILON > 0, Number.MAX_SAFE_INTEGER, Number.MIN_VALUE);
console.log((1234567.891).toLocaleString("en-US"), (0.256).toLocaleString("en-US", { style: "percent" }));
const fmt = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD" });
console.log(fmt.format(1234.5), fmt.format(-0.005), new Intl.NumberFormat("en-US", { maximumFractionDigits: 1 }).format(2.25));
console.log(new Intl.NumberFormat("en-US", { minimumIntegerDigits: 3 }).format(7), new Intl.NumberFormat("de-DE").format(1234567.89));
console.log(Math.round(2.5), Math.round(-2.5), Math.round(0.49999999999999994), Math.trunc(-4.7), Math.sign(-3), Math.cbrt(27), Math.hypot(3, 4));
console.log(0.1 * 3, 1 / 3, 2 / 3, 100 / 3, 1e21 + 1, 123e-20, 0.000001, 0.0000001, 1.5e300 * 1.5e10);
console.log((25).toString(36), Number("Infinity"), Number("-0"), Object.is(-0, 0), 1 / -0);
console.log([1, 10, 2, 21].sort(), [1, 10, 2, 21].sort((a, b) => a - b), [0.1, 0.01, 1e-7].map(String));
