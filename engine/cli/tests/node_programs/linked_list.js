// A linked list with iteration protocols, generators and spread.
class Node { constructor(value, next = null) { this.value = value; this.next = next; } }
class LinkedList {
  constructor(iterable = []) { this.head = null; this.size = 0; for (const v of iterable) this.push(v); }
  push(v) {
    const n = new Node(v);
    if (!this.head) this.head = n; else { let c = this.head; while (c.next) c = c.next; c.next = n; }
    this.size++;
    return this;
  }
  *[Symbol.iterator]() { for (let c = this.head; c; c = c.next) yield c.value; }
  map(f) { return new LinkedList([...this].map(f)); }
  reverse() {
    let prev = null, cur = this.head;
    while (cur) { [cur.next, prev, cur] = [prev, cur, cur.next]; }
    this.head = prev;
    return this;
  }
  toString() { return [...this].join(" -> ") || "(empty)"; }
}
const list = new LinkedList([3, 1, 4, 1, 5, 9, 2, 6]);
console.log(list.toString(), list.size);
console.log(list.map((x) => x * x).toString());
console.log(list.reverse().toString());
console.log(Math.max(...list), Array.from(list, (x, i) => x + i));
const [first, second, ...rest] = list;
console.log(first, second, rest);
const it = list[Symbol.iterator]();
console.log(it.next(), it.next().value, typeof it.return, it.return(42), it.next());
console.log(new LinkedList().toString(), [...new LinkedList("abc")]);
function* take(n, iter) { for (const v of iter) { if (n-- <= 0) return; yield v; } }
function* naturals() { let i = 0; while (true) yield i++; }
console.log([...take(5, naturals())], [...take(3, list)]);
