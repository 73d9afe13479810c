// Math.sqrt, Math.floor and Math.sin in a loop of 10^7 steps.
if (typeof console === "undefined") console = {log: print};
var acc = 0;
for (var i = 0; i < 10000000; i++) acc += Math.floor(Math.sqrt(i)) + Math.sin(i);
console.log(Math.floor(acc));
