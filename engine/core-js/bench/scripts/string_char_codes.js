// charCodeAt over a 1 MB string, then split and replace of the same text.
if (typeof console === "undefined") console = {log: print};
var chunk = "lorem ipsum dolor sit amet, consectetur adipiscing elit; ";
var chunks = [];
for (var c = 0; c * chunk.length < 1000000; c++) chunks.push(chunk);
var text = chunks.join("");
var sum = 0;
for (var i = 0; i < text.length; i++) sum += text.charCodeAt(i);
var pieces = text.split(" ");
var swapped = text.replace(/o/g, "0").split(",").length;
console.log(sum, pieces.length, swapped);
