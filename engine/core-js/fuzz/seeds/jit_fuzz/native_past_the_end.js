var kinds = [Uint8Array, Int8Array, Uint8ClampedArray, Uint16Array, Int16Array, Uint32Array, Int32Array, Float32Array, Float64Array];
var out = [];
for (var k = 0; k < kinds.length; k++) {
  var t = new kinds[k](17), s = 0, n = 17 + k * 3;
  for (var i = 0; i < 17; i++) t[i] = i * 31 - 200;
  for (var j = 0; j < n; j++) s += t[j];
  var a = [1, 2, 3], u = 0;
  for (var q = -2; q < 6; q++) u += a[q];
  out.push(s, u);
}
console.log(out.join());
