// 1,000 getComputedStyle reads on a page of 5,000 elements styled by one
// style element: each read takes an element's colour and margin.
const style = document.createElement('style');
style.textContent = '.a { color: #0f8; margin-top: 2em } .b { color: red; padding-left: 1.5rem } div > span { font-size: 20px }';
document.head.appendChild(style);
const made = [];
for (let i = 0; i < 2500; i++) {
  const d = document.createElement('div');
  d.className = i % 2 ? 'a' : 'b';
  const s = document.createElement('span');
  d.appendChild(s);
  document.body.appendChild(d);
  made.push(d, s);
}
let total = 0;
for (let i = 0; i < 1000; i++) {
  const cs = window.getComputedStyle(made[(i * 7) % made.length]);
  total += cs.color.length + cs.marginTop.length;
}
if (total === 0) throw new Error('no style');
