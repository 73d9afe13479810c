// 100,000 classList toggles across 100 elements that keep two other classes.
const els = [];
for (let i = 0; i < 100; i++) {
  const d = document.createElement('div');
  d.className = 'item box';
  document.body.appendChild(d);
  els.push(d);
}
let on = 0;
for (let i = 0; i < 100000; i++) if (els[i % 100].classList.toggle('active')) on++;
if (on !== 50000 || !els[0].classList.contains('box')) throw new Error('wrong class list');
