// Sorting: stability, comparators, localeCompare, toSorted and holes.
const people = [
  { name: "Zoe", age: 30 }, { name: "adam", age: 25 }, { name: "Émile", age: 30 },
  { name: "bob", age: 25 }, { name: "Carl", age: 40 }, { name: "dave", age: 30 },
];
console.log(people.slice().sort((a, b) => a.age - b.age).map((p) => p.name).join(","));
console.log(people.map((p) => p.name).sort().join(","));
console.log(people.map((p) => p.name).sort((a, b) => a.localeCompare(b)).join(","));
console.log(people.map((p) => p.name).sort((a, b) => a.toLowerCase() < b.toLowerCase() ? -1 : 1).join(","));
const nums = [5, 1, 4, 1, 5, 9, 2, 6, 5, 3];
console.log(nums.toSorted(), nums.toSorted((a, b) => b - a), nums, nums.toReversed());
console.log([3, undefined, 1, , 2].sort(), [3, undefined, 1, , 2].sort().length, ["b", "a", "C", "B"].sort());
console.log([10, 9, 1, 100].sort(), [[2, "b"], [1, "a"], [2, "a"]].sort((x, y) => x[0] - y[0] || x[1].localeCompare(y[1])));
const byKeys = (...keys) => (a, b) => { for (const k of keys) { if (a[k] < b[k]) return -1; if (a[k] > b[k]) return 1; } return 0; };
console.log(people.toSorted(byKeys("age", "name")).map((p) => `${p.age}${p.name}`));
const big = Array.from({ length: 1000 }, (_, i) => ({ k: i % 7, i }));
big.sort((a, b) => a.k - b.k);
console.log(big.every((x, j) => j === 0 || big[j - 1].k < x.k || (big[j - 1].k === x.k && big[j - 1].i < x.i)));
console.log("ä".localeCompare("z", "de"), "ä".localeCompare("z", "sv"), ["10", "9", "1"].sort(new Intl.Collator("en", { numeric: true }).compare));
