var a = [], o = {x: 1}, str = "h\u00e9llo";
for (var i = 0; i < 30; i++) { a[i] = i; a.push(-i); o.x += a[i]; o["y"] = str.charCodeAt(i % 7); }
var f = Object.freeze({v: 1}); for (var k = 0; k < 5; k++) { f.v = k; f.w = k; }
for (var q = 0; q < 5; q++) { let z = q; o[q] = {z, n: -z}; }
console.log(a.length, a[3], o.x, o.y, f.v, f.w, JSON.stringify(o[2]));
