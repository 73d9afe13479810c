var s = 0, t = 0, a = [2], ta = new Uint8Array(64), str = '\u{1F600}x', o = {p: 1, q: 2};
for (let i = 0; i < ta.length; i += 1) { o.p = o.q & a[i % a.length]; s ^= 7; s -= (o.p == a[i % a.length] ? o.p : ((ta[i % ta.length] == o.p ? 1e3 : a[i % a.length]))); }
for (let i = 0; i < 40; i += 1) { for (var j = 0; j < 5; j++) { s += a[j % a.length] + (Math.atan2(o.p, str.charCodeAt(j))); } }
var i = 0; while (i < ta.length) { a[i] = Math.floor(str.charCodeAt(i - 1)); s += (-1 < 2147483647 ? 7 : (s % ta[i % ta.length])); i++; }
var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];
console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());
