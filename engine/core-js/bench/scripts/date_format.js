// 100,000 dates formatted as ISO texts, their fields read and read back.
if (typeof console === "undefined") console = {log: print};
var n = 0;
for (var i = 0; i < 100000; i++) {
  var d = new Date(1700000000000 + i * 86399999);
  n += d.toISOString().length + d.getUTCDate() + d.getUTCHours();
}
console.log(n, Date.parse(new Date(0).toISOString()));
