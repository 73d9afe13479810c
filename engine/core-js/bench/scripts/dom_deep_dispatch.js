// 100,000 dispatches of one bubbling event at the leaf of a 20-deep tree,
// each level with a capture and a bubble listener (40 calls a dispatch).
let node = document.body;
let calls = 0;
const capture = function () { calls++; };
const bubble = function () { calls++; };
for (let i = 0; i < 20; i++) {
  const child = document.createElement('div');
  node.appendChild(child);
  node = child;
  node.addEventListener('ping', capture, true);
  node.addEventListener('ping', bubble);
}
const event = new Event('ping', { bubbles: true });
for (let i = 0; i < 100000; i++) node.dispatchEvent(event);
if (calls !== 4000000) throw new Error('wrong count ' + calls);
