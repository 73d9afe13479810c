if (typeof console === "undefined") console = {log: print};
var s = "";
for (var i = 0; i < 2e4; i++) s += "abcde" + i;
var parts = [];
for (var j = 0; j < 1e5; j++) parts.push(s[j]);
console.log(s.length, parts.join("").length);
