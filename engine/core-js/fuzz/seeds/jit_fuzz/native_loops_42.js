var s = 0, t = 0, a = [2, 2, 2, 1, 0, 'x'], ta = new Int8Array(1), str = '\u{1F600}x', o = {p: 1, q: 2};
for (let i = 0; i < ta.length; i += 1) { t = o.p << (0/0); }
var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];
console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());
