if (typeof console === "undefined") console = {log: print};
function run(a) {
  var n = a.length;
  for (var i = 0; i < n; i++) a[i] = i;
  var s = 0;
  for (var i = 0; i < n; i++) s += a[i];
  return s;
}
console.log(run(new Float64Array(1e7)), run(new Uint8Array(1e7)));
