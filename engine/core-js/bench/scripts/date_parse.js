// 10^6 Date.parse of ISO texts: dates alone, date-times with a fraction and
// "Z", and date-times with an offset, built once and parsed in turn.
if (typeof console === "undefined") console = {log: print};
var texts = [];
for (var k = 0; k < 1000; k++) {
  var day = 1 + (k % 28), month = 1 + (k % 12), year = 1970 + (k % 80);
  var dd = (day < 10 ? "0" : "") + day, mm = (month < 10 ? "0" : "") + month;
  var hh = k % 24, mi = k % 60;
  var clock = (hh < 10 ? "0" : "") + hh + ":" + (mi < 10 ? "0" : "") + mi;
  if (k % 3 === 0) texts.push(year + "-" + mm + "-" + dd);
  else if (k % 3 === 1) texts.push(year + "-" + mm + "-" + dd + "T" + clock + ":07.125Z");
  else texts.push(year + "-" + mm + "-" + dd + "T" + clock + ":00+02:00");
}
var sum = 0;
for (var i = 0; i < 1000000; i++) sum += Date.parse(texts[i % 1000]) % 1000003;
console.log(sum);
