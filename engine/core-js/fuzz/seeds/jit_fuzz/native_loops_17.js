var s = 0, t = 0, a = [3.5, 3.5, 2, 0, 3.5], ta = new Float64Array(200), str = 'h\u00e9llo', o = {p: 1, q: 2};
for (let i = 0; i < 40; i += 1) { o.q = ta[i % ta.length]; o.p = t; t = o.p | o.p; }
for (var i = 0; i < a.length; i++) { if (str.charCodeAt(i - 1) == a[i % a.length]) { t += 1; } else { s = s + 0.5; } }
var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];
console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());
