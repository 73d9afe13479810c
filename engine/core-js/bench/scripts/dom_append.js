// 10,000 elements made with createElement and appended with appendChild.
const host = document.createElement('div');
document.body.appendChild(host);
for (let i = 0; i < 10000; i++) host.appendChild(document.createElement('span'));
if (host.childNodes.length !== 10000) throw new Error('wrong count');
