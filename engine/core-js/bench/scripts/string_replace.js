// Ten regular expressions replaced, each globally, over a 1 MiB text.
if (typeof console === "undefined") console = {log: print};
var words = ["the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "café", "rains", "price 42", "mail a@b.org"];
var parts = [], size = 0, seed = 7;
while (size < 1048576) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  var w = words[seed % words.length];
  parts.push(w);
  size += w.length + 1;
}
var text = parts.join(" ");
var patterns = [/fox/g, /\d+/g, /[aeiou]{2}/g, /\bl\w+/g, /é/g, /(\w+)@(\w+)\.org/g, /\s+/g, /o(?=v)/g, /^t/gm, /[A-Z]/g];
var total = 0;
for (var i = 0; i < patterns.length; i++) total += text.replace(patterns[i], "<$&>").length;
console.log(total);
