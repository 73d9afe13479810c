// Range kernel: a document of 10,000 nodes (2,500 paragraphs, each an
// element, a text, a bold element and its text), then 10,000 ranges set
// across a few paragraphs at a time and read back with toString.
const body = document.body;
const paras = [];
for (let i = 0; i < 2500; i++) {
  const p = document.createElement('p');
  p.appendChild(document.createTextNode('paragraph ' + i + ' '));
  const b = document.createElement('b');
  b.appendChild(document.createTextNode('bold'));
  p.appendChild(b);
  body.appendChild(p);
  paras.push(p);
}
const range = document.createRange();
let total = 0;
for (let i = 0; i < 10000; i++) {
  const at = (i * 7) % 2496;
  range.setStart(paras[at].firstChild, 2);
  range.setEnd(paras[at + 3].lastChild.firstChild, 2);
  total += range.toString().length;
}
if (total !== 702183) throw new Error('range text of the wrong length: ' + total);
