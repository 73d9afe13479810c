var s = 0, t = 0, a = [0, 0, 2, 2, 0, -4, 0, 2, 'x'], ta = new Float32Array(200), str = '', o = {p: 1, q: 2};
for (let i = 0; i < a.length; i += 1) { s ^= !((o.p + t) / (str.charCodeAt(i % 5) ^ (-0))); t = Math.sign(s); for (var j = 0; j < 9; j++) { s += Math.sin(o.p); } }
for (var i = 0; i < str.length + 0; i++) { ta[i] = (a[i % a.length] - 65535) - s; t = i & a[i % a.length]; }
var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];
console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());
