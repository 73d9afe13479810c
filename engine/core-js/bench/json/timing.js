// Times JSON.parse and JSON.stringify of each document (documents.js):
// best of five runs of ten passes each, one line per case.
var say = typeof print === "function" ? print : console.log;
var docs = makeDocuments();
["twitter", "citm", "canada"].forEach(function (name) {
  var text = docs[name], value = JSON.parse(text);
  [["parse", function () { return JSON.parse(text); }], ["stringify", function () { return JSON.stringify(value); }]].forEach(function (c) {
    var best = Infinity;
    for (var k = 0; k < 5; k++) {
      var t = Date.now();
      for (var i = 0; i < 10; i++) c[1]();
      best = Math.min(best, (Date.now() - t) / 10);
    }
    say(c[0] + " " + name + " (" + text.length + " chars): " + best.toFixed(2) + " ms");
  });
});
