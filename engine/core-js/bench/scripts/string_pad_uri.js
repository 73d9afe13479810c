// 10^6 padStart calls and 10^6 encodeURIComponent calls (a polyfilled
// padStart where the shell has none).
if (typeof console === "undefined") console = {log: print};
if (!String.prototype.padStart) {
  String.prototype.padStart = function (n, fill) {
    var s = String(this);
    if (s.length >= n) return s;
    var pad = "";
    while (pad.length < n - s.length) pad += fill;
    return pad.slice(0, n - s.length) + s;
  };
}
var sum = 0;
for (var i = 0; i < 1000000; i++) sum += String(i % 1000).padStart(6, "0").length;
var texts = ["a b&c/d", "café au lait", "x=1;y=2", "plain"];
for (var j = 0; j < 1000000; j++) sum += encodeURIComponent(texts[j & 3]).length;
console.log(sum);
