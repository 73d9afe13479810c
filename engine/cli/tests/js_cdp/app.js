// app.js: a counter the page runs once it has loaded.
var total = 0;
function add(a, b) {
  return a + b;
}

function tick() {
  var step = 2;
  var label = "count";
  total = add(total, step);
  total = add(total, 1);
  console.log(label, total);
}
