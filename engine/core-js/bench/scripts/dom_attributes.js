// 100,000 attribute assignments across 1,000 elements: id, className, title
// and a data attribute through setAttribute, 25 rounds over every element.
const host = document.createElement('div');
document.body.appendChild(host);
const els = [];
for (let i = 0; i < 1000; i++) els.push(host.appendChild(document.createElement('span')));
for (let round = 0; round < 25; round++) {
  for (let i = 0; i < 1000; i++) {
    const el = els[i];
    el.id = 'e' + i + '_' + round;
    el.className = round & 1 ? 'odd' : 'even';
    el.title = 't' + round;
    el.setAttribute('data-n', String(round));
  }
}
if (els[999].id !== 'e999_24' || els[0].getAttribute('data-n') !== '24') throw new Error('wrong attributes');
