var s = 0, t = 0, a = [-4, -4], ta = new Uint16Array(64), str = 'h\u00e9llo', o = {p: 1, q: 2};
for (var i = 0; i < a.length; i++) { ta[i] = o.q % s; ta[i] = 1e3 / i; ta[ta.length - 1 - i] = Math.max((Math.atan2(o.p, t)), str.charCodeAt(i % 5)); }
var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];
console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());
