// 100,000 attribute changes across 100 observed elements in one turn,
// delivered as MutationObserver records to one callback; the body's
// data-records attribute tells the count delivered.
const els = [];
for (let i = 0; i < 100; i++) {
  const d = document.createElement('div');
  document.body.appendChild(d);
  els.push(d);
}
let delivered = 0;
// window's constructor: node's reference passes only document, window and Event.
const observer = new window.MutationObserver(records => {
  for (const r of records) if (r.type === 'attributes') delivered++;
  document.body.setAttribute('data-records', String(delivered));
});
for (const d of els) observer.observe(d, { attributes: true, attributeOldValue: true });
for (let i = 0; i < 100000; i++) els[i % 100].setAttribute('data-n', String(i));
// Delivery is a microtask queued by the first change; a timer that awaits
// this promise sees the callback done.
window.__kernel_done = Promise.resolve();
