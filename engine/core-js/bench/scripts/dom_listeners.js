// 10,000 listeners on one node, then 1,000 dispatches of an event they all hear.
const target = document.createElement('div');
document.body.appendChild(target);
let calls = 0;
for (let i = 0; i < 10000; i++) target.addEventListener('ping', function () { calls++; });
for (let i = 0; i < 1000; i++) target.dispatchEvent(new Event('ping'));
if (calls !== 10000000) throw new Error('wrong count ' + calls);
