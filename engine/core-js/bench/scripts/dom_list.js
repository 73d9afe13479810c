// 10,000 list items with text, each appended as it is made.
const list = document.createElement('ul');
document.body.appendChild(list);
for (let i = 0; i < 10000; i++) {
  const li = document.createElement('li');
  li.textContent = 'item ' + i;
  list.appendChild(li);
}
if (list.children.length !== 10000) throw new Error('wrong count');
