var s = 0, t = 0, a = [0], ta = new Int16Array(1), str = '\u{1F600}x', o = {p: 1, q: 2};
var i = 0; while (i < a.length) { t = Math.sign(t); for (var j = 0; j < 2; j++) { s += j & j; } a[i % a.length] = i >>> t; i++; }
var i = 0; while (i < a.length) { ta[ta.length - 1 - i] = Math.imul(i, i); for (var j = 0; j < 9; j++) { s += t << ta[j % ta.length]; } if (3 < i) { t += 1; } else { s = s + 0.5; } i++; }
for (var i = 0; i < 7; i++) { a[i % a.length] = Math.pow(o.q, str.charCodeAt(i - 1)); ta[i] = (str.charCodeAt(i - 1) | o.p) >> i; s ^= i & t; }
var sum = 0; for (var k = 0; k < ta.length; k++) sum += ta[k];
console.log(s, t, a.join(), sum, ta[0], ta[ta.length - 1], o.p, o.q, o.r, Object.keys(o).join());
