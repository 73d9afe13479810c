// Statistics over a data set: mean, median, deviation, percentiles and histogram.
const data = [12, 15, 11, 19, 24, 13, 15, 18, 21, 15, 9, 30, 14, 16, 17];
const sum = data.reduce((a, b) => a + b, 0), mean = sum / data.length;
const sorted = data.toSorted((a, b) => a - b);
const median = (xs) => (xs.length % 2 ? xs[(xs.length - 1) / 2] : (xs[xs.length / 2 - 1] + xs[xs.length / 2]) / 2);
const variance = data.reduce((a, x) => a + (x - mean) ** 2, 0) / (data.length - 1);
const pct = (p) => { const i = (sorted.length - 1) * p, lo = Math.floor(i), hi = Math.ceil(i); return sorted[lo] + (sorted[hi] - sorted[lo]) * (i - lo); };
const mode = [...data.reduce((m, x) => m.set(x, (m.get(x) || 0) + 1), new Map())].sort((a, b) => b[1] - a[1])[0][0];
console.log({ sum, mean, median: median(sorted), sd: Math.sqrt(variance), p90: pct(0.9), p25: pct(0.25), mode, min: Math.min(...data), max: Math.max(...data) });
console.log(mean.toFixed(3), Math.sqrt(variance).toPrecision(5), (variance / mean).toExponential(2));
const bins = {}; for (const x of data) { const b = Math.floor(x / 5) * 5; bins[`${b}-${b + 4}`] = (bins[`${b}-${b + 4}`] || 0) + 1; }
for (const [range, n] of Object.entries(bins).sort((a, b) => parseInt(a[0]) - parseInt(b[0]))) console.log(range.padStart(5), "#".repeat(n));
const corr = (xs, ys) => { const mx = xs.reduce((a, b) => a + b) / xs.length, my = ys.reduce((a, b) => a + b) / ys.length; let n = 0, dx = 0, dy = 0; xs.forEach((x, i) => { n += (x - mx) * (ys[i] - my); dx += (x - mx) ** 2; dy += (ys[i] - my) ** 2; }); return n / Math.sqrt(dx * dy); };
console.log(corr([1, 2, 3, 4, 5], [2, 4, 5, 4, 5]).toFixed(6), corr([1, 2, 3], [3, 2, 1]));
let seed = 42; const rand = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
console.log(Array.from({ length: 5 }, () => rand().toFixed(4)), Math.floor(rand() * 100));
console.log(Math.log2(1024), Math.log10(0.001), Math.expm1(1e-10), Math.fround(5.5), Math.fround(5.05), Math.clz32(1), Math.imul(3, 4), Math.atan2(1, 1) * 4);
