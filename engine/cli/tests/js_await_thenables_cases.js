// await of thenables that are no plain objects, as node gives it: a proxy's
// get trap or a getter answers "then" once, a callable one is called, and a
// throwing read rejects; js_await_thenables.sh runs this file through both.
(async () => {
  const log = [];
  const p = new Proxy({}, { get(t, k) { log.push(String(k)); return k === 'then' ? (res) => res(42) : undefined; } });
  console.log('await proxy => ' + await p + ' ' + log.join());
  const q = new Proxy({ then(res) { res(7); } }, {});
  console.log('await proxy over thenable => ' + await q);
  const plain = new Proxy({ x: 1 }, {});
  console.log('await plain proxy => ' + (await plain).x);
  let reads = 0;
  const g = { get then() { reads++; return (res) => res('got'); } };
  console.log('await getter then => ' + await g + ' reads ' + reads);
  const bad = new Proxy({}, { get(t, k) { if (k === 'then') throw new TypeError('no then'); } });
  try { await bad; console.log('await throwing trap => resolved'); } catch (e) { console.log('await throwing trap => ' + e.name); }
  const fnProxy = new Proxy(function () {}, { get(t, k) { return k === 'then' ? (res) => res('fn') : undefined; } });
  console.log('await function proxy => ' + await fnProxy);
  console.log('Promise.resolve(proxy) => ' + await Promise.resolve(p));
})();
let order = [];
(async () => {
  order.push('start');
  await new Proxy({}, {});
  order.push('after plain proxy');
  await { then(res) { order.push('then called'); res(); } };
  order.push('after thenable');
})();
order.push('sync end');
setTimeout(() => console.log('order => ' + order.join(' | ')), 0);
