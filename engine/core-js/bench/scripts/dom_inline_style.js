// 100,000 inline-style writes and reads on one element, through the camel-case
// property names, keeping another declaration in place.
const el = document.createElement('div');
document.body.appendChild(el);
el.setAttribute('style', 'color: red');
let total = 0;
for (let i = 0; i < 100000; i++) {
  el.style.width = (i % 500) + 'px';
  total += el.style.width.length;
}
if (el.style.color !== 'red' || total === 0) throw new Error('wrong style');
