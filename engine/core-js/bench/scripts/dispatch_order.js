// 300 generated listener trees: 13 nodes each, 0-3 listeners per node
// (capture or bubble, some once, some stopping propagation, stopping
// immediately or cancelling), one event dispatched twice at a random node,
// bubbling or not. One line per tree: the calls in order (node, phase kind,
// listener, eventPhase) and each dispatch's result.
var seed = 20261219;
function rnd(n) { seed = (seed * 48271) % 2147483647; return Math.floor(seed / 1024) % n; }
var lines = [];
for (var t = 0; t < 300; t++) {
  var root = document.createElement('div');
  document.body.appendChild(root);
  var nodes = [root];
  for (var i = 0; i < 12; i++) {
    var n = document.createElement('span');
    nodes[rnd(nodes.length)].appendChild(n);
    nodes.push(n);
  }
  var log = [];
  nodes.forEach(function (node, idx) {
    var count = rnd(4);
    for (var j = 0; j < count; j++) (function (j) {
      var capture = rnd(2) === 1, action = rnd(10), once = rnd(5) === 0;
      node.addEventListener('e', function (ev) {
        log.push(idx + (capture ? 'c' : 'b') + j + ':' + ev.eventPhase);
        if (action === 0) ev.stopPropagation();
        if (action === 1) ev.stopImmediatePropagation();
        if (action === 2) ev.preventDefault();
      }, { capture: capture, once: once });
    })(j);
  });
  var target = nodes[rnd(nodes.length)];
  var bubbles = rnd(3) > 0;
  for (var d = 0; d < 2; d++) log.push('=' + target.dispatchEvent(new Event('e', { bubbles: bubbles, cancelable: true })));
  lines.push(t + ' ' + log.join(' '));
  root.remove();
}
console.log(lines.join('\n'));
