// The array methods as programs chain them.
const inventory = [
  { name: "apple", type: "fruit", qty: 5, price: 1.2 }, { name: "carrot", type: "veg", qty: 0, price: 0.5 },
  { name: "banana", type: "fruit", qty: 12, price: 0.25 }, { name: "leek", type: "veg", qty: 3, price: 2 },
  { name: "cherry", type: "fruit", qty: 100, price: 0.1 },
];
const byType = inventory.reduce((acc, it) => ((acc[it.type] ||= []).push(it.name), acc), {});
console.log(byType, inventory.filter((i) => i.qty).map((i) => i.name));
console.log(inventory.find((i) => i.price > 1), inventory.findIndex((i) => i.qty === 0), inventory.findLast((i) => i.type === "veg").name, inventory.findLastIndex((i) => i.qty > 1000));
console.log(inventory.some((i) => i.qty > 50), inventory.every((i) => i.price > 0), inventory.map((i) => i.qty * i.price).reduce((a, b) => a + b).toFixed(2));
console.log([[1, [2, [3, [4]]]], 5].flat(), [[1, [2, [3, [4]]]]].flat(Infinity), ["a b", "c"].flatMap((s) => s.split(" ")));
console.log(Array.from({ length: 5 }, (_, i) => i ** 2), Array.of(7, 8), new Array(3).fill().map((_, i) => i), [..."abc"].entries().next());
const arr = [1, 2, 3, 4, 5];
console.log(arr.at(-2), arr.with(0, 99), arr.toSpliced(1, 2, "x"), arr.slice(-3, -1), arr.indexOf(3), arr.lastIndexOf(9), arr.includes(NaN), [NaN].includes(NaN), [NaN].indexOf(NaN));
const spliced = [...arr]; const removed = spliced.splice(1, 2, "a", "b", "c");
console.log(spliced, removed, arr.copyWithin ? [1, 2, 3, 4, 5].copyWithin(0, 3) : null, [1, 2, 3].fill(0, 1));
console.log([3, 1, 2].reverse(), [1, 2, 3].join(), [null, undefined, 1].join("-"), [[1, 2], [3]].toString(), String([1, [2, [3]]]));
console.log([1, 2, 3].reduceRight((a, b) => a + "-" + b), [].reduce((a, b) => a + b, "empty"), Array.isArray([]), [1, 2, 3].keys().next());
try { [].reduce((a, b) => a + b); } catch (e) { console.log(e.constructor.name); }
const sparse = [1, , 3];
console.log(sparse.length, 1 in sparse, sparse.map((x) => x * 2), sparse.filter(() => true), Object.keys(sparse), sparse.indexOf(undefined), sparse.includes(undefined));
const arrLike = { 0: "a", 1: "b", length: 2 };
console.log(Array.prototype.map.call(arrLike, (s) => s.toUpperCase()), Array.from(arrLike), Array.prototype.join.call(arrLike, "+"));
const matrix = [[1, 2, 3], [4, 5, 6]];
console.log(matrix.map((r) => r.map((v) => v * 10)), matrix[0].map((_, i) => matrix.map((r) => r[i])));
const chunk = (xs, n) => Array.from({ length: Math.ceil(xs.length / n) }, (_, i) => xs.slice(i * n, i * n + n));
console.log(chunk([1, 2, 3, 4, 5, 6, 7], 3), [...new Set([3, 1, 3, 2, 1])], Array.from(new Map([["k", 1]]).values()));
const a2 = [1, 2, 3]; a2.length = 1; a2[4] = 5;
console.log(a2, a2.length);
